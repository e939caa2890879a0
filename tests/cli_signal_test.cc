// Process-level tests of requests to stop as they really come: from
// timeout(1), which sends its signal to the process and then to its group,
// to a process and to its group at once, or twice to the process; and to
// runs blocked in a write or an open, which the first request must end.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// A run that a request ends does so well within this; one still running
// then never would, and is killed.
constexpr auto kHangGuard = 5s;

// How a process ended: by a signal, or with an exit status (timeout(1)
// with --preserve-status exits with 128 + the signal that ended its
// command).
struct TEnd {
  int status = -1;
  int signal = 0;
  bool stuck = false;
};

// The command that runs the tool under timeout(1), which sends `signal`
// after half a second: long enough for the run to be writing, even under an
// emulator, and short enough to keep its file well below the 64 MiB that
// tools/mutants allows a file.
std::vector<std::string> UnderTimeout(int signal, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"timeout", "--preserve-status", "-s", sigabbrev_np(signal),
                                   "0.5"};
  const std::vector<std::string> tool = ToolCommand(TICKETGEN_BINARY, arguments);
  command.insert(command.end(), tool.begin(), tool.end());
  return command;
}

// The folder of CliTest, and processes started in a group of their own.
class CliSignalTest : public CliTest {
 protected:
  // Starts `command` in a process group of its own, in the test's folder,
  // standard output on `out` (the null device when -1) and standard error
  // on a pipe read by End; with the signals `blocked` blocked, as a parent
  // can pass its mask on, and `pending` (when not 0) sent to it before the
  // start and waiting there.
  pid_t Start(const std::vector<std::string>& command, int out = -1,
              const std::vector<int>& blocked = {}, int pending = 0) {
    std::vector<char*> argv = Argv(command);
    int err[2] = {-1, -1};
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      dup2(open("/dev/null", O_RDWR | O_CLOEXEC), 0);
      dup2(out >= 0 ? out : 0, 1);
      dup2(err[1], 2);
      if (chdir(dir_.c_str()) != 0) _exit(123);
      sigset_t mask;
      sigemptyset(&mask);
      for (const int signal : blocked) sigaddset(&mask, signal);
      // A blocked signal stays pending across exec.
      if (sigprocmask(SIG_BLOCK, &mask, nullptr) != 0 || (pending != 0 && raise(pending) != 0)) {
        _exit(124);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(err[1]);
    err_ = err[0];
    return pid;
  }

  // Waits for `pid` to end, at most kHangGuard, then kills its group.
  TEnd End(pid_t pid) {
    TEnd end;
    err_text.clear();
    int status = 0;
    const auto deadline = TClock::now() + kHangGuard;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (TClock::now() > deadline) {
        end.stuck = true;
        (void)kill(-pid, SIGKILL);
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    std::array<char, 4096> chunk{};
    for (ssize_t got = 0; (got = read(err_, chunk.data(), chunk.size())) > 0;) {
      err_text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    close(err_);
    return end;
  }

  // Waits until `path` has bytes in it.
  static void AwaitBytes(const std::string& path) {
    std::error_code error;
    const auto deadline = TClock::now() + kHangGuard;
    while (TClock::now() < deadline && (std::filesystem::file_size(path, error) == 0 || error)) {
      std::this_thread::sleep_for(1ms);
    }
  }

  std::string err_text;  // the standard error of the last process ended

 private:
  int err_ = -1;
};

// Whether `line` is a draw of 5/50+2/12: "c1 ... c5 + d1 d2".
bool IsDrawOf5Of50And2Of12(const std::string& line) {
  const auto plus = line.find(" + ");
  return plus != std::string::npos && TicketOfDrawLine(line.substr(0, plus), 5, 50) != 0 &&
         TicketOfDrawLine(line.substr(plus + 3), 2, 12) != 0;
}

// A stop request ends the run after a whole line however many copies of
// it arrive: the file ends in a line end after a whole ticket, and the run
// ends by the signal. A copy taken for a second request would end the run
// at once, mid-line.
TEST_F(CliSignalTest, CopiesOfOneRequestLeaveWholeLines) {
  enum class ESend { Timeout, ProcessAndGroup, Twice };
  struct Case {
    const char* what;
    ESend send;
    int signal;
    std::vector<std::string> game;
  };
  const std::vector<Case> cases{
      {"timeout", ESend::Timeout, SIGTERM, {"M"}},
      {"timeout -s INT", ESend::Timeout, SIGINT, {"L"}},
      {"timeout -s HUP, draws of 5/50+2/12",
       ESend::Timeout,
       SIGHUP,
       {"--draws", "-g", "5/50+2/12"}},
      {"to the process and its group", ESend::ProcessAndGroup, SIGINT, {"L"}},
      {"twice to the process", ESend::Twice, SIGTERM, {"L"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.game;
    const std::string file = Path("tickets.txt");
    arguments.insert(arguments.end(), {"2147483647", file});
    TEnd end;
    if (c.send == ESend::Timeout) {
      end = End(Start(UnderTimeout(c.signal, arguments)));
      EXPECT_EQ(end.status, 128 + c.signal) << c.what;
    } else {
      const pid_t pid = Start(ToolCommand(TICKETGEN_BINARY, arguments));
      AwaitBytes(file);
      (void)kill(pid, c.signal);
      (void)kill(c.send == ESend::ProcessAndGroup ? -pid : pid, c.signal);
      end = End(pid);
      EXPECT_EQ(end.signal, c.signal) << c.what;
    }
    EXPECT_FALSE(end.stuck) << c.what;
    EXPECT_EQ(err_text, "") << c.what;
    const std::string content = ReadFile(file);
    ASSERT_GE(content.size(), 2u) << c.what;
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n") << c.what << ": the last line is cut";
    const std::string lines = content.substr(0, content.size() - 2);
    const auto start = lines.rfind("\r\n");
    const std::string last_line = lines.substr(start == std::string::npos ? 0 : start + 2);
    if (c.game[0] == "--draws") {
      EXPECT_TRUE(IsDrawOf5Of50And2Of12(last_line)) << c.what << ": '" << last_line << "'";
    } else {
      EXPECT_TRUE(IsTicketNumber(last_line, c.game[0] == "L" ? 13983816 : 850668)) << c.what;
    }
    std::filesystem::remove(file);
  }
}

// The bytes a pipe's reading end holds.
int Held(int fd) {
  int held = 0;
  return ioctl(fd, FIONREAD, &held) == 0 ? held : -1;
}

// Waits until the pipe `fd` reads from is full, save less than one of the
// tool's 128-byte blocks: its writer then waits.
void AwaitFull(int fd) {
  const int capacity = fcntl(fd, F_GETPIPE_SZ);
  const auto deadline = TClock::now() + kHangGuard;
  while (TClock::now() < deadline && Held(fd) < capacity - 128) std::this_thread::sleep_for(1ms);
}

// A run blocked in a write or an open ends on the first request, promptly,
// by the signal, writing nothing more and reporting nothing; a call that
// went on waiting after the request would wait for ever in each of these.
TEST_F(CliSignalTest, ARunBlockedInAWriteOrAnOpenEndsOnTheFirstRequest) {
  enum class EBlock {
    FifoNobodyOpens,         // the open of FILE waits for a reader
    PipeNobodyReads,         // tickets to standard output, a pipe nobody reads
    NonBlockingPipe,         // the same pipe left non-blocking: the write waits in poll
    FifoWhoseReaderStopped,  // the reader took some, then no more
  };
  struct Case {
    const char* what;
    EBlock block;
    int signal;
  };
  for (const Case& c :
       {Case{"a FIFO nobody opens, under timeout", EBlock::FifoNobodyOpens, SIGTERM},
        Case{"a pipe nobody reads", EBlock::PipeNobodyReads, SIGINT},
        Case{"a non-blocking pipe nobody reads", EBlock::NonBlockingPipe, SIGHUP},
        Case{"a FIFO whose reader stopped", EBlock::FifoWhoseReaderStopped, SIGTERM}}) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    TEnd end;
    if (c.block == EBlock::FifoNobodyOpens) {
      end = End(Start(UnderTimeout(c.signal, {"L", "5", fifo})));
      EXPECT_EQ(end.status, 128 + c.signal) << c.what;
    } else {
      int reader = -1;
      pid_t pid = -1;
      if (c.block == EBlock::FifoWhoseReaderStopped) {
        reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        pid = Start(ToolCommand(TICKETGEN_BINARY, {"--lf", "L", "100000000", fifo}));
        std::array<char, 4096> taken{};
        const auto deadline = TClock::now() + kHangGuard;
        while (TClock::now() < deadline && read(reader, taken.data(), taken.size()) <= 0) {
          std::this_thread::sleep_for(1ms);
        }
      } else {
        int out[2] = {-1, -1};
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        if (c.block == EBlock::NonBlockingPipe) fcntl(out[1], F_SETFL, O_NONBLOCK);
        pid = Start(ToolCommand(TICKETGEN_BINARY, {"--lf", "L", "100000000", "-"}), out[1]);
        close(out[1]);
        reader = out[0];
      }
      AwaitFull(reader);
      (void)kill(pid, c.signal);
      end = End(pid);
      EXPECT_EQ(end.signal, c.signal) << c.what;
      close(reader);
    }
    EXPECT_FALSE(end.stuck) << c.what << ": still running " << kHangGuard.count()
                            << " s after the request";
    EXPECT_EQ(err_text, "") << c.what;
    std::filesystem::remove(fifo);
  }
}

// The signals blocked in the process `pid`, from /proc/<pid>/status: bit
// n - 1 stands for signal n; all ones when it cannot be read.
std::uint64_t BlockedSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return ~std::uint64_t{0};
}

// A parent may pass on a mask that blocks the stop signals and the timer's
// SIGALRM (as timeout(1) started from such a parent does): the run unblocks
// them, so that a request still reaches it and its interrupts still end a
// call that waits. Waiting in the open of a FIFO nobody opens, or in a write
// to a pipe nobody reads, it has none of them blocked, and the first
// request ends it.
TEST_F(CliSignalTest, SignalsBlockedByTheParentAreUnblocked) {
  const std::vector<int> caught{SIGALRM, SIGINT, SIGTERM, SIGHUP};
  std::uint64_t bits = 0;
  for (const int signal : caught) bits |= std::uint64_t{1} << (signal - 1);
  for (const bool fifo : {true, false}) {
    const char* const what = fifo ? "a FIFO nobody opens" : "a pipe nobody reads";
    const std::string path = Path("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    int out[2] = {-1, -1};
    pid_t pid = -1;
    if (fifo) {
      pid = Start(ToolCommand(TICKETGEN_BINARY, {"L", "5", path}), -1, caught);
    } else {
      ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
      pid = Start(ToolCommand(TICKETGEN_BINARY, {"--lf", "L", "100000000", "-"}), out[1], caught);
      close(out[1]);
      AwaitFull(out[0]);
    }
    // An emulator keeps the mask of the program it runs to itself.
    if (!kEmulated) {
      const auto deadline = TClock::now() + kHangGuard;
      while ((BlockedSignals(pid) & bits) != 0 && TClock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
      EXPECT_EQ(BlockedSignals(pid) & bits, 0u) << what;
    }
    (void)kill(pid, SIGTERM);
    const TEnd end = End(pid);
    EXPECT_FALSE(end.stuck) << what << ": still running " << kHangGuard.count()
                            << " s after the request";
    EXPECT_EQ(end.signal, SIGTERM) << what;
    EXPECT_EQ(err_text, "") << what;
    if (out[0] >= 0) close(out[0]);
    std::filesystem::remove(path);
  }
}

// A request that ends the run before its ticket file exists takes the seed
// file of --save-seed with it: one waiting when the tool started (sent to a
// parent that blocked it), and one that ends the open of a FIFO nobody
// opens, after the seed was written.
TEST_F(CliSignalTest, AStopBeforeTheTicketFileLeavesNoSeed) {
  for (const bool at_start : {true, false}) {
    const char* const what = at_start ? "a request waiting at the start" : "a FIFO nobody opens";
    const std::string seed = Path("seed.bin");
    const std::string file = Path(at_start ? "tickets.txt" : "fifo");
    if (!at_start) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << std::strerror(errno);
    }
    const auto command = ToolCommand(TICKETGEN_BINARY, {"--save-seed=" + seed, "L", "5", file});
    TEnd end;
    if (at_start) {
      end = End(Start(command, -1, {SIGTERM}, SIGTERM));
      EXPECT_FALSE(std::filesystem::exists(file)) << what;
    } else {
      const pid_t pid = Start(command);
      AwaitBytes(seed);
      (void)kill(pid, SIGTERM);
      end = End(pid);
    }
    EXPECT_FALSE(end.stuck) << what;
    EXPECT_EQ(end.signal, SIGTERM) << what;
    EXPECT_EQ(err_text, "") << what;
    EXPECT_FALSE(std::filesystem::exists(seed)) << what << ": a seed of no run is left";
    std::filesystem::remove(file);
  }
}

// Two different requests in a row, SIGHUP and then SIGTERM 50 ms later, to
// a run waiting to write into a FIFO whose reader takes nothing: the first
// decides how the run ends.
TEST_F(CliSignalTest, TwoDifferentRequestsEndTheRunByTheFirst) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const pid_t pid = Start(ToolCommand(TICKETGEN_BINARY, {"--lf", "L", "100000000", fifo}));
  AwaitFull(reader);
  (void)kill(pid, SIGHUP);
  std::this_thread::sleep_for(50ms);
  (void)kill(pid, SIGTERM);
  const TEnd end = End(pid);
  close(reader);
  EXPECT_FALSE(end.stuck);
  EXPECT_EQ(end.signal, SIGHUP);
  EXPECT_EQ(err_text, "");
}

// A run stopped while its reader is slow but still reading, 4 KiB every
// 50 ms, finishes its last line: the grace a waiting write gets after the
// request outlasts the interrupts that the stop timer sends every 10 ms.
// Every line is the same 99 bytes (the one draw of a game of one ticket),
// so a cut shows in the length.
TEST_F(CliSignalTest, AStoppedRunIntoASlowReaderEndsOnAWholeLine) {
  if (kEmulated) {
    GTEST_SKIP() << "under user-mode emulation the waits and the timer's signals go through the "
                    "emulator, where the grace lapsed under load; natively it is the same code";
  }
  const std::string line =
      "1 2 3 4 5 6 7 8 9 + 1 2 3 4 5 6 7 8 9 + 1 2 3 4 5 6 7 8 9 + 1 2 3 4 5 6 7 8 9 + "
      "1 2 3 4 5 6 7 8 9\r\n";
  int out[2] = {-1, -1};
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = Start(
      ToolCommand(TICKETGEN_BINARY, {"--draws", "-g", "9/9+9/9+9/9+9/9+9/9", "2147483647", "-"}),
      out[1]);
  close(out[1]);
  AwaitFull(out[0]);
  (void)kill(pid, SIGTERM);
  // Slowly while the run writes, then the rest at once.
  std::atomic<bool> ended{false};
  std::string taken;
  std::thread reader([&] {
    std::array<char, 4096> chunk{};
    for (ssize_t got = 1; got > 0;) {
      if (!ended) std::this_thread::sleep_for(50ms);
      got = read(out[0], chunk.data(), chunk.size());
      if (got > 0) taken.append(chunk.data(), static_cast<std::size_t>(got));
    }
  });
  const TEnd end = End(pid);
  ended = true;
  reader.join();
  close(out[0]);
  EXPECT_FALSE(end.stuck);
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_EQ(err_text, "");
  ASSERT_GE(taken.size(), line.size());
  EXPECT_EQ(taken.size() % line.size(), 0u) << "the last line is cut";
  EXPECT_EQ(taken.substr(taken.size() - line.size()), line);
}

}  // namespace
}  // namespace ticketgen::cli_test
