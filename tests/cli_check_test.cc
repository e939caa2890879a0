// Process-level tests of the forms that read draws: --encode, the inverse
// of --decode, and --check, the matches of each ticket with a winning draw
// and the tier table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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
// the seed file is new and its owner's alone (mode 0600), whatever the
// umask.
TEST_F(CliTest, SaveSeedRepeatsTheRun) {
  const std::vector<std::vector<std::string>> cases = {
      {"L", "5"},
      {"-u", "M", "1000"},
      {"--draws", "--lf", "-g", "5/50+2/12", "20"},
      {"-u", "--draws", "-g", "20/80+2/3", "7"},
      {"-g", "6/59", "3"},
  };
  const mode_t umasks[] = {022, 0477, 0, 0277, 077};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string seed = Path("seed" + std::to_string(i) + ".bin");
    std::vector<std::string> saved{"-q", "--save-seed=" + seed};
    saved.insert(saved.end(), cases[i].begin(), cases[i].end());
    saved.push_back(Path("saved.txt"));
    const TRun first = Run(saved, {.umask = umasks[i]});
    ASSERT_EQ(first.status, 0) << first.err;
    struct stat info {};
    ASSERT_EQ(stat(seed.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "umask " << std::oct << umasks[i];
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
// before the ticket file is touched, with --seed-text too; with
// --random-source the option is refused, and so are an empty text and a
// text with --random-source.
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
      {{"--seed-text=x", "--save-seed=" + existing, "L", "5", tickets},
       1,
       "ticketgen: cannot create the seed file " + Shown(existing) +
           ": File exists; nothing written\n"},
      {{"--seed-text=", "--save-seed=" + Path("new.bin"), "L", "5", tickets},
       2,
       "ticketgen: option '--seed-text=' needs a text\n" + kUsage},
      {{"--random-source=/dev/zero", "--seed-text", "secret", "L", "5", tickets},
       2,
       "ticketgen: options '--seed-text' and '--random-source=/dev/zero' exclude each other: each "
       "gives the seed\n" +
           kUsage},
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

// A text gives the tickets stored for it, the same that the Windows suite
// checks: the text is taken as it is, blanks, line ends and UTF-8 included.
TEST_F(CliTest, SeedTextDrawsTheSameTicketsEverywhere) {
  for (const TSeedTextAnswer& answer : kSeedTextAnswers) {
    std::vector<std::string> arguments{"-q", "--seed-text=" + answer.text};
    arguments.insert(arguments.end(), answer.options.begin(), answer.options.end());
    arguments.emplace_back("-");
    const TRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, answer.tickets) << answer.text;
  }
}

// A run that has no ticket file leaves no seed file: one that cannot create
// FILE, or whose FILE is a standard output closed from the start, takes the
// seed it wrote with it, and the corrected run, with the same seed file,
// runs.
TEST_F(CliTest, NoSeedIsKeptWithoutItsTicketFile) {
  const std::string seed = Path("seed.bin");
  // The main form and the wheel form alike.
  const std::vector<std::vector<std::string>> forms = {
      {"L", "3"}, {"--wheel", "10", "--guarantee", "3if4", "L"}};
  for (const std::vector<std::string>& form : forms) {
    for (const std::string file : {"nodir/t.txt", "."}) {
      std::vector<std::string> arguments = {"--save-seed", seed};
      arguments.insert(arguments.end(), form.begin(), form.end());
      arguments.push_back(file);
      const TRun failed = Run(arguments);
      EXPECT_EQ(failed.status, 1) << file;
      EXPECT_EQ(failed.err.rfind("ticketgen: cannot create " + Shown(file) + ": ", 0), 0u)
          << failed.err;
      EXPECT_FALSE(std::filesystem::exists(seed))
          << form[0] << " " << file << ": a seed of no run is left";
    }
    // FILE standard output, closed from the start: no ticket goes anywhere.
    std::vector<std::string> arguments = {"--save-seed", seed};
    arguments.insert(arguments.end(), form.begin(), form.end());
    arguments.push_back("-");
    const TRun closed = Run(arguments, {.out = EStdout::Closed});
    EXPECT_EQ(closed.status, 1) << form[0];
    EXPECT_FALSE(std::filesystem::exists(seed))
        << form[0] << ", FILE a closed standard output: a seed of no run is left";
  }
  const TRun corrected = Run({"-q", "--save-seed", seed, "L", "3", "t.txt"});
  EXPECT_EQ(corrected.status, 0) << corrected.err;
  EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 13983816).size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(seed));
}

// The seed's file and FILE as one file, which the tickets would overwrite:
// the seed --save-seed keeps, or the one --random-source repeats. Refused
// before anything is written, whether the file exists yet or not, under
// any of its names, and standard output's too.
TEST_F(CliTest, SeedAndTicketsInOneFileAreRefused) {
  std::string seed(2068, '\0');
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>(i * 29 + 3);
  WriteFile(Path("seed"), seed);
  ASSERT_TRUE(std::filesystem::create_directory(Path("sub")));
  std::filesystem::create_symlink("target", Path("link"));  // dangling
  const std::string overwrite = " are one file: the tickets would overwrite the seed";
  struct Case {
    std::vector<std::string> arguments;
    EStdout out;
    std::string diagnostic;
  };
  const Case cases[] = {
      {{"--save-seed=run", "L", "300", "run"},
       EStdout::File,
       "the seed file 'run' and the ticket file 'run'"},
      {{"--save-seed", "./run", "-g", "6/59", "3", "sub/../run"},
       EStdout::File,
       "the seed file './run' and the ticket file 'sub/../run'"},
      {{"--save-seed=target", "L", "3", "link"},
       EStdout::File,
       "the seed file 'target' and the ticket file 'link'"},
      {{"--random-source=seed", "--draws", "L", "3", "sub/../seed"},
       EStdout::File,
       "the random source 'seed' and the ticket file 'sub/../seed'"},
      {{"--random-source", "stdout", "L", "3", "-"},
       EStdout::AppendToFile,
       "the random source 'stdout' and the ticket file '-' (standard output)"},
      {{"--save-seed=stdout", "L", "3", "/dev/stdout"},
       EStdout::File,
       "the seed file 'stdout' and the ticket file '/dev/stdout'"},
      // The wheel form writes tickets too.
      {{"--save-seed=run", "--wheel", "10", "--guarantee", "3if4", "L", "run"},
       EStdout::File,
       "the seed file 'run' and the ticket file 'run'"},
      {{"--random-source=seed", "--wheel", "8", "--guarantee", "2if2", "M", "sub/../seed"},
       EStdout::File,
       "the random source 'seed' and the ticket file 'sub/../seed'"},
  };
  for (const Case& c : cases) {
    if (c.out == EStdout::AppendToFile) WriteFile(Path("stdout"), seed);
    const TRun run = Run(c.arguments, {.out = c.out});
    EXPECT_EQ(run.status, 2) << c.diagnostic;
    EXPECT_EQ(run.err, "ticketgen: " + c.diagnostic + overwrite + "\n" + kUsage);
    EXPECT_EQ(run.out, c.out == EStdout::AppendToFile ? seed : "") << c.diagnostic;
    EXPECT_EQ(ReadFile(Path("seed")), seed);
    for (const char* name : {"run", "target"}) {
      EXPECT_FALSE(std::filesystem::exists(Path(name))) << c.diagnostic << ": " << name;
    }
  }
}

// After a game every operand is what the form takes, whatever its first
// letter: --check reads files named l, L, m, M and my.txt, and - as
// standard input; --decode and --encode refuse such words as tickets and
// draws, not as modes, with the hint to read the file instead, and read -
// as standard input; the main form writes to them.
TEST_F(CliTest, AfterAGameOperandsAreNeverModes) {
  const std::string ticket = "1\r\n";
  const std::string draw = "1 2 3 4 5 6\r\n";
  for (const std::string name : {"l", "L", "m", "M", "my.txt", "-"}) {
    if (name != "-") WriteFile(Path(name), ticket);
    const TRun checked = Run({"--check", "1 2 3 4 5 6", "-g", "6/59", name}, {.input = &ticket});
    EXPECT_EQ(checked.status, 0) << name << ": " << checked.err;
    EXPECT_EQ(checked.out.substr(0, 16), "1 2 3 4 5 6: 6\n\n") << name;
    const TRun decoded = Run({"--decode", "-g", "6/59", name}, {.input = &ticket});
    const TRun encoded = Run({"--encode", "-g", "6/59", name}, {.input = &draw});
    if (name == "-") {
      EXPECT_EQ(decoded.status, 0) << decoded.err;
      EXPECT_EQ(decoded.out, "1 2 3 4 5 6\n");
      EXPECT_EQ(encoded.status, 0) << encoded.err;
      EXPECT_EQ(encoded.out, "1\n");
    } else {
      EXPECT_EQ(decoded.status, 2) << name;
      EXPECT_EQ(decoded.err, "ticketgen: invalid ticket " + Shown(name) +
                                 " for 6/59 (a whole number from 1 to 45057474); did you mean "
                                 "ticketgen --decode -g 6/59 < " +
                                 name + "?\n" + kUsage);
      EXPECT_EQ(encoded.status, 2) << name;
      EXPECT_EQ(encoded.err.rfind("ticketgen: invalid draw " + Shown(name) + " for 6/59: ", 0), 0u)
          << encoded.err;
    }
    const TRun written = Run({"-q", "-g", "6/59", "3", name});
    EXPECT_EQ(written.status, 0) << name << ": " << written.err;
    EXPECT_EQ(TicketLines(name == "-" ? written.out : ReadFile(Path(name)), 45057474).size(), 3u)
        << name;
  }
}

// An empty DRAW is refused as an empty draw, not dropped, which would give
// its place to the mode or the game.
TEST_F(CliTest, AnEmptyDrawIsRefusedAsOne) {
  struct Case {
    std::vector<std::string> arguments;
    std::string game;
  };
  const Case cases[] = {
      {{"--check", "", "L", "t.txt"}, "L"},
      {{"--check", "", "-g", "6/49", "t.txt"}, "6/49"},
      {{"--encode", "L", ""}, "L"},
      {{"--encode", "-g", "6/49", "1 2 3 4 5 6", ""}, "6/49"},
  };
  const std::string input = "1\n";
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments, {.input = &input});
    EXPECT_EQ(run.status, 2) << c.arguments[0] << " " << c.game;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ticketgen: invalid draw '' for " + c.game +
                           ": a draw has 6 numbers, this one 0\n" + kUsage);
  }
}

// Where the refusal of misplaced options shows the line with the options
// before the mode, that line runs; where every such line would be refused
// again (an option without its value, a game and a mode, options that
// exclude each other), it shows none.
TEST_F(CliTest, TheOptionsHintShowsOnlyALineThatRuns) {
  struct Case {
    std::vector<std::string> arguments;
    bool hint;
  };
  const Case cases[] = {
      {{"L", "5", "o.txt", "--save-seed"}, false},
      {{"M", "5", "-qg6/49", "o.txt"}, false},
      {{"L", "5", "o.txt", "-q", "--random-source", "seed", "--save-seed=s"}, false},
      {{"L", "5", "o.txt", "--save-seed", "s"}, true},
      {{"-g", "6/49", "5", "o.txt", "-qu"}, true},
  };
  const std::string prefix = "; options go before the mode: ticketgen ";
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    const std::string first_line = run.err.substr(0, run.err.find('\n'));
    const auto at = first_line.find(prefix);
    EXPECT_EQ(at != std::string::npos, c.hint) << first_line;
    if (at == std::string::npos) continue;
    std::istringstream words(first_line.substr(at + prefix.size()));
    std::vector<std::string> hinted;
    for (std::string word; words >> word;) hinted.push_back(word);
    const TRun followed = Run(hinted);
    EXPECT_EQ(followed.status, 0) << first_line << "\n" << followed.err;
    std::filesystem::remove(Path("o.txt"));
    std::filesystem::remove(Path("s"));
  }
}

}  // namespace
}  // namespace ticketgen::cli_test
