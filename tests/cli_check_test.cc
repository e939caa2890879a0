// Process-level tests of the forms that read draws: --encode, the inverse
// of --decode, and --check, the matches of each ticket with a winning draw
// and the tier table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

using ticketgen::testing::PlainBinomial;

// `text` with each CR LF as LF.
std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Each line of `text` with each pool's numbers in another order and apart
// by commas as well as blanks.
std::string Shuffled(const std::string& text, std::mt19937& random) {
  std::istringstream lines(text);
  std::string shuffled;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream pools(line);
    std::string joined;
    for (std::string pool; std::getline(pools, pool, '+');) {
      std::istringstream words(pool);
      std::vector<std::string> numbers;
      for (std::string word; words >> word;) numbers.push_back(word);
      std::shuffle(numbers.begin(), numbers.end(), random);
      if (!joined.empty()) joined += "+";
      for (const std::string& number : numbers) joined += number + ", ";
    }
    shuffled += joined + "\r\n";
  }
  return shuffled;
}

// --encode of --decode is the identity: the ends and random tickets of L,
// M and games of one pool, two pools and two words a ticket, their draws
// given in shuffled order, as arguments and as lines.
TEST_F(CliTest, EncodeUndoesDecode) {
  struct Case {
    std::vector<std::string> game;
    std::string last;
  };
  const Case cases[] = {
      {{"L"}, "13983816"},
      {{"m"}, "850668"},
      {{"-g", "6/59"}, "45057474"},
      {{"-g", "5/50+2/12"}, "139838160"},
      {{"-g", "20/80+2/3"}, "10605948426636522960"},
      {{"-g", "1/3"}, "3"},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    std::vector<std::string> decode{"--decode"};
    decode.insert(decode.end(), c.game.begin(), c.game.end());
    std::vector<std::string> draw{"-q"};
    draw.insert(draw.end(), c.game.begin(), c.game.end());
    draw.insert(draw.end(), {"--random-source=/dev/urandom", "50", "-"});
    if (c.game.size() == 1) std::swap(draw[1], draw[2]);
    const TRun drawn = Run(draw, {.out = EStdout::Pipe});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::string tickets = "1\r\n2\r\n" + c.last + "\r\n" + drawn.out;
    std::vector<std::string> arguments = decode;
    arguments.insert(arguments.end(), {"1", c.last});
    TRun decoded = Run(arguments, {.out = EStdout::Pipe});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    decoded = Run(decode, {.out = EStdout::Pipe, .input = &tickets});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const std::string draws = Shuffled(decoded.out, random);
    std::vector<std::string> encode = decode;
    encode[0] = "--encode";
    const TRun encoded = Run(encode, {.out = EStdout::Pipe, .input = &draws});
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(encoded.out, WithoutCr(tickets)) << c.last;
    std::istringstream lines(draws);
    std::string first;
    std::getline(lines, first);
    encode.push_back(first);
    encode.push_back("\xEF\xBB\xBF");
    const TRun one = Run(encode, {.out = EStdout::Pipe});
    EXPECT_EQ(one.status, 2) << c.last;
    encode.pop_back();
    const TRun argument = Run(encode, {.out = EStdout::Pipe});
    EXPECT_EQ(argument.status, 0) << argument.err;
    EXPECT_EQ(argument.out, "1\n") << c.last;
  }
}

// A bad draw: an argument is refused (status 2) before anything is
// written, a line ends the run (status 1) after the lines before it.
TEST_F(CliTest, EncodeRefusesBadDraws) {
  struct Case {
    std::string draw;
    std::string rule;
  };
  const Case cases[] = {
      {"1 2 3 4 + 1 2", "a draw has 5 numbers in pool 1, this one 4"},
      {"1 2 3 4 5 + 1 2 + 3", "a draw has 2 pools joined by '+', this one 3"},
      {"1 2 3 4 51 + 1 2", "each number lies in 1..50 in pool 1"},
      {"1 2 3 4 5 + 0 2", "each number lies in 1..12 in pool 2"},
      {"1 2 3 4 4 + 1 2", "no number is drawn twice in pool 1"},
      {"1 2 3 4 5 + 1;2", "a draw is numbers separated by blanks or commas, pools by '+'"},
  };
  for (const Case& c : cases) {
    const std::string diagnostic =
        "invalid draw " + Shown(c.draw) + " for 5/50+2/12: " + c.rule + "\n";
    const TRun refused = Run({"--encode", "-g", "5/50+2/12", "1 2 3 4 5 + 1 2", c.draw});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "ticketgen: " + diagnostic + kUsage);
    const std::string input = "1 2 3 4 5 + 1 2\r\n" + c.draw + "\r\n1 2 3 4 5 + 1 3\r\n";
    const TRun stopped = Run({"--encode", "-g", "5/50+2/12"}, {.input = &input});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.out, "1\n");
    EXPECT_EQ(stopped.err, "ticketgen: standard input, line 2: " + diagnostic);
  }
}

// Every ticket of 3/10+1/4 against one draw, from the tool's own CR LF file
// of ticket numbers and of draws: the same lines, each ticket's draw and
// its matches, and the tier table, whose counts are products of binomials
// and whose expected counts, for every ticket once, are the same.
TEST_F(CliTest, CheckEveryTicketOfASmallGame) {
  std::string numbers;
  for (int ticket = 1; ticket <= 480; ++ticket) numbers += std::to_string(ticket) + "\r\n";
  WriteFile(Path("numbers.txt"), numbers);
  const TRun draws = Run({"--decode", "-g", "3/10+1/4"}, {.input = &numbers});
  ASSERT_EQ(draws.status, 0);
  const std::vector<int> winning{2, 7, 9};
  std::string expected;
  std::istringstream lines(draws.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int first = 0;
    int matched = 0;
    for (int i = 0; i < 3 && words >> first; ++i) {
      matched += std::count(winning.begin(), winning.end(), first) > 0 ? 1 : 0;
    }
    std::string plus;
    int bonus = 0;
    words >> plus >> bonus;
    expected += line + ": " + std::to_string(matched) + "+" + (bonus == 3 ? "1" : "0") + "\n";
  }
  // The tiers rarest first, ties by more matches; for every ticket once,
  // the expected counts are the counts, and the odds 480 over them.
  std::vector<std::pair<std::int64_t, std::string>> tiers;
  for (int m = 3; m >= 0; --m) {
    for (int b = 1; b >= 0; --b) {
      const std::int64_t count = PlainBinomial(3, m) * PlainBinomial(7, 3 - m) *
                                 PlainBinomial(1, b) * PlainBinomial(3, 1 - b);
      tiers.emplace_back(count, std::to_string(m) + "+" + std::to_string(b));
    }
  }
  std::stable_sort(tiers.begin(), tiers.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string table = "\nmatched  tickets  expected       odds\n";
  for (const auto& [count, tier] : tiers) {
    std::array<char, 64> row{};
    std::array<char, 16> odds{};
    std::snprintf(odds.data(), odds.size(), "%.3g", 480.0 / static_cast<double>(count));
    std::snprintf(row.data(), row.size(), "%7s  %7lld  %8lld  %9s\n", tier.c_str(),
                  static_cast<long long>(count), static_cast<long long>(count),
                  ("1 in " + std::string(odds.data())).c_str());
    table += row.data();
  }
  table += "    all      480       480\n";
  std::string draw_lines = draws.out;
  for (std::size_t at = 0; (at = draw_lines.find('\n', at)) != std::string::npos; at += 2) {
    draw_lines.insert(at, "\r");
  }
  WriteFile(Path("draws.txt"), "\xEF\xBB\xBF" + draw_lines);
  for (const std::string file : {"numbers.txt", "draws.txt"}) {
    const TRun checked = Run({"--check", "9,2,7+3", "-g", "3/10+1/4", Path(file)});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, expected + table) << file;
  }
  // Standard input and files, one table of them all.
  const std::string two = "480\n";
  const TRun both =
      Run({"--check", "2 7 9 + 3", "-g", "3/10+1/4", "-", Path("numbers.txt")}, {.input = &two});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out.substr(0, 15), "8 9 10 + 4: 1+0");
  EXPECT_NE(both.out.find("    all      481"), std::string::npos) << both.out;
}

// The lines a player gets for the draws the manual shows.
TEST_F(CliTest, CheckShowsEachTicketAndTheTiers) {
  const std::string input = "6 18 25 30 45 + 2 4\r\n1 2 3 4 5 + 1 2\r\n45 30 25 18 7 + 4 3";
  const TRun checked =
      Run({"--check", "6,18,25,30,45 + 2,4", "-g", "5/50+2/12"}, {.input = &input});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out.substr(0, checked.out.find("\n\n") + 2),
            "6 18 25 30 45 + 2 4: 5+2\n"
            "1 2 3 4 5 + 1 2: 0+1\n"
            "7 18 25 30 45 + 3 4: 4+1\n\n");
  EXPECT_NE(checked.out.find("\nmatched  tickets      expected              odds\n"
                             "    5+2        1  0.0000000215  1 in 139,838,160\n"),
            std::string::npos)
      << checked.out;
  EXPECT_TRUE(
      checked.out.ends_with("\n    0+0        0          1.18         1 in 2.54\n"
                            "    all        3             3\n"))
      << checked.out;
  const std::string tickets = "5052573\r\n5365553\r\n11755271\r\n";
  const TRun lottery = Run({"--check", "4 8 17 31 45 47", "L"}, {.input = &tickets});
  EXPECT_EQ(lottery.status, 0) << lottery.err;
  EXPECT_EQ(lottery.out.substr(0, lottery.out.find("\n\n") + 2),
            "4 8 17 31 45 46: 5\n"
            "4 12 17 28 43 48: 2\n"
            "13 15 32 40 41 44: 0\n\n");
}

// A bad DRAW is refused before anything is read; a bad line ends the run
// after the lines before it, naming the file and the line.
TEST_F(CliTest, CheckRefusesBadDrawsAndLines) {
  const std::string input = "1\n";
  const TRun refused = Run({"--check", "1 2 3 4 5 49 49", "L"}, {.input = &input});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "ticketgen: invalid draw '1 2 3 4 5 49 49' for L: a draw has 6 numbers, this one 7\n" +
                kUsage);
  struct Case {
    std::string line;
    std::string diagnostic;
  };
  const Case cases[] = {
      {"13983817", "invalid ticket '13983817' for L (a whole number from 1 to 13983816)"},
      {"0", "invalid ticket '0' for L (a whole number from 1 to 13983816)"},
      {"1 2 3 4 5 50", "invalid draw '1 2 3 4 5 50' for L: each number lies in 1..49"},
      {"5x",
       "invalid draw '5x' for L: a draw is numbers separated by blanks or commas, pools by "
       "'+'"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("t.txt"), "1\r\n" + c.line + "\r\n2\r\n");
    const TRun stopped = Run({"--check", "1 2 3 4 5 6", "L", Path("t.txt")});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.out, "1 2 3 4 5 6: 6\n");
    EXPECT_EQ(stopped.err,
              "ticketgen: " + Shown(Path("t.txt")) + ", line 2: " + c.diagnostic + "\n");
  }
  const TRun missing = Run({"--check", "1 2 3 4 5 6", "L", Path("none.txt")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "ticketgen: cannot open " + Shown(Path("none.txt")) + ": No such file or directory\n");
}

}  // namespace
}  // namespace ticketgen::cli_test

namespace ticketgen::cli_test {
namespace {

// A run from the system's source whose seed --save-seed kept is repeated
// byte for byte by --random-source, whatever the options and the game;
// the seed file is new and its owner's alone.
TEST_F(CliTest, SaveSeedRepeatsTheRun) {
  const std::vector<std::vector<std::string>> cases = {
      {"L", "5"},
      {"-u", "M", "1000"},
      {"--draws", "--lf", "-g", "5/50+2/12", "20"},
      {"-u", "--draws", "-g", "20/80+2/3", "7"},
      {"-g", "6/59", "3"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string seed = Path("seed" + std::to_string(i) + ".bin");
    std::vector<std::string> saved{"-q", "--save-seed=" + seed};
    saved.insert(saved.end(), cases[i].begin(), cases[i].end());
    saved.push_back(Path("saved.txt"));
    const TRun first = Run(saved);
    ASSERT_EQ(first.status, 0) << first.err;
    struct stat info {};
    ASSERT_EQ(stat(seed.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 2068);
    std::vector<std::string> repeated{"-q", "--random-source", seed};
    repeated.insert(repeated.end(), cases[i].begin(), cases[i].end());
    repeated.push_back(Path("repeated.txt"));
    const TRun second = Run(repeated);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(ReadFile(Path("saved.txt")).empty());
    EXPECT_EQ(ReadFile(Path("saved.txt")), ReadFile(Path("repeated.txt"))) << i;
  }
}

// A seed file that exists already, or cannot be created, ends the run
// before the ticket file is touched; with --random-source the option is
// refused.
TEST_F(CliTest, SaveSeedTouchesNoOtherFile) {
  const std::string tickets = Path("tickets.txt");
  const std::string existing = Path("seed.bin");
  WriteFile(existing, "old seed");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--save-seed=" + existing, "L", "5", tickets},
       1,
       "ticketgen: cannot create the seed file " + Shown(existing) +
           ": File exists; nothing written\n"},
      {{"--save-seed", Path("none/seed.bin"), "L", "5", tickets},
       1,
       "ticketgen: cannot create the seed file " + Shown(Path("none/seed.bin")) +
           ": No such file or directory; nothing written\n"},
      {{"--random-source=/dev/zero", "--save-seed=" + Path("new.bin"), "L", "5", tickets},
       2,
       "ticketgen: options '--random-source=/dev/zero' and " +
           Shown("--save-seed=" + Path("new.bin")) +
           " exclude each other: a seed from a file is saved already\n" + kUsage},
  };
  for (const Case& c : cases) {
    WriteFile(tickets, "precious\r\n");
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(tickets), "precious\r\n");
    EXPECT_EQ(ReadFile(existing), "old seed");
    EXPECT_FALSE(std::filesystem::exists(Path("new.bin")));
  }
  // A seed that cannot be written whole, as on a full disk.
  if (kEmulated) GTEST_SKIP() << kNoSeccompUnderEmulation;
  WriteFile(tickets, "precious\r\n");
  const TRun full = Run({"--save-seed=" + Path("full.bin"), "L", "5", tickets},
                        {.file_fault = TFileFault{SYS_write, ENOSPC}});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "ticketgen: cannot write the seed file " + Shown(Path("full.bin")) +
                          ": No space left on device; nothing written\n");
  EXPECT_EQ(ReadFile(tickets), "precious\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("full.bin")));
}

}  // namespace
}  // namespace ticketgen::cli_test
