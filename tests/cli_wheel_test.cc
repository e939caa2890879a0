// Process-level tests of the wheel form: --check of a written wheel against
// draws that hold P of its numbers, the same wheel from the same seed, the
// progress shown on a terminal, the refusals, and a stop during the search,
// each leaving the file as it was.
#include <csignal>
#include <cstdio>
#include <sstream>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

// The highest count of matches that --check's tier table gives a ticket.
int BestTier(const std::string& check_output) {
  std::istringstream lines(check_output);
  int best = -1;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string tier;
    std::string count;
    if (!(words >> tier >> count) || tier.find_first_not_of("0123456789") != std::string::npos ||
        count.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    if (std::stol(count) > 0) best = std::max(best, std::stoi(tier));
  }
  return best;
}

// Every draw that holds P of the wheel's numbers finds a ticket of T
// matches, as --check counts them; for a few draws of each P-set kind.
TEST_F(CliTest, WheelKeepsItsGuaranteeUnderCheck) {
  const std::string file = Path("wheel.txt");
  const TRun run = Run({"--wheel", "3 8 11 15 21 27 30 34", "--guarantee", "3if4", "--draws",
                        "--random-source", "/dev/zero", "L", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("guarantee: 3 if 4, proved for each of the 70 draws"), std::string::npos)
      << run.out;
  const std::vector<std::string> draws = {"3 8 11 15 1 2",   "21 27 30 34 40 41",
                                          "3 15 27 34 5 49", "8 11 21 30 6 7",
                                          "3 11 21 34 44 9", "8 15 27 30 10 12"};
  for (const std::string& draw : draws) {
    const TRun check = Run({"--check", draw, "L", file});
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_GE(BestTier(check.out), 3) << draw << "\n" << check.out;
  }
}

// With FILE '-' the tickets go to standard output and the report, after
// them, to standard error.
TEST_F(CliTest, WheelOnStandardOutputReportsOnStandardError) {
  const TRun run = Run({"--wheel", "7", "--guarantee", "2if2", "--draws", "--lf",
                        "--random-source=/dev/zero", "-g", "3/7", "-"},
                       {.out = EStdout::Pipe});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 7) << run.out;
  EXPECT_EQ(run.out.find("guarantee"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.rfind("guarantee: 2 if 2, proved for each of the 21 draws of 2 of the 7 "
                          "numbers\ntickets: 7\nSchoenheim bound: 7\n",
                          0),
            0u)
      << run.err;
}

// The same seed gives the same file, for a lottery and for a game of two
// pools whose second is drawn for each ticket.
TEST_F(CliTest, WheelRepeatsFromItsSeed) {
  const std::vector<std::vector<std::string>> cases = {
      {"--wheel", "10", "--guarantee", "3if3", "M"},
      {"--wheel", "1,2,3,4,5,6,7,8,9", "--guarantee", "2if3", "--draws", "-g", "5/50+2/12"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string seed = Path("seed" + std::to_string(i));
    std::vector<std::string> saved{"-q", "--save-seed=" + seed};
    saved.insert(saved.end(), cases[i].begin(), cases[i].end());
    saved.push_back(Path("saved.txt"));
    const TRun first = Run(saved);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "");
    std::vector<std::string> repeated{"-q", "--random-source", seed};
    repeated.insert(repeated.end(), cases[i].begin(), cases[i].end());
    repeated.push_back(Path("repeated.txt"));
    const TRun second = Run(repeated);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(ReadFile(Path("saved.txt")).empty());
    EXPECT_EQ(ReadFile(Path("saved.txt")), ReadFile(Path("repeated.txt"))) << i;
  }
}

// The same file from the same seed file as on every other machine (the
// digests are shared with the Windows build's test).
TEST_F(CliTest, WheelFromASeedIsTheSameOnEveryMachine) {
  const std::string seed = Path("seed");
  WriteFile(seed, WheelSeed());
  for (const TWheelDigest& wheel : kWheelDigests) {
    std::vector<std::string> arguments{"-q", "--random-source", seed};
    std::istringstream words(wheel.arguments);
    for (std::string word; words >> word;) arguments.push_back(word);
    arguments.push_back(Path("wheel.txt"));
    const TRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Fnv1a(ReadFile(Path("wheel.txt"))), wheel.digest) << wheel.arguments;
  }
}

// The search's progress goes to standard error when that is a terminal
// (script(1) gives the tool one, as a user's has), without -q: the best
// size and the work so far, each over the one before, then blanks over the
// last. Nothing of it with -q, or on standard error that is no terminal
// while standard output is one; the file and the report as ever.
TEST_F(CliTest, WheelProgressOnlyOnATerminal) {
  const std::string seed = Path("seed");
  WriteFile(seed, WheelSeed());
  struct Case {
    const char* options;
    const char* redirections;  // the streams sent off the terminal
    bool progress;
  };
  const Case cases[] = {
      {"", ">out", true},
      {"-q ", ">out", false},
      {"", "2>out", false},
  };
  for (const Case& c : cases) {
    const std::string file = Path("wheel.txt");
    std::remove(file.c_str());
    const std::string tool = std::string(TICKETGEN_EMULATOR) + " '" + TICKETGEN_BINARY + "'";
    const std::string command = "cd '" + dir_ + "' && script -qec \"" + tool + " " + c.options +
                                "--random-source seed --wheel 10 --guarantee 3if3 M wheel.txt " +
                                c.redirections + "\" /dev/null </dev/null";
    FILE* terminal = popen(command.c_str(), "r");
    ASSERT_NE(terminal, nullptr);
    std::string shown;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, terminal)) > 0;) {
      shown.append(chunk, got);
    }
    const int status = pclose(terminal);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.options << c.redirections;
    EXPECT_EQ(Fnv1a(ReadFile(file)), kWheelDigests[0].digest);
    const std::string out = ReadFile(Path("out"));
    // The report, on the terminal or in the file.
    const std::string report = c.redirections == std::string(">out") ? out : shown;
    EXPECT_EQ(report.find("guarantee: 3 if 3") != std::string::npos, c.options[0] == '\0')
        << report;
    if (!c.progress) {
      EXPECT_EQ((c.redirections == std::string(">out") ? shown : out).find("searching"),
                std::string::npos)
          << c.options << c.redirections;
      continue;
    }
    const std::string blank = "\r" + std::string(60, ' ') + "\r";
    ASSERT_GE(shown.size(), blank.size()) << shown;
    EXPECT_EQ(shown.substr(shown.size() - blank.size()), blank);
    std::istringstream lines(shown.substr(0, shown.size() - blank.size()));
    std::size_t shows = 0;
    for (std::string line; std::getline(lines, line, '\r');) {
      if (line.empty()) continue;
      ++shows;
      std::istringstream words(line);
      std::string first, second, best, tickets, work, done, unit;
      words >> first >> second >> best >> tickets >> work >> done >> unit;
      EXPECT_EQ(first + " " + second + " " + tickets + " " + work + " " + unit,
                "ticketgen: searching: tickets, work M")
          << line;
      EXPECT_EQ(line.back(), ' ') << line;
      EXPECT_EQ(best.find_first_not_of("0123456789"), std::string::npos) << line;
      EXPECT_EQ(done.find_first_not_of("0123456789"), std::string::npos) << line;
    }
    EXPECT_GE(shows, 2u) << shown;
  }
}

// A refused wheel exits 2 with the usage and leaves the file as it was.
TEST_F(CliTest, WheelRefusalsLeaveTheFile) {
  const std::string file = Path("kept.txt");
  WriteFile(file, "kept\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--wheel", "12", "--guarantee", "4if3", "L", file},
      {"--wheel", "12", "--guarantee", "3if7", "L", file},
      {"--wheel", "5", "--guarantee", "3if4", "L", file},
      {"--wheel", "50", "--guarantee", "3if4", "L", file},
      {"--wheel", "1 2 3 4 5 5", "--guarantee", "3if4", "L", file},
      {"--wheel", "1 2 3 4 5 99", "--guarantee", "3if4", "L", file},
      {"--wheel", "45", "--guarantee", "6if6", "-g", "6/90", file},
      {"--wheel", "12", "L", file},
  };
  for (const auto& arguments : cases) {
    const TRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments[1] << " " << arguments[3];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("ticketgen: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(kUsage), std::string::npos);
    EXPECT_EQ(ReadFile(file), "kept\n");
  }
}

// Ctrl-C typed at the terminal while the search is under way (its progress
// shown; --effort makes it last minutes) ends the run by SIGINT with the
// file as it was: it is created only after the search and the check.
TEST_F(CliTest, WheelCtrlCDuringTheSearchLeavesTheFile) {
  const std::string file = Path("kept.txt");
  WriteFile(file, "kept\n");
  const std::string command = std::string(TICKETGEN_EMULATOR) + " '" + TICKETGEN_BINARY +
                              "' --effort 1000 --wheel 49 --guarantee 3if6 L kept.txt >out";
  int keys[2] = {-1, -1};
  int screen[2] = {-1, -1};
  ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(screen, O_CLOEXEC), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(keys[0], 0);
    dup2(screen[1], 1);
    dup2(screen[1], 2);
    if (chdir(dir_.c_str()) != 0) _exit(123);
    execlp("script", "script", "-qec", command.c_str(), "/dev/null", nullptr);
    _exit(127);
  }
  close(keys[0]);
  close(screen[1]);
  std::string shown;
  char chunk[4096];
  bool typed = false;
  bool typed_blind = false;  // by the hang guard, the progress not shown in two minutes
  for (int quiet_seconds = 0;;) {
    pollfd ready{screen[0], POLLIN, 0};
    if (poll(&ready, 1, 1000) == 0) {
      if (!typed && ++quiet_seconds == 120) {
        EXPECT_EQ(write(keys[1], "\x03", 1), 1);
        typed = typed_blind = true;
      }
      continue;
    }
    const ssize_t got = read(screen[0], chunk, sizeof chunk);
    if (got <= 0) break;
    shown.append(chunk, static_cast<std::size_t>(got));
    if (!typed && shown.find("ticketgen: searching: ") != std::string::npos) {
      EXPECT_EQ(write(keys[1], "\x03", 1), 1);
      typed = true;
    }
  }
  close(screen[0]);
  close(keys[1]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(typed_blind) << shown;
  // script(1) ends with 128 + the signal that ended the tool.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << shown;
  EXPECT_EQ(ReadFile(file), "kept\n");
  EXPECT_EQ(ReadFile(Path("out")), "");
}

// A stop during the search ends the run by its signal before the file is
// touched.
TEST_F(CliTest, WheelStopDuringTheSearchLeavesTheFile) {
  const std::string file = Path("kept.txt");
  WriteFile(file, "kept\n");
  const std::string seed = Path("seed");
  const TRun run = Run({"--save-seed", seed, "--wheel", "49", "--guarantee", "3if6", "L", file},
                       {.signal_after = TSignalAfter{SIGINT, seed}});
  EXPECT_EQ(run.signal, SIGINT) << "status " << run.status << ": " << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(file), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(seed)) << "a seed of no run is left";
}

}  // namespace
}  // namespace ticketgen::cli_test
