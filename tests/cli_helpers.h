// What the process-level tests of the POSIX and the Windows builds both
// check: the output file's ticket lines and the counter's text. On POSIX
// systems also the run of the tool that their test files share (CliTest).
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/plain_binomial.h"

namespace ticketgen::cli_test {

inline const std::string kUsage =
    "usage: ticketgen [OPTION...] L|M|-g GAME COUNT FILE\n"
    "       ticketgen --decode L|M|-g GAME [TICKET...]\n"
    "       ticketgen --encode L|M|-g GAME [DRAW...]\n"
    "       ticketgen --check DRAW L|M|-g GAME [FILE...]\n"
    "       ticketgen --wheel NUMBERS|V --guarantee TifP [OPTION...] L|M|-g GAME FILE\n"
    "       ticketgen --help | --version\n";

// An argument as a diagnostic shows it, quoted: its first 64 bytes, then
// "..." when more followed (for text that needs no escapes).
inline std::string Shown(const std::string& argument) {
  return "'" + argument.substr(0, 64) + "'" + (argument.size() > 64 ? "..." : "");
}

// The whole file, or "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A ticket number as the tool writes it: decimal digits without a leading
// zero, from 1 to `range`.
inline ::testing::AssertionResult IsTicketNumber(const std::string& digits, long range) {
  if (digits.empty() || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
    return ::testing::AssertionFailure() << "bad line '" << digits << "'";
  }
  const long value = std::stol(digits);
  if (value > range) return ::testing::AssertionFailure() << value << " is above " << range;
  return ::testing::AssertionSuccess();
}

// The file's ticket numbers, each line checked to be one of 1..range ended
// by CR LF.
inline std::vector<long> TicketLines(const std::string& content, long range) {
  std::vector<long> tickets;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "unterminated last line";
    if (end == std::string::npos) break;
    const std::string digits = content.substr(at, end - at);
    const ::testing::AssertionResult is_ticket = IsTicketNumber(digits, range);
    EXPECT_TRUE(is_ticket);
    if (is_ticket) tickets.push_back(std::stol(digits));
    at = end + 2;
  }
  return tickets;
}

// The ticket number of a draw line "c1 c2 ... ck" of a lottery that draws
// k of 1..n: its place in the lexicographic list of all draws,
// C(n, k) - [C(n - c1, k) + C(n - c2, k - 1) + ... + C(n - ck, 1)]; 0 when
// the line is not k ascending numbers of 1..n, one blank apart.
inline long TicketOfDrawLine(const std::string& line, long k, long n) {
  std::istringstream in(line);
  std::vector<long> draw;
  for (long c = 0; in >> c;) draw.push_back(c);
  std::string rebuilt;
  for (const long c : draw) rebuilt.append(rebuilt.empty() ? "" : " ").append(std::to_string(c));
  if (rebuilt != line || static_cast<long>(draw.size()) != k) return 0;
  std::int64_t ticket = testing::PlainBinomial(n, k);
  for (std::size_t i = 0; i < draw.size(); ++i) {
    if (draw[i] < 1 || draw[i] > n || (i > 0 && draw[i] <= draw[i - 1])) return 0;
    ticket -= testing::PlainBinomial(n - draw[i], k - static_cast<long>(i));
  }
  return static_cast<long>(ticket);
}

// The counter's text for tickets `from` to `to`: each number followed by CR.
inline std::string Counter(long from, long to) {
  std::string text;
  for (long i = from; i <= to; ++i) text += std::to_string(i) + "\r";
  return text;
}

// Tickets that --seed-text draws from a text, the same on every system: the
// options, then "--seed-text=" and the text, then "-" as the file, with -q.
struct TSeedTextAnswer {
  std::string text;
  std::vector<std::string> options;  // before the count and the file
  std::string tickets;               // what standard output receives
};
inline const TSeedTextAnswer kSeedTextAnswers[] = {
    {"2026-12-19: 4 8 15 16 23 42",
     {"--draws", "-u", "-g", "5/50+2/12", "5"},
     "15 16 26 43 44 + 5 11\r\n3 10 12 29 45 + 8 12\r\n22 26 28 43 49 + 2 5\r\n"
     "9 10 20 35 43 + 3 5\r\n18 21 29 40 44 + 1 3\r\n"},
    // UTF-8: Greek, a character outside the Basic Multilingual Plane, and
    // an accented Latin letter.
    {"\u03A9\u03BC\u03AD\u03B3\u03B1 \U0001F3B2 \u00FCber",
     {"--draws", "-g", "5/50+2/12", "3"},
     "9 11 25 44 45 + 1 2\r\n2 20 28 35 48 + 7 10\r\n1 10 23 40 50 + 7 12\r\n"},
    {"line one\nline two", {"L", "3"}, "11109275\r\n3705978\r\n3746745\r\n"},
};

// Wheels that a seed makes the same on every machine: the seed file's 2068
// bytes, byte i being (i * 151 + 7) mod 256, and for each command line
// (after -q --random-source SEED, before the file) the FNV-1a digest (64
// bits) of the file it writes, as taken on x86-64 Linux. The first wheels V
// random numbers into ticket numbers, the second the player's numbers into
// draws of a game of two pools, the second pool drawn for each ticket.
inline std::string WheelSeed() {
  std::string seed(2068, '\0');
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>((i * 151 + 7) & 255);
  return seed;
}
struct TWheelDigest {
  const char* arguments;  // separated by single blanks
  std::uint64_t digest;
};
inline constexpr TWheelDigest kWheelDigests[] = {
    {"--wheel 10 --guarantee 3if3 M", 0xE1AF15FADC0D9CD0u},
    {"--wheel 3,8,11,15,21,27,30,34 --guarantee 3if4 --draws --lf -g 5/50+2/12",
     0x574AAD71FFD27460u},
};
inline std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

#ifndef _WIN32

// --- The tool run as a user runs it -----------------------------------------

enum class EStdout {
  File,               // a regular file, read after the run
  Pipe,               // a pipe the test reads to its end
  Closed,             // no descriptor 1 at all
  DevFull,            // every write fails with ENOSPC
  DevNull,            // a character device that takes everything
  PipeWithoutReader,  // every write fails with EPIPE
  PipeReadOneLine,    // the reader takes one line and goes, as `| head -n 1` does
  AppendToFile,       // the regular file, opened for appending, not truncated
  Terminal,           // a pseudo-terminal in raw mode, read after the run
  // A regular file that the test writes "header\n" to before the run and
  // "footer\n" after it, through the one open file the tool shares, as
  // `{ echo header; ticketgen ...; echo footer; } > file` does.
  GroupedFile,
  Socket,  // a stream socket the test reads to its end
};

// A signal the test sends the tool once it is writing: as soon as the file
// `once_written` has bytes in it.
struct TSignalAfter {
  int signal;
  std::string once_written;
};

// A system call made to fail on descriptors 3 and up, so on the output file
// but never on the standard streams, as a failing disk or network file
// system would make it fail.
struct TFileFault {
  long syscall;  // SYS_write or SYS_close
  int error;     // the errno it fails with; 0 makes it return 0 (no progress)
};

struct TRunOptions {
  EStdout out = EStdout::File;
  // Makes getrandom fail, as a sandbox without it would.
  bool deny_getrandom = false;
  std::optional<TFileFault> file_fault = std::nullopt;
  // Runs as user nobody, since root may write anywhere.
  bool as_nobody = false;
  // RLIMIT_FSIZE for the tool, with SIGXFSZ at its default action, as a
  // shell's `ulimit -f` leaves it. Standard output must not be a regular file
  // then, or it would meet the limit too (standard error is always a pipe).
  std::optional<rlim_t> file_size_limit = std::nullopt;
  // For EStdout::Pipe and PipeWithoutReader: O_NONBLOCK set on the open file
  // description the tool's standard output shares with the test, as a parent
  // that made its end of the pipe non-blocking leaves it; and the test starts
  // reading only after `read_after`, so that the pipe fills first.
  bool stdout_nonblocking = false;
  std::chrono::milliseconds read_after{0};
  mode_t umask = 022;
  // Standard input and error closed instead of inherited and a pipe.
  bool stdin_closed = false;
  bool stderr_closed = false;
  // Standard input: a file holding this text; /dev/null when null.
  const std::string* input = nullptr;
  // With EStdout::Terminal: the terminal is the tool's controlling
  // terminal, the one /dev/tty stands for.
  bool controlling_terminal = false;
  std::optional<TSignalAfter> signal_after = std::nullopt;
  // RLIMIT_AS, as `ulimit -v` sets it (in bytes here).
  std::optional<rlim_t> address_space = std::nullopt;
  // RLIMIT_CPU in seconds: a run that should end at once but draws on ends
  // by SIGXCPU instead of running for minutes.
  std::optional<rlim_t> cpu_seconds = std::nullopt;
  // SIGPIPE blocked by the parent, a mask the tool inherits.
  bool sigpipe_blocked = false;
  // A signal the parent ignores, as nohup leaves SIGHUP; the tool inherits it.
  int ignored_signal = 0;
  // Writes of more than this many bytes to standard output fail (EMSGSIZE).
  std::optional<std::uint32_t> stdout_write_limit = std::nullopt;
  // The program run instead of the tool as built.
  std::string binary = TICKETGEN_BINARY;
  // Standard input: this file, when it is set (in place of `input`).
  std::string input_file = {};
};

struct TRun {
  int status = -1;  // -1 when a signal ended the process
  int signal = 0;   // the signal that ended it
  std::string out;  // standard output, when it went to a file or EStdout::Pipe
  std::string err;
  // With stdout_nonblocking and EStdout::Pipe: whether the pipe was still
  // non-blocking after the run, the tool having left its flags alone.
  bool stdout_still_nonblocking = false;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Installs a seccomp filter in the child, or ends it with status 125.
inline void InstallFilter(std::span<sock_filter> filter) {
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(125);
  }
}

// Makes getrandom fail with ENOSYS, as a sandbox without it would.
inline void DenyGetrandom() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  InstallFilter(filter);
}

// Makes writes to standard output of more than `limit` bytes fail.
inline void LimitStdoutWrites(std::uint32_t limit) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 3),
      // The size's low 32 bits (x86-64 is little-endian).
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, limit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMSGSIZE & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  InstallFilter(filter);
}

inline void FailOnFiles(const TFileFault& fault) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(fault.syscall), 0, 3),
      // The descriptor's low 32 bits (x86-64 is little-endian).
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(fault.error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  InstallFilter(filter);
}

// Reads both pipes to their end, appending to `out` and `err`; a descriptor
// of -1 is left out. Closes the descriptors; `out_fd` as soon as `out` holds
// a whole line when `one_line`. With `out_ends_with_err`, the out pipe has
// another writer that stays open (the test's own), so it ends when err
// ends, which happens when the tool exits: what is left in it then is read
// without waiting.
inline void Drain(int out_fd, int err_fd, std::string* out, std::string* err,
                  bool out_ends_with_err = false, bool one_line = false) {
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  const std::array<std::string*, 2> texts{out, err};
  std::array<char, 4096> chunk{};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (out_ends_with_err && fds[1].fd < 0 && fds[0].fd >= 0) {
      fcntl(fds[0].fd, F_SETFL, O_NONBLOCK);
      ssize_t got = 0;
      while ((got = read(fds[0].fd, chunk.data(), chunk.size())) > 0) {
        out->append(chunk.data(), static_cast<std::size_t>(got));
      }
      close(fds[0].fd);
      break;
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        texts[i]->append(chunk.data(), static_cast<std::size_t>(got));
      }
      const bool enough = i == 0 && one_line && texts[i]->find('\n') != std::string::npos;
      if (enough || got == 0 || (got < 0 && errno != EINTR)) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
}

// The controlling side of a new pseudo-terminal, close-on-exec.
inline int OpenTerminal() {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(terminal, 0);
  EXPECT_EQ(grantpt(terminal), 0);
  EXPECT_EQ(unlockpt(terminal), 0);
  return terminal;
}

// What is waiting on the controlling side of a terminal whose other side is
// closed; closes it.
inline std::string ReadTerminal(int terminal) {
  std::string text;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t got = read(terminal, chunk.data(), chunk.size());
    if (got > 0) {
      text.append(chunk.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;  // EIO: all read, the other side is closed
    }
  }
  close(terminal);
  return text;
}

// The command that starts the tool. A cross build runs it under the
// emulator the tests themselves run under (TICKETGEN_EMULATOR: the program,
// found on PATH, and its options, one blank apart).
#ifdef TICKETGEN_EMULATOR
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#define TICKETGEN_EMULATOR ""
#endif
// Why the tests that make a system call fail by a seccomp filter are
// skipped under emulation.
inline constexpr const char* kNoSeccompUnderEmulation =
    "user-mode emulation refuses seccomp filters (prctl(PR_SET_SECCOMP) answers EINVAL, since a "
    "filter would apply to the emulator's own system calls), and this needs one to make a system "
    "call fail";

// Why a run under a limit of its address space (RLIMIT_AS, `ulimit -v`)
// cannot be tested here; null when it can.
inline const char* WhyNoAddressSpaceLimit() {
#ifdef TICKETGEN_SANITIZED
  return "a sanitizer's run-time needs far more address space than any limit here";
#else
  return kEmulated ? "under user-mode emulation the address-space limit applies to the emulator, "
                     "which reserves the guest's whole address space at start"
                   : nullptr;
#endif
}

inline std::vector<std::string> ToolCommand(const std::string& binary,
                                            const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  std::istringstream words(TICKETGEN_EMULATOR);
  for (std::string word; words >> word;) command.push_back(word);
  command.push_back(binary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// `command` as execvp takes it, ended by a null pointer; it points into
// `command`, which must outlive it.
inline std::vector<char*> Argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In TMPDIR when it is set, so that a run can keep its files apart.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ticketgen-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
    EXPECT_FALSE(error) << error.message();
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs the tool with `arguments`; standard error always goes to a pipe.
  TRun Run(const std::vector<std::string>& arguments, const TRunOptions& options = {}) {
    const std::string out_path = Path("stdout");
    std::array<int, 2> out_pipe{-1, -1};
    std::array<int, 2> err_pipe{-1, -1};
    EXPECT_EQ(pipe2(err_pipe.data(), O_CLOEXEC), 0);
    if (options.out == EStdout::Pipe || options.out == EStdout::PipeWithoutReader ||
        options.out == EStdout::PipeReadOneLine) {
      EXPECT_EQ(pipe2(out_pipe.data(), O_CLOEXEC), 0);
    }
    if (options.out == EStdout::Socket) {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out_pipe.data()), 0);
    }
    const int grouped = options.out == EStdout::GroupedFile
                            ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                            : -1;
    if (grouped >= 0) {
      EXPECT_EQ(write(grouped, "header\n", 7), 7);
    }
    const std::string in_path = Path("stdin");
    if (options.input != nullptr) WriteFile(in_path, *options.input);
    if (options.stdout_nonblocking) {
      EXPECT_EQ(fcntl(out_pipe[1], F_SETFL, O_NONBLOCK), 0);
    }
    if (options.out == EStdout::PipeWithoutReader) {
      close(out_pipe[0]);  // the reader is gone before the tool starts
      out_pipe[0] = -1;
    }
    const int terminal = options.out == EStdout::Terminal ? OpenTerminal() : -1;
    const std::vector<std::string> command = ToolCommand(options.binary, arguments);
    std::vector<char*> argv = Argv(command);

    const pid_t pid = fork();
    if (pid == 0) {
      // Opened close-on-exec, so that only the copies made by dup2 remain.
      if (options.stderr_closed) {
        close(2);
      } else {
        dup2(err_pipe[1], 2);
      }
      switch (options.out) {
        case EStdout::File:
          dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 1);
          break;
        case EStdout::Pipe:
        case EStdout::PipeWithoutReader:
        case EStdout::PipeReadOneLine:
        case EStdout::Socket:
          dup2(out_pipe[1], 1);
          break;
        case EStdout::GroupedFile:
          dup2(grouped, 1);
          break;
        case EStdout::Closed:
          close(1);
          break;
        case EStdout::DevFull:
          dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), 1);
          break;
        case EStdout::DevNull:
          dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), 1);
          break;
        case EStdout::AppendToFile:
          dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600), 1);
          break;
        case EStdout::Terminal: {
          // Only a new session's leader can take a controlling terminal.
          if (options.controlling_terminal) setsid();
          const int slave = open(ptsname(terminal), O_WRONLY | O_NOCTTY | O_CLOEXEC);
          if (options.controlling_terminal) ioctl(slave, TIOCSCTTY, 0);
          termios raw{};
          tcgetattr(slave, &raw);
          cfmakeraw(&raw);
          tcsetattr(slave, TCSANOW, &raw);
          dup2(slave, 1);
          break;
        }
      }
      if (options.stdin_closed) {
        close(0);
      } else {
        const char* const in_name = !options.input_file.empty() ? options.input_file.c_str()
                                    : options.input != nullptr  ? in_path.c_str()
                                                                : "/dev/null";
        dup2(open(in_name, O_RDONLY | O_CLOEXEC), 0);
      }
      umask(options.umask);
      // Relative file names are the test's own.
      if (chdir(dir_.c_str()) != 0) _exit(123);
      if (options.file_size_limit) {
        const rlimit limit{*options.file_size_limit, *options.file_size_limit};
        if (std::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
          _exit(124);
        }
      }
      if (options.sigpipe_blocked) {
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        sigprocmask(SIG_BLOCK, &pipe_only, nullptr);
      }
      if (options.ignored_signal != 0) (void)std::signal(options.ignored_signal, SIG_IGN);
      if (options.cpu_seconds) {
        const rlimit limit{*options.cpu_seconds, *options.cpu_seconds + 5};
        if (setrlimit(RLIMIT_CPU, &limit) != 0) _exit(124);
      }
      if (options.deny_getrandom) DenyGetrandom();
      if (options.file_fault) FailOnFiles(*options.file_fault);
      if (options.stdout_write_limit) LimitStdoutWrites(*options.stdout_write_limit);
      if (options.as_nobody && geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(126);
      }
      // Last, so that nothing the test's child does meets the limit.
      if (options.address_space) {
        const rlimit limit{*options.address_space, *options.address_space};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(err_pipe[1]);
    // The test's copy of a non-blocking pipe's writing end is kept, to read
    // its flags after the run.
    const int kept_out =
        options.stdout_nonblocking && options.out == EStdout::Pipe ? out_pipe[1] : -1;
    if (out_pipe[1] >= 0 && kept_out < 0) close(out_pipe[1]);
    std::this_thread::sleep_for(options.read_after);
    std::thread signaller;
    if (options.signal_after) {
      signaller = std::thread([pid, signal_after = *options.signal_after] {
        using namespace std::chrono_literals;
        std::error_code error;
        const auto written = [&] {
          const auto size = std::filesystem::file_size(signal_after.once_written, error);
          return !error && size > 0;
        };
        for (int tries = 0; tries < 6000 && !written(); ++tries) std::this_thread::sleep_for(10ms);
        kill(pid, signal_after.signal);
      });
    }
    TRun run;
    int wait_status = 0;
    if (terminal >= 0) {
      // A few lines only: they fit in the terminal's buffer, where they stay
      // after the tool has ended and its side of the terminal is closed.
      Drain(-1, err_pipe[0], nullptr, &run.err);
      EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
      run.out = ReadTerminal(terminal);
    } else {
      Drain(out_pipe[0], err_pipe[0], &run.out, &run.err, kept_out >= 0,
            options.out == EStdout::PipeReadOneLine);
      EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
    }
    if (signaller.joinable()) signaller.join();
    if (grouped >= 0) {
      EXPECT_EQ(write(grouped, "footer\n", 7), 7);
      close(grouped);
    }
    if (kept_out >= 0) {
      const int flags = fcntl(kept_out, F_GETFL);
      run.stdout_still_nonblocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
      close(kept_out);
    }
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    EXPECT_TRUE(run.signal == 0 || options.out == EStdout::PipeReadOneLine || options.signal_after)
        << "killed by signal " << run.signal;
    if (options.out == EStdout::File || options.out == EStdout::AppendToFile ||
        options.out == EStdout::GroupedFile) {
      run.out = ReadFile(out_path);
    }
    return run;
  }

  std::string dir_;
};

#endif  // _WIN32

}  // namespace ticketgen::cli_test
