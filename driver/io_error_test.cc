// Tests of the I/O failures' messages and meanings.
#include "driver/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace ticketgen {
namespace {

TEST(IoErrorMessage, ByMeaningOfTheCode) {
  struct Case {
    TIoStatus status;
    std::string message;
  };
  const Case cases[] = {
#ifdef _WIN32
      // Windows error codes, whose numbers the message table was made for.
      {{2, false}, "File not found"},      {{3, false}, "Invalid filename"},
      {{4, false}, "Too many open files"}, {{5, false}, "File access denied"},
      {{112, false}, "I/O error 112"},  // a full disk
      {{232, false}, "I/O error 232"},  // a pipe being closed
#else
      // errno values, chosen by meaning.
      {{ENOENT, false}, "File not found"},      {{ENAMETOOLONG, false}, "Invalid filename"},
      {{EMFILE, false}, "Too many open files"}, {{ENFILE, false}, "Too many open files"},
      {{EACCES, false}, "File access denied"},  {{EPERM, false}, "File access denied"},
      {{ENOSPC, false}, "I/O error 28"},        {{EIO, false}, "I/O error 5"},
      {{EINTR, false}, "I/O error 4"},          {{EPIPE, false}, "I/O error 32"},
#endif
      {kStdoutNotOpen, "I/O error 105"},
  };
  for (const Case& c : cases) EXPECT_EQ(IoErrorMessage(c.status), c.message) << c.status.Code;
}

TEST(FatalReport, ExactText) {
  EXPECT_EQ(FatalReport("ticketgen", EInOutError({ENOSPC, false}, ECheckSite::FileWrite)),
            "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 28.\r\n\r\n");
  EXPECT_EQ(FatalReport("tg", EInOutError(kStdoutNotOpen, ECheckSite::StdoutWrite)),
            "Exception EInOutError in module tg at 00000003.\r\nI/O error 105.\r\n\r\n");
  // A module name holding control characters is escaped, nothing else changes.
  EXPECT_EQ(FatalReport("tg\x1b[2J\r", EInOutError(kStdoutNotOpen, ECheckSite::FileClose)),
            "Exception EInOutError in module tg\\x1b[2J\\r at 00000002.\r\nI/O error 105.\r\n\r\n");
}

}  // namespace
}  // namespace ticketgen
