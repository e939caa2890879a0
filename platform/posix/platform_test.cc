// The POSIX platform layer: its loops around system calls that may return
// early (getrandom and write can each deliver fewer bytes than asked, or be
// interrupted by a signal, and the loops must still fill or write every byte
// exactly once), how it tells the devices it writes at once, the standard
// streams it readies, and the clocks that reseed the weak fallback.
#include "platform/platform.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Faults for the next getrandom calls, set by a test; none by default.
std::atomic<int> g_next_call_error{0};              // the next call fails with this errno
std::atomic<int> g_interrupts_to_inject{0};         // calls that fail with EINTR first
std::atomic<std::size_t> g_most_bytes_per_call{0};  // 0: only the kernel's own limit

}  // namespace

// This executable's getrandom takes the place of the C library's for the
// platform code linked into it, so that a test can make calls fail with EINTR
// or come back short. Without faults it is the plain system call, except
// that it refuses a null buffer with EFAULT even for a length of 0, as
// user-mode emulation (qemu-user) does, so that the probe is seen to pass a
// real buffer on every system.
extern "C" ssize_t getrandom(void* buffer, std::size_t length, unsigned int flags) {
  if (buffer == nullptr) {
    errno = EFAULT;
    return -1;
  }
  if (const int error = g_next_call_error.exchange(0)) {
    errno = error;
    return -1;
  }
  if (length > 0 && g_interrupts_to_inject > 0) {
    --g_interrupts_to_inject;
    errno = EINTR;
    return -1;
  }
  const std::size_t most = g_most_bytes_per_call;
  if (most != 0) length = std::min(length, most);
  return syscall(SYS_getrandom, buffer, length, flags);
}

namespace ticketgen::platform {
namespace {

std::atomic<int> g_signals{0};

void CountSignal(int /*signal*/) { ++g_signals; }

// SIGALRM every `microseconds` while it lives, with a handler installed
// without SA_RESTART, so that a blocked or long system call is interrupted.
class TIntervalTimer {
 public:
  explicit TIntervalTimer(long microseconds) {
    struct sigaction action {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGALRM, &action, &saved_);
    const itimerval every{{0, microseconds}, {0, microseconds}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~TIntervalTimer() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved_, nullptr);
  }
  TIntervalTimer(const TIntervalTimer&) = delete;
  TIntervalTimer& operator=(const TIntervalTimer&) = delete;

 private:
  struct sigaction saved_ {};
};

// A buffer prefilled with zero bytes has been overwritten by random bytes
// everywhere when no run of 32 zero bytes is left in it. Random bytes hold
// such a run at a given place with odds 2^-256, so over 64 MiB a correct fill
// fails this check with odds below 2^-229.
::testing::AssertionResult FullyOverwritten(const std::vector<unsigned char>& buffer) {
  constexpr std::size_t kRun = 32;
  const auto run = std::search_n(buffer.begin(), buffer.end(), kRun, 0);
  if (run == buffer.end()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << kRun << " zero bytes left at offset "
                                       << (run - buffer.begin()) << " of " << buffer.size();
}

class SystemRandomTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_next_call_error = 0;
    g_interrupts_to_inject = 0;
    g_most_bytes_per_call = 0;
  }
};

// The source is there unless the system refuses the call itself. Before the
// kernel's pool is initialised (early in boot) the probe answers EAGAIN; the
// fill then waits for the pool, so the source counts as there. Any other
// answer is left to the fill to confirm or report.
TEST_F(SystemRandomTest, AcquireRefusesOnlyAMissingOrForbiddenCall) {
  EXPECT_EQ(SystemRandomSource().Acquire(), 0);
  struct Case {
    int error;
    bool acquired;
  };
  for (const Case c : {Case{EAGAIN, true}, Case{EINTR, true}, Case{EFAULT, true},
                       Case{EINVAL, true}, Case{ENOSYS, false}, Case{EPERM, false}}) {
    g_next_call_error = c.error;
    EXPECT_EQ(SystemRandomSource().Acquire() == 0, c.acquired) << std::strerror(c.error);
  }
}

// Older Linux kernels return at most 33,554,431 bytes from one getrandom
// call, so there a larger request takes several calls, each continuing where
// the last ended. (Newer kernels return it whole; the short counts are then
// covered by the tests below.)
TEST_F(SystemRandomTest, FillsARequestLargerThanOneCallReturns) {
  std::vector<unsigned char> buffer(48u << 20, 0);
  ASSERT_EQ(SystemRandomSource().Generate(buffer.data(), static_cast<std::int32_t>(buffer.size())),
            0);
  EXPECT_TRUE(FullyOverwritten(buffer));
}

TEST_F(SystemRandomTest, ContinuesAfterInterruptsAndShortCounts) {
  g_interrupts_to_inject = 3;
  g_most_bytes_per_call = 1000;
  std::vector<unsigned char> buffer(10000, 0);
  ASSERT_EQ(SystemRandomSource().Generate(buffer.data(), static_cast<std::int32_t>(buffer.size())),
            0);
  EXPECT_EQ(g_interrupts_to_inject, 0);
  EXPECT_TRUE(FullyOverwritten(buffer));
}

// Real signals: the kernel ends a long getrandom early when a signal arrives
// and returns the bytes copied so far.
TEST_F(SystemRandomTest, SignalsArrivingDuringLargeFills) {
  g_signals = 0;
  const TIntervalTimer timer(200);
  for (int fill = 0; fill < 4; ++fill) {
    std::vector<unsigned char> buffer(16u << 20, 0);
    ASSERT_EQ(
        SystemRandomSource().Generate(buffer.data(), static_cast<std::int32_t>(buffer.size())), 0);
    EXPECT_TRUE(FullyOverwritten(buffer)) << "fill " << fill;
  }
  EXPECT_GT(g_signals, 0) << "no signal arrived, so nothing was interrupted";
}

// A pipe read slowly makes write block, and the timer's signals then end it
// early: with EINTR when nothing was written yet, with a short count
// otherwise. Every byte must still arrive once and in order.
TEST(WriteAll, PipeReadSlowlyWhileSignalsInterruptTheWrites) {
#if defined(TICKETGEN_EMULATOR) && defined(__i386__)
  GTEST_SKIP() << "under qemu-i386 user-mode emulation, a thread whose sibling took signals "
                  "cannot be joined (pthread_join answers EDEADLK, a fault of the emulator's "
                  "32-bit x86 signal handling); the same test runs natively and under the other "
                  "emulators";
#endif
  std::vector<char> data(2u << 20);
  std::uint32_t lcg = 1;
  for (char& c : data) {
    lcg = lcg * 1664525u + 1013904223u;
    c = static_cast<char>(lcg >> 24);
  }
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe(fds), 0);

  // The reader blocks SIGALRM, so every signal goes to the writing thread.
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  sigset_t saved_mask;
  pthread_sigmask(SIG_BLOCK, &alarm_only, &saved_mask);
  std::vector<char> received;
  std::thread reader([&] {
    std::vector<char> chunk(1000);
    for (;;) {
      const ssize_t got = read(fds[0], chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received.insert(received.end(), chunk.begin(), chunk.begin() + got);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);

  g_signals = 0;
  int result = -1;
  {
    const TIntervalTimer timer(100);
    result = WriteAll(fds[1], data.data(), data.size());
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(result, 0);
  EXPECT_GT(g_signals, 0) << "no signal arrived, so nothing was interrupted";
  ASSERT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "the bytes arrived changed or out of order";
}

// A non-blocking pipe with nothing in it yet: the read waits for the
// writer instead of failing with EAGAIN, and the pipe stays non-blocking.
TEST(ReadSome, WaitsOnANonBlockingPipe) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(write(fds[1], "12\n", 3), 3);
    close(fds[1]);
  });
  std::array<char, 16> buffer{};
  std::size_t got = 99;
  EXPECT_EQ(ReadSome(fds[0], buffer.data(), buffer.size(), &got), 0);
  EXPECT_EQ(std::string(buffer.data(), got), "12\n");
  writer.join();
  EXPECT_EQ(ReadSome(fds[0], buffer.data(), buffer.size(), &got), 0);
  EXPECT_EQ(got, 0u) << "the end of the input";
  EXPECT_NE(fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
  close(fds[0]);
}

// Once a request to stop has come, a call that waits gives up, also one
// entered after the request was noted, as when the request lands just
// before the call blocks: a write to a full pipe, blocking or not, and the
// open of a FIFO nobody opens. A write whose reader goes on taking bytes
// goes on to its end. Each case in a child process of its own, which takes
// the request before the call.
TEST(StopRequest, ACallThatWaitsAfterTheRequestGivesUpUnlessItsReaderTakesMore) {
  enum class ECall { FullPipe, FullNonBlockingPipe, FifoNobodyOpens, PipeReadOn };
  struct Case {
    const char* what;
    ECall call;
    bool given_up;
  };
  const std::string fifo = ::testing::TempDir() + "stop-request-fifo-" + std::to_string(getpid());
  for (const Case& c : {Case{"a full pipe", ECall::FullPipe, true},
                        Case{"a full non-blocking pipe", ECall::FullNonBlockingPipe, true},
                        Case{"a FIFO nobody opens", ECall::FifoNobodyOpens, true},
                        Case{"a full pipe read on slowly", ECall::PipeReadOn, false}}) {
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    std::vector<char> block(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t put = 0; (put = write(fds[1], block.data(), block.size())) > 0;) {
      filled += static_cast<std::size_t>(put);
    }
    if (c.call != ECall::FullNonBlockingPipe) fcntl(fds[1], F_SETFL, 0);
    const std::vector<char> data(1u << 20, 'y');
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CatchStopRequests();
      (void)raise(SIGTERM);
      TFileHandle file = -1;
      TErrorCode result = 0;
      if (c.call == ECall::FifoNobodyOpens) result = CreateOutputFile(fifo, &file);
      // In blocks of 128 bytes, as the tool writes: a pipe takes each whole
      // or, interrupted, not at all, where a larger write that the reader
      // took part of would end short rather than interrupted.
      for (std::size_t at = 0; c.call != ECall::FifoNobodyOpens && result == 0 && at < data.size();
           at += 128) {
        result = WriteAll(fds[1], data.data() + at, 128);
      }
      _exit(result == 0 ? 1 : (IsGivenUp(result) ? 0 : 2));
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, 0);
    std::size_t read_back = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = -1;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        break;
      }
      if (c.call == ECall::PipeReadOn) {
        const ssize_t got = read(fds[0], block.data(), block.size());
        if (got > 0) read_back += static_cast<std::size_t>(got);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // What the child wrote before it ended.
    for (ssize_t got = 0;
         c.call == ECall::PipeReadOn && (got = read(fds[0], block.data(), block.size())) > 0;) {
      read_back += static_cast<std::size_t>(got);
    }
    close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": still waiting 5 s after the request";
    EXPECT_EQ(WEXITSTATUS(status), c.given_up ? 0 : 1) << c.what << " (0 given up, 1 done)";
    if (!c.given_up) {
      EXPECT_EQ(read_back, filled + data.size()) << c.what;
    }
  }
  unlink(fifo.c_str());
}

// Only a device whose reader sees each write as it comes is written at
// once; the null device, whose bytes nobody can see, is written in blocks
// like a file, and gets no counter at all.
TEST(IsImmediateDevice, OnlyCharacterDevicesOtherThanTheNullDevice) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string file = ::testing::TempDir() + "immediate-device-test";
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe(fds), 0);
  struct Case {
    const char* what;
    int fd;
    bool immediate;
  };
  const Case cases[] = {
      {"/dev/null", open("/dev/null", O_WRONLY | O_CLOEXEC), false},
      {"a pseudo-terminal", open(ptsname(terminal), O_WRONLY | O_NOCTTY | O_CLOEXEC), true},
      {"/dev/zero, a character device that is not the null device",
       open("/dev/zero", O_WRONLY | O_CLOEXEC), true},
      {"a regular file", open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), false},
      {"a pipe", fds[1], false},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.fd, 0) << c.what;
    bool immediate = !c.immediate;
    EXPECT_EQ(IsImmediateDevice(c.fd, &immediate), 0) << c.what;
    EXPECT_EQ(immediate, c.immediate) << c.what;
    EXPECT_EQ(IsNullDevice(c.fd), c.what == std::string_view("/dev/null")) << c.what;
    close(c.fd);
  }
  close(fds[0]);
  close(terminal);
  unlink(file.c_str());
}

// A standard descriptor that is closed when the tool starts is taken, so
// that no file opened later takes its number and receives what was meant
// for that stream: standard input and error by the null device, standard
// output by a pipe without reader, which no file name but its own reaches
// (a write to it fails). Each in a child process of its own.
TEST(SetUpStandardStreams, AClosedStandardDescriptorIsHeld) {
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  for (int fd = 0; fd <= 2; ++fd) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fd);
      const TStandardStreams streams = SetUpStandardStreams();
      struct stat info {};
      const bool is_null =
          fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev;
      const bool is_pipe_without_reader = fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) &&
                                          write(fd, "x", 1) == -1 && errno == EPIPE;
      const bool answer_right = (streams.Output == EStandardOutput::Closed) == (fd == 1) &&
                                streams.InputClosed == (fd == 0);
      _exit((fd == 1 ? is_pipe_without_reader : is_null) ? (answer_right ? 0 : 2) : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "descriptor " << fd << " is not held as it should be";
    EXPECT_NE(WEXITSTATUS(status), 2) << "closed standard stream not reported, descriptor " << fd;
  }
}

// The clocks that reseed the weak fallback are the system's real clocks:
// each reading lies between two readings of the clock it stands for,
// modulo 2^32 as the readings are kept.
TEST(SystemRandomSource, ClocksReadTheRealClocks) {
  const auto read = [](clockid_t clock, std::uint64_t units_per_second) {
    timespec now{};
    EXPECT_EQ(clock_gettime(clock, &now), 0);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * units_per_second +
                                      static_cast<std::uint64_t>(now.tv_nsec) /
                                          (1000000000u / units_per_second));
  };
  const std::uint32_t ns_before = read(CLOCK_MONOTONIC, 1000000000u);
  std::uint32_t counter = 0;
  ASSERT_EQ(SystemRandomSource().PerformanceCounter(&counter), 0);
  const std::uint32_t ns_after = read(CLOCK_MONOTONIC, 1000000000u);
  EXPECT_LE(counter - ns_before, ns_after - ns_before)
      << counter << " is not between " << ns_before << " and " << ns_after;

  const std::uint32_t ms_before = read(CLOCK_BOOTTIME, 1000u);
  const std::uint32_t ticks = SystemRandomSource().TickCount();
  const std::uint32_t ms_after = read(CLOCK_BOOTTIME, 1000u);
  EXPECT_LE(ticks - ms_before, ms_after - ms_before)
      << ticks << " is not between " << ms_before << " and " << ms_after;
}

}  // namespace
}  // namespace ticketgen::platform
