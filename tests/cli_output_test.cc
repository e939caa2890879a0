// Process-level tests of where the tickets go and what the file holds at
// the edges: a standard output closed under each of its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

// With standard output closed, each of its names is standard output and
// cannot be written, as "-" cannot; every other name is a file, the null
// device among them.
TEST_F(CliTest, AClosedStandardOutputIsReportedUnderEachOfItsNames) {
  const std::string report =
      "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 105.\r\n\r\n";
  struct Case {
    std::string file;
    int status;
    std::string err;
  };
  const std::string file = Path("t.txt");
  const Case cases[] = {
      {"-", 1, report},         {"/dev/stdout", 1, report},
      {"/dev/fd/1", 1, report}, {"/proc/self/fd/1", 1, report},
      {"/dev/null", 0, ""},     {file, 0, ""},
  };
  for (const Case& c : cases) {
    const TRun run = Run({"-q", "L", "5", c.file}, {.out = EStdout::Closed});
    EXPECT_EQ(run.status, c.status) << c.file;
    EXPECT_EQ(run.err, c.err) << c.file;
  }
  EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), 5u);
}

}  // namespace
}  // namespace ticketgen::cli_test
