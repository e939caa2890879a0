// Process-level tests of the wheel form: --check of a written wheel against
// draws that hold P of its numbers, the same wheel from the same seed, the
// refusals, and a stop during the search, each leaving the file as it was.
#include <csignal>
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
}

}  // namespace
}  // namespace ticketgen::cli_test
