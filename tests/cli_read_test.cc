// Process-level tests of what the forms that read lines (--decode,
// --encode, --check) share: one table of their common rules run through all
// three, their memory and write calls on large inputs, lines that arrive in
// pieces; and what --check adds: line numbers, --at-least, draws with extra
// numbers, its bounds and its hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

// Each form's way of reading the same tickets: its arguments, and each
// ticket of L as the form's line and as its answer.
struct TForm {
  std::vector<std::string> arguments;
  std::vector<std::string> lines;    // tickets 1, 2 and 3 as input lines
  std::vector<std::string> answers;  // their lines of output
  std::string table;                 // what follows the answers (--check's table)
  std::string rule;                  // the refusal of a bad line, after the quoted line
};

std::vector<TForm> Forms() {
  return {
      {{"--decode", "L"},
       {"1", "2", "3"},
       {"1 2 3 4 5 6\n", "1 2 3 4 5 7\n", "1 2 3 4 5 8\n"},
       "",
       " for L (a whole number from 1 to 13983816)"},
      {{"--encode", "L"},
       {"1 2 3 4 5 6", "1 2 3 4 5 7", "8 5 4 3 2 1"},
       {"1\n", "2\n", "3\n"},
       "",
       " for L: a draw is numbers separated by blanks or commas, pools by '+'"},
      {{"--check", "1 2 3 4 5 6", "L"},
       {"1", "1 2 3 4 5 7", "3"},
       {"1 2 3 4 5 6: 6\n", "1 2 3 4 5 7: 5\n", "1 2 3 4 5 8: 5\n"},
       "\nmatched  tickets",
       " for L: a draw is numbers separated by blanks or commas, pools by '+'"},
  };
}

// The rules every form that reads lines follows, as one table run through
// all three: the line ends, the byte-order mark, the lines skipped, a last
// line without a line end (read, with a warning), a bad line (named with
// its number, after the lines before it), and '-' for standard input.
TEST_F(CliTest, TheReadFormsShareTheirRules) {
  struct Case {
    const char* what;
    // The input, "A", "B" and "C" standing for each form's lines of tickets
    // 1, 2 and 3, "X" for a line no form takes.
    std::string input;
    std::string answers;  // "ABC": the answers to those tickets, in order
    int status;
    std::uint64_t bad_line;  // with status 1
    std::uint64_t unended;   // the number of a last line warned of
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"LF lines", "A\nB\nC\n", "ABC", 0, 0, 0},
      {"CR LF lines", "A\r\nB\r\nC\r\n", "ABC", 0, 0, 0},
      {"blank lines and comments skipped, counted in the line numbers",
       "\n# my numbers\r\nA\n \t\n  # more\nB\n\r\nX\n", "AB", 1, 8, 0},
      {"a byte-order mark at the start", bom + "A\r\nB\r\n", "AB", 0, 0, 0},
      {"a byte-order mark on the second line", "A\n" + bom + "X\n", "A", 1, 2, 0},
      {"a last line without a line end", "A\nB\nC", "ABC", 0, 0, 3},
      {"a last line ended by a CR alone", "A\r\nC\r", "AC", 0, 0, 2},
      {"a last comment without a line end", "A\n# cut", "A", 0, 0, 2},
      {"a bad last line without a line end", "A\nX", "A", 1, 2, 0},
      {"only a byte-order mark", bom, "", 0, 0, 0},
      {"empty", "", "", 0, 0, 0},
  };
  for (const TForm& form : Forms()) {
    for (const Case& c : cases) {
      std::string input;
      for (const char k : c.input) {
        if (k >= 'A' && k <= 'C') {
          input += form.lines[static_cast<std::size_t>(k - 'A')];
        } else if (k == 'X') {
          input += "x5";
        } else {
          input += k;
        }
      }
      std::string answers;
      for (const char k : c.answers) answers += form.answers[static_cast<std::size_t>(k - 'A')];
      std::string err;
      if (c.status == 1) {
        const std::string shown =
            form.arguments[0] == "--decode" ? "invalid ticket" : "invalid draw";
        const bool marked = c.input.find(bom + "X") != std::string::npos;
        err = "ticketgen: standard input, line " + std::to_string(c.bad_line) + ": " + shown +
              (marked ? " '\\xef\\xbb\\xbfx5'" : " 'x5'") + form.rule + "\n";
      }
      if (c.unended != 0) {
        err = "ticketgen: standard input, line " + std::to_string(c.unended) +
              ": the last line has no line end; is the file cut short?\n";
      }
      const std::string what = form.arguments[0] + ": " + c.what;
      // Standard input, by default and as '-'.
      for (const bool dash : {false, true}) {
        std::vector<std::string> arguments = form.arguments;
        if (dash) arguments.push_back("-");
        const TRun run = Run(arguments, {.out = EStdout::Pipe, .input = &input});
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.err, err) << what;
        if (c.status == 0 && !form.table.empty()) {
          EXPECT_EQ(run.out.substr(0, answers.size()), answers) << what;
          EXPECT_NE(run.out.find(form.table), std::string::npos) << what;
        } else {
          EXPECT_EQ(run.out, answers) << what;
        }
      }
    }
  }
}

// '-' among the arguments of --decode and --encode reads standard input's
// lines there, between the arguments' tickets.
TEST_F(CliTest, ADashReadsStandardInputAmongTheArguments) {
  const std::string tickets = "2\n3\n";
  const TRun decoded =
      Run({"--decode", "L", "1", "-", "4"}, {.out = EStdout::Pipe, .input = &tickets});
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "1 2 3 4 5 6\n1 2 3 4 5 7\n1 2 3 4 5 8\n1 2 3 4 5 9\n");
  const std::string draws = "1 2 3 4 5 7\n";
  const TRun encoded =
      Run({"--encode", "L", "-", "3,1,2,4,5,8"}, {.out = EStdout::Pipe, .input = &draws});
  EXPECT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.out, "2\n3\n");
}

// The hints for a way in that was not meant: a ticket given to --check
// where a file is read, a file given to --decode or --encode as a ticket.
TEST_F(CliTest, HintsForTheWayIn) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--check", "6 18 25 30 40 + 2 12", "-g", "5/50+2/12", "72161523"},
       1,
       "ticketgen: cannot open '72161523': No such file or directory; to check one ticket: echo "
       "72161523 | ticketgen --check \"6 18 25 30 40 + 2 12\" -g 5/50+2/12\n"},
      {{"--check", "3 11 17 25 38 44 / 7", "-g", "6/59", "1 2 3 4 5 6"},
       1,
       "ticketgen: cannot open '1 2 3 4 5 6': No such file or directory; to check one ticket: "
       "echo \"1 2 3 4 5 6\" | ticketgen --check \"3 11 17 25 38 44 / 7\" -g 6/59\n"},
      {{"--check", "1 2 3 4 5 6", "L", "none.txt"},
       1,
       "ticketgen: cannot open 'none.txt': No such file or directory\n"},
      {{"--decode", "-g", "5/50+2/12", "tickets.txt"},
       2,
       "ticketgen: invalid ticket 'tickets.txt' for 5/50+2/12 (a whole number from 1 to "
       "139838160); did you mean ticketgen --decode -g 5/50+2/12 < tickets.txt?\n" +
           kUsage},
      {{"-d", "L", "1", "my tickets"},
       2,
       "ticketgen: invalid ticket 'my tickets' for L (a whole number from 1 to 13983816); did "
       "you mean ticketgen -d L < 'my tickets'?\n" +
           kUsage},
      {{"--encode", "M", "draws.txt"},
       2,
       "ticketgen: invalid draw 'draws.txt' for M: a draw is numbers separated by blanks or "
       "commas, pools by '+'; did you mean ticketgen --encode M < draws.txt?\n" +
           kUsage},
      {{"-d", "L", "0"},
       2,
       "ticketgen: invalid ticket '0' for L (a whole number from 1 to 13983816)\n" + kUsage},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments, {.out = EStdout::Pipe});
    EXPECT_EQ(run.status, c.status) << c.arguments.back();
    EXPECT_EQ(run.out, "") << c.arguments.back();
    EXPECT_EQ(run.err, c.err) << c.arguments.back();
  }
}

// -n begins each ticket's line with its line number, and the file's name
// where there are several files; --at-least prints the tickets of a tier
// and the rarer ones only, the table of them all still.
TEST_F(CliTest, CheckNumbersTheLinesAndPrintsTheWinners) {
  WriteFile(Path("a.txt"), "# week 1\r\n1\r\n\r\n13983816\r\n1 2 3 4 5 7\r\n");
  WriteFile(Path("b.txt"), "44 45 46 47 48 1\n");
  const std::string draw = "1 2 3 4 5 6";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> files;
    std::string lines;
  };
  const std::string a = Path("a.txt");
  const std::string b = Path("b.txt");
  const Case cases[] = {
      {{"-n"}, {a}, "2:1 2 3 4 5 6: 6\n4:44 45 46 47 48 49: 0\n5:1 2 3 4 5 7: 5\n"},
      {{"--line-number"},
       {a, b},
       a + ":2:1 2 3 4 5 6: 6\n" + a + ":4:44 45 46 47 48 49: 0\n" + a + ":5:1 2 3 4 5 7: 5\n" + b +
           ":1:1 44 45 46 47 48: 1\n"},
      {{"-n", "--at-least", "5"}, {a, b}, a + ":2:1 2 3 4 5 6: 6\n" + a + ":5:1 2 3 4 5 7: 5\n"},
      {{"--at-least=6"}, {a}, "1 2 3 4 5 6: 6\n"},
      {{"--at-least", "0"}, {a}, "1 2 3 4 5 6: 6\n44 45 46 47 48 49: 0\n1 2 3 4 5 7: 5\n"},
      {{"-n"},
       {"-", a},
       "(standard input):1:1 2 3 4 5 8: 5\n" + a + ":2:1 2 3 4 5 6: 6\n" + a +
           ":4:44 45 46 47 48 49: 0\n" + a + ":5:1 2 3 4 5 7: 5\n"},
  };
  const std::string input = "3\n";
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--check", draw, "L"});
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    const TRun run = Run(arguments, {.out = EStdout::Pipe, .input = &input});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("\n\n") + 1), c.lines) << c.options.back();
    // The table counts every ticket, shown or not.
    const std::string all = c.files.size() == 2 ? "4" : "3";
    EXPECT_NE(run.out.find("\n    all        " + all), std::string::npos) << run.out;
  }
  struct Refusal {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Refusal refusals[] = {
      {{"--at-least", "7", "--check", draw, "L"},
       "ticketgen: invalid tier '7' for L (one the tier table lists, such as 6 or 0)\n"},
      {{"--at-least", "5+1", "--check", draw, "L"},
       "ticketgen: invalid tier '5+1' for L (one the tier table lists, such as 6 or 0)\n"},
      {{"--check", draw, "L", "--at-least"},
       "ticketgen: cannot open '--at-least': No such file or directory\n"},
      {{"--check", draw, "--at-least"},
       "ticketgen: option '--at-least' needs a tier, such as 4+1 or 3\n"},
      {{"-n", "L", "5", "f"}, "ticketgen: option '-n' needs --check\n"},
      {{"-n", "-d", "L", "5"}, "ticketgen: options '-d' and '-n' exclude each other\n"},
  };
  for (const Refusal& r : refusals) {
    const TRun run = Run(r.arguments, {.out = EStdout::Pipe, .input = &input});
    const bool command_line = r.err.find("cannot open") == std::string::npos;
    EXPECT_EQ(run.status, command_line ? 2 : 1) << r.err;
    EXPECT_EQ(run.err, r.err + (command_line ? kUsage : "")) << r.err;
  }
}

// Draws with extra numbers: "main / extras" in a pool, a ticket's tier
// counting its main matches and, of its other numbers, its matches of the
// extras; every ticket of 3/10 with one extra against a plain set
// intersection, through the tool.
TEST_F(CliTest, CheckDrawsWithExtraNumbers) {
  std::string tickets;
  for (int ticket = 1; ticket <= 120; ++ticket) tickets += std::to_string(ticket) + "\n";
  const TRun draws = Run({"--decode", "-g", "3/10"}, {.out = EStdout::Pipe, .input = &tickets});
  ASSERT_EQ(draws.status, 0);
  const std::vector<int> main{2, 7, 9};
  std::string expected;
  std::istringstream lines(draws.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int matched = 0;
    int extra = 0;
    for (int number = 0; words >> number;) {
      matched += std::count(main.begin(), main.end(), number) > 0 ? 1 : 0;
      extra += number == 4 ? 1 : 0;
    }
    expected += line + ": " + std::to_string(matched) + "/" + std::to_string(extra) + "\n";
  }
  const TRun checked =
      Run({"--check", "9 2 7 / 4", "-g", "3/10"}, {.out = EStdout::Pipe, .input = &tickets});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out.substr(0, checked.out.find("\n\n") + 1), expected);
  EXPECT_NE(checked.out.find("\n\nmatched  tickets  expected       odds\n"
                             "    3/0        1         1   1 in 120\n"
                             "    2/1        3         3    1 in 40\n"),
            std::string::npos)
      << checked.out;
  // A ticket has no extras; refusals of a draw's extras.
  const std::string with_extra = "2 7 9 / 4\n";
  const TRun line =
      Run({"--check", "9 2 7 / 4", "-g", "3/10"}, {.out = EStdout::Pipe, .input = &with_extra});
  EXPECT_EQ(line.status, 1);
  EXPECT_EQ(line.err,
            "ticketgen: standard input, line 1: invalid draw '2 7 9 / 4' for 3/10: a draw is "
            "numbers separated by blanks or commas, pools by '+'\n");
  const TRun twice = Run({"--check", "9 2 7 / 9", "-g", "3/10"}, {.out = EStdout::Pipe});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err,
            "ticketgen: invalid draw '9 2 7 / 9' for 3/10: no number is drawn twice\n" + kUsage);
}

// Faults that once got through: an exact expected count is an integer
// even where the range does not divide the count of tickets; a ticket of
// 20 digits above 2^64 is no ticket, not one wrapped round; games of many
// pools are checked, or refused when their tiers pass the bound, without a
// crash (under AddressSanitizer too).
TEST_F(CliTest, CheckFaultsThatOnceGotThrough) {
  const std::string three = "1\n2\n3\n";
  const TRun exact = Run({"--check", "1 2", "-g", "2/4"}, {.out = EStdout::Pipe, .input = &three});
  EXPECT_EQ(exact.status, 0);
  EXPECT_NE(exact.out.find("\n      1        2         2  1 in 1.50\n"), std::string::npos)
      << exact.out;
  const std::string wraps = "18446744073709551617\n";
  const TRun wrapped =
      Run({"--check", "1 2 3 4 5 6", "L"}, {.out = EStdout::Pipe, .input = &wraps});
  EXPECT_EQ(wrapped.status, 1);
  EXPECT_EQ(wrapped.out, "");
  EXPECT_EQ(wrapped.err,
            "ticketgen: standard input, line 1: invalid ticket '18446744073709551617' for L (a "
            "whole number from 1 to 13983816)\n");
  std::string ones = "1/1";
  std::string twos = "1/2";
  std::string draw = "1";
  for (int pool = 1; pool < 63; ++pool) {
    ones += "+1/1";
    twos += "+1/2";
    draw += "+1";
  }
  const std::string one = "1\n";
  const TRun single = Run({"--check", draw, "-g", ones}, {.out = EStdout::Pipe, .input = &one});
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_TRUE(single.out.ends_with("all        1         1\n")) << single.out;
  const TRun many = Run({"--check", draw, "-g", twos}, {.out = EStdout::Pipe, .input = &one});
  EXPECT_EQ(many.status, 2);
  EXPECT_EQ(many.err, "ticketgen: cannot check tickets of " + twos.substr(0, 64) +
                          "...: it has more than 10000 tiers, the most a tier table lists\n" +
                          kUsage);
}

// Games of a few tiers and many tier indexes, which took a gigabyte and
// more, are checked in little memory.
TEST_F(CliTest, CheckOfManyPoolsTakesLittleMemory) {
  if (const char* const why = WhyNoAddressSpaceLimit()) GTEST_SKIP() << why;
  const std::string one = "1\n";
  const rlim_t limit = rlim_t{64} << 20;
  for (const std::string game : {"999/999+999/999+9/9", "50/50+729/729+49/51+418/419"}) {
    const TRun small = Run({"--check", "1", "-g", game},
                           {.out = EStdout::Pipe, .input = &one, .address_space = limit});
    EXPECT_EQ(small.status, 2) << game << small.err;  // the draw is refused, not memory
    EXPECT_EQ(small.err.find("not enough memory"), std::string::npos) << small.err;
  }
  std::string full;
  for (int i = 1; i <= 999; ++i) full += std::to_string(i) + " ";
  const std::string game = "999/999+999/999+9/9";
  const TRun checked = Run({"--check", full + "+" + full + "+ 1 2 3 4 5 6 7 8 9", "-g", game},
                           {.out = EStdout::Pipe, .input = &one, .address_space = limit});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_TRUE(checked.out.ends_with("all        1         1\n")) << checked.out;
}

// A line that arrives in pieces, as from a program that writes it in
// parts, is one line in every form.
TEST_F(CliTest, ALineInPiecesIsOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string first;
    std::string rest;
    std::string out;
  };
  const Case cases[] = {
      {{"--encode", "L"}, "1 2 3", " 4 5 6\n", "1\n"},
      {{"--check", "1 2 3 4 5 6", "L"}, "1 2 3", " 4 5 7\n", "1 2 3 4 5 7: 5\n"},
      {{"--check", "1 2 3 4 5 6", "L"}, "13", "983816\n", "44 45 46 47 48 49: 0\n"},
      {{"--decode", "L"}, "13", "983816\n", "44 45 46 47 48 49\n"},
  };
  for (const Case& c : cases) {
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    ASSERT_EQ(pipe(in.data()), 0);
    ASSERT_EQ(pipe(out.data()), 0);
    const std::vector<std::string> command = ToolCommand(TICKETGEN_BINARY, c.arguments);
    std::vector<char*> argv = Argv(command);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    ASSERT_EQ(write(in[1], c.first.data(), c.first.size()), static_cast<ssize_t>(c.first.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(write(in[1], c.rest.data(), c.rest.size()), static_cast<ssize_t>(c.rest.size()));
    close(in[1]);
    std::string text;
    std::string err;
    Drain(out[0], -1, &text, &err);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.arguments[0];
    EXPECT_EQ(text.substr(0, c.out.size()), c.out) << c.arguments[0];
  }
}

// The count of write calls a run of the tool made, from /proc (Linux),
// read while the process is a zombie: standard input from `input`,
// standard output the null device.
long WriteCalls(const std::vector<std::string>& arguments, const std::string& input) {
  const std::vector<std::string> command = ToolCommand(TICKETGEN_BINARY, arguments);
  std::vector<char*> argv = Argv(command);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open(input.c_str(), O_RDONLY | O_CLOEXEC), 0);
    dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  siginfo_t info{};
  EXPECT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  long calls = -1;
  for (std::string key; io >> key;) {
    long value = 0;
    io >> value;
    if (key == "syscw:") calls = value;
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0) << arguments[0];
  return calls;
}

// A million lines make no more write calls in --encode than in --decode,
// whose output goes out in large blocks; nor in --check.
TEST_F(CliTest, TheReadFormsWriteInBlocks) {
  std::string tickets;
  std::string draws;
  for (int ticket = 1; ticket <= 1000000; ++ticket) tickets += std::to_string(ticket) + "\n";
  WriteFile(Path("tickets.txt"), tickets);
  const TRun decoded = Run({"--decode", "L", "-"}, {.out = EStdout::File, .input = &tickets});
  ASSERT_EQ(decoded.status, 0);
  WriteFile(Path("draws.txt"), decoded.out);
  const long decode = WriteCalls({"--decode", "L"}, Path("tickets.txt"));
  const long encode = WriteCalls({"--encode", "L"}, Path("draws.txt"));
  const long check = WriteCalls({"--check", "1 2 3 4 5 6", "L"}, Path("tickets.txt"));
  EXPECT_GT(decode, 0);
  EXPECT_LE(encode, decode);
  EXPECT_LE(check, 2 * decode);
  EXPECT_LT(decode, 1000);
}

// How a run of the tool ended whose standard input was a pipe.
struct TStreamed {
  int status = -1;
  std::string out;
  std::string err;
  bool read_whole = false;  // the tool read every byte given
};

// Runs the tool under an address-space limit of `limit` bytes, its
// standard input a pipe that a thread fills with `head`, then `fill` up to
// `size` bytes in all, then `tail`, and closes; a reader that stops early
// ends the filling.
TStreamed RunStreamed(const std::vector<std::string>& arguments, const std::string& head, char fill,
                      std::size_t size, const std::string& tail, rlim_t limit) {
  std::array<int, 2> in{};
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  EXPECT_EQ(pipe2(in.data(), O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err.data(), O_CLOEXEC), 0);
  const std::vector<std::string> command = ToolCommand(TICKETGEN_BINARY, arguments);
  std::vector<char*> argv = Argv(command);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    const rlimit address_space{limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) _exit(124);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A write to a pipe whose reader has gone fails with EPIPE, not SIGPIPE.
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  bool fed_whole = false;
  std::thread writer([&] {
    const auto put = [&](const std::string& bytes) {
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t put_now = write(in[1], bytes.data() + at, bytes.size() - at);
        if (put_now <= 0) return false;
        at += static_cast<std::size_t>(put_now);
      }
      return true;
    };
    bool open = put(head);
    const std::string chunk(1 << 20, fill);
    for (std::size_t at = head.size(); open && at + chunk.size() + tail.size() <= size;
         at += chunk.size()) {
      open = put(chunk);
    }
    if (open) open = put(tail);
    close(in[1]);
    fed_whole = open;
  });
  TStreamed run;
  Drain(out[0], err[0], &run.out, &run.err);
  writer.join();
  std::signal(SIGPIPE, old_handler);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.read_whole = fed_whole;
  return run;
}

// A line of 200 MB without a line end is read in constant memory by every
// form: taken when it is valid (leading zeros, blanks), refused as it is
// read, long before its end, once it cannot be, naming the line.
TEST_F(CliTest, TheReadFormsReadALongLineInConstantMemory) {
  if (const char* const why = WhyNoAddressSpaceLimit()) GTEST_SKIP() << why;
  const std::size_t size = std::size_t{200} << 20;
  const rlim_t limit = rlim_t{64} << 20;
  const std::string unended =
      "ticketgen: standard input, line 1: the last line has no line end; is the file cut short?\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string head;
    char fill;
    std::string tail;
    int status;
    std::string out;
    std::string err;
  };
  const std::string spaces(55, ' ');
  const std::string l_rule = " for L (a whole number from 1 to 13983816)\n";
  const Case cases[] = {
      {{"--decode", "L"}, "", '0', "5 ", 0, "1 2 3 4 5 10\n", unended},
      {{"--check", "1 2 3 4 5 6", "L"}, "", '0', "5", 0, "1 2 3 4 5 10: 5\n", unended},
      {{"--encode", "L"}, "1 2 3 4 5", ' ', "6", 0, "1\n", unended},
      {{"--check", "1 2 3 4 5 6", "L"}, "1 2 3 4 5", ' ', "6", 0, "1 2 3 4 5 6: 6\n", unended},
      {{"--decode", "L"},
       "1 2 3 4 5",
       ' ',
       "6",
       1,
       "",
       "ticketgen: standard input, line 1: invalid ticket '1 2 3 4 5" + spaces + "'..." + l_rule},
      // A game of two pools: the line's first pool breaks a rule, however
      // many pools the rest of it would hold.
      {{"--encode", "-g", "5/50+2/12"},
       "1 2 x",
       ' ',
       "+ 1",
       1,
       "",
       "ticketgen: standard input, line 1: invalid draw '1 2 x" + spaces +
           "    '... for 5/50+2/12: a draw is numbers separated by blanks or commas, pools by "
           "'+'\n"},
      {{"--check", "1 2 3 4 5 6", "L"},
       "1 2 3 4 5 66",
       ' ',
       "",
       1,
       "",
       "ticketgen: standard input, line 1: invalid draw '1 2 3 4 5 66" + spaces.substr(3) +
           "'... for L: each number lies in 1..49\n"},
      {{"--check", "1 2 3 4 5 6", "L"},
       "",
       '9',
       "",
       1,
       "",
       "ticketgen: standard input, line 1: invalid ticket '" + std::string(64, '9') + "'..." +
           l_rule},
  };
  for (const Case& c : cases) {
    const TStreamed run = RunStreamed(c.arguments, c.head, c.fill, size, c.tail, limit);
    const std::string what = c.arguments[0] + " of '" + c.head + "'";
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << what;
    EXPECT_EQ(run.err, c.err) << what;
    EXPECT_EQ(run.read_whole, c.status == 0) << what;
  }
}

}  // namespace
}  // namespace ticketgen::cli_test
