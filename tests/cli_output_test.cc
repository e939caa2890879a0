// Process-level tests of where the tickets go and what the file holds at
// the edges: a standard output closed under each of its names, a lack of
// memory for lines of draws of megabytes, and the decoding of games at the
// limits of the built-in lotteries' numbering and of 2^64.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

// "from from+1 ... to", one blank apart.
std::string Numbers(int from, int to) {
  std::string text = std::to_string(from);
  for (int n = from + 1; n <= to; ++n) text.append(" ").append(std::to_string(n));
  return text;
}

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

// A lack of memory anywhere in a run leaves the file as it was, also when
// each line of draws takes megabytes: 2000 pools of 999/999, a line of
// 7.8 MB. The limits rise from where the program cannot start in steps of
// 2 MiB, less than the line, to where the run succeeds, so that the last
// runs short at the run's last allocation.
TEST_F(CliTest, LackOfMemoryForLongDrawLinesLeavesTheFileAlone) {
  if (const char* const why = WhyNoAddressSpaceLimit()) GTEST_SKIP() << why;
  std::string game = "999/999";
  const std::string pool = Numbers(1, 999);
  std::string line = pool;
  for (int p = 2; p <= 2000; ++p) {
    game.append("+999/999");
    line.append(" + ").append(pool);
  }
  const std::string file = Path("keep.txt");
  int short_runs = 0;
  for (rlim_t limit = rlim_t{4} << 20;; limit += rlim_t{2} << 20) {
    ASSERT_LT(limit, rlim_t{256} << 20) << "still failing at 256 MiB";
    WriteFile(file, "precious\r\n");
    const TRun run = Run({"-q", "--draws", "-g", game, "1", file},
                         {.out = EStdout::Pipe, .address_space = limit});
    if (run.status == 127) continue;  // too little to start
    const std::string where = "under " + std::to_string(limit >> 20) + " MiB";
    if (run.status == 0) {
      EXPECT_EQ(ReadFile(file), line + "\r\n") << where;
      break;
    }
    ++short_runs;
    EXPECT_EQ(run.status, 1) << where;
    EXPECT_EQ(run.err, "ticketgen: not enough memory\n") << where;
    EXPECT_EQ(ReadFile(file), "precious\r\n") << where;
  }
  EXPECT_GT(short_runs, 0);
}

// The first and the last ticket of games beyond what the built-in
// lotteries' decoders take: the shapes of L and M followed by another pool,
// and more than half of 2^64 tickets.
TEST_F(CliTest, DecodeTheEndsOfGamesBeyondTheLotteries) {
  struct Case {
    std::string game;
    std::string last;
    std::string draws;  // of the first and the last ticket
  };
  const Case cases[] = {
      {"6/49+1/2", "27967632", "1 2 3 4 5 6 + 1\n44 45 46 47 48 49 + 2\n"},
      {"5/42+2/10", "38280060", "1 2 3 4 5 + 1 2\n38 39 40 41 42 + 9 10\n"},
      {"30/67", "9989690752182277136", Numbers(1, 30) + "\n" + Numbers(38, 67) + "\n"},
  };
  for (const Case& c : cases) {
    const TRun run = Run({"-d", "-g", c.game, "1", c.last}, {.out = EStdout::Pipe});
    EXPECT_EQ(run.status, 0) << c.game << ": " << run.err;
    EXPECT_EQ(run.out, c.draws) << c.game;
  }
}

}  // namespace
}  // namespace ticketgen::cli_test
