// Process-level tests: the built tool run as a user would run it, with its
// standard output on a file, a pipe, a closed descriptor or a device, and
// with limits a user's shell could set.
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

// A file that a failing write cut short, and the counter of that run:
// whole 128-byte blocks only, complete lines and then the start of the line
// that the last block cut, which may end between its CR and its LF; the
// counter counts every ticket before the one whose line met the failing
// write, so those in the lost block are counted but not in the file.
void ExpectWholeBlocksAndTheCounter(const std::string& content, const std::string& counter) {
  ASSERT_GT(content.size(), 0u);
  EXPECT_EQ(content.size() % 128, 0u);
  const std::size_t cut = content.rfind("\r\n") + 2;
  std::string tail = content.substr(cut);
  if (!tail.empty() && tail.back() == '\r') {
    tail.pop_back();
  }
  EXPECT_EQ(tail.find_first_not_of("0123456789"), std::string::npos) << "cut line: " << tail;
  const auto lines = TicketLines(content.substr(0, cut), 13983816);
  const auto counted = std::count(counter.begin(), counter.end(), '\r');
  EXPECT_TRUE(counter == Counter(1, counted)) << "counter text is not 1..n";
  EXPECT_GE(counted, static_cast<long>(lines.size()));
  EXPECT_LE(counted, static_cast<long>(lines.size()) + 128 / 3);  // lines of 3 bytes at least
}

TEST_F(CliTest, WritesTicketsAndTheCounter) {
  struct Case {
    std::string mode;
    std::string count;
    long range;
    long tickets;
  };
  for (const Case& c : {Case{"L", "3", 13983816, 3}, Case{"m", "$3E8", 850668, 1000},
                        Case{"Lotto", "+0x40", 13983816, 64}}) {
    const TRun run = Run({c.mode, c.count, Path("t.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Redirected, the counter collects in 128-byte blocks; no line feed ends it.
    EXPECT_EQ(run.out, Counter(1, c.tickets));
    EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), c.range).size(),
              static_cast<std::size_t>(c.tickets));
  }
}

// An existing file is replaced, not overwritten in place: nothing of a
// longer earlier content is left after the new tickets.
TEST_F(CliTest, ReplacesAnExistingLongerFile) {
  const std::string file = Path("t.txt");
  WriteFile(file, std::string(10000, '7') + "\r\n");
  const TRun run = Run({"L", "3", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), 3u);
}

TEST_F(CliTest, EmptyArgumentsAreDropped) {
  const TRun run = Run({"L", "", "2", "", Path("t.txt")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 13983816).size(), 2u);
}

TEST_F(CliTest, RefusedCommandLinesLeaveTheFileAlone) {
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  const std::string file = Path("keep.txt");
  const Case cases[] = {
      {{"L", "3"}, "ticketgen: expected 3 arguments (mode, count, file), got 2\n"},
      {{"L", "3", file, "extra"}, "ticketgen: expected 3 arguments (mode, count, file), got 4\n"},
      {{"L", "0", file}, "ticketgen: invalid count '0'"},
      {{"L", "2147483648", file}, "ticketgen: invalid count '2147483648'"},
      {{"L", "5 ", file}, "ticketgen: invalid count '5 '"},
      {{"K", "3", file}, "ticketgen: invalid mode 'K'"},
      {{"\xE4", "3", file}, "ticketgen: invalid mode '\\xe4'"},
  };
  for (const Case& c : cases) {
    WriteFile(file, "precious\r\n");
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.diagnostic.size()), c.diagnostic);
    EXPECT_EQ(run.err.substr(run.err.size() - kUsage.size()), kUsage);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
              1 + std::count(kUsage.begin(), kUsage.end(), '\n'));
    EXPECT_EQ(ReadFile(file), "precious\r\n");
  }
}

TEST_F(CliTest, FailingRandomSourceTouchesNothing) {
  if (kEmulated) GTEST_SKIP() << kNoSeccompUnderEmulation;
  const std::string existing = Path("keep.txt");
  WriteFile(existing, "precious\r\n");
  for (const std::string& file : {existing, Path("new.txt")}) {
    const TRun run = Run({"L", "3", file}, {.deny_getrandom = true});
    ASSERT_NE(run.status, 125) << "seccomp is not available here";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ticketgen: the system's cryptographic random source failed; nothing written\n");
  }
  EXPECT_EQ(ReadFile(existing), "precious\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("new.txt")));
}

TEST_F(CliTest, UncreatableFileIsReportedWithTheSystemsReason) {
  // A folder the tool may enter but not write, holding a file it may not write.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("locked").c_str(), 0755), 0);
  WriteFile(Path("locked/keep.txt"), "precious\r\n");
  ASSERT_EQ(chmod(Path("locked/keep.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
  struct Case {
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {Path("missing/t.txt"), "No such file or directory"},
      {dir_, "Is a directory"},
      {Path("locked/t.txt"), "Permission denied"},
      {Path("locked/keep.txt"), "Permission denied"},
      {Path(std::string(256, 'n')), "File name too long"},
  };
  for (const Case& c : cases) {
    const TRun run = Run({"L", "3", c.file}, {.as_nobody = true});
    ASSERT_NE(run.status, 126) << "cannot drop to user nobody";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ticketgen: cannot create " + Shown(c.file) + ": " + c.reason + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(Path("locked/t.txt")));
  EXPECT_EQ(ReadFile(Path("locked/keep.txt")), "precious\r\n");
  ASSERT_EQ(chmod(Path("locked").c_str(), 0755), 0);  // so that TearDown can empty it
}

TEST_F(CliTest, DiskFillingUpMidRun) {
  const std::string disk = Path("disk");
  ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); this test needs root";
  }
  const TRun run = Run({"L", "100000", disk + "/t.txt"});
  const std::string content = ReadFile(disk + "/t.txt");
  umount2(disk.c_str(), MNT_DETACH);

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 28.\r\n\r\n");
  ExpectWholeBlocksAndTheCounter(content, run.out);
}

// As `(ulimit -f 1; ticketgen L 1000 t.txt)` in bash, a limit of 1024 bytes
// with SIGXFSZ at its default action: the write past the limit fails with
// EFBIG instead of ending the tool, which reports it; the file keeps its
// whole blocks.
TEST_F(CliTest, FileSizeLimitMidRun) {
  const TRun run =
      Run({"L", "1000", Path("t.txt")}, {.out = EStdout::Pipe, .file_size_limit = 1024});
  ASSERT_NE(run.status, 124) << "cannot set the file-size limit";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 27.\r\n\r\n");
  const std::string content = ReadFile(Path("t.txt"));
  EXPECT_EQ(content.size(), 1024u);
  ExpectWholeBlocksAndTheCounter(content, run.out);
}

// FILE on a device: the null device (a dry run), with standard output on a
// file or on the null device too, and /dev/zero, a character device that is
// not the null device and gets each line at once.
TEST_F(CliTest, CharacterDeviceOutputFile) {
  struct Case {
    const char* file;
    EStdout out;
  };
  for (const Case c : {Case{"/dev/null", EStdout::File}, Case{"/dev/null", EStdout::DevNull},
                       Case{"/dev/zero", EStdout::File}}) {
    const TRun run = Run({"M", "2000", c.file}, {.out = c.out});
    EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.file;
    if (c.out == EStdout::File) {
      EXPECT_TRUE(run.out == Counter(1, 2000)) << c.file;
    }
  }
}

// The fatal report for each place a write can fail, and what is left in the
// file and on standard output. Small counts fail only at the end of the run:
// at the file's final write before closing it, or at standard output's final
// flush.
TEST_F(CliTest, FatalReports) {
  struct Case {
    std::string name;
    std::string count;
    std::string file;
    TRunOptions options;
    std::string site;        // the check that met the failure
    std::string error;       // its message; no report at all when empty
    std::size_t lines_kept;  // in the test's own file
    std::string out;         // standard output, where it can be read
  };
  const std::string file = Path("t.txt");
  // clang-format off
  const Case cases[] = {
      {"output file on /dev/full", "1000", "/dev/full", {},
       "00000001", "I/O error 28", 0, ""},
      // A character device gets each line at once, so even the first line's
      // write fails, not the close.
      {"output file on /dev/full, fewer lines than a block", "3", "/dev/full", {},
       "00000001", "I/O error 28", 0, ""},
      // The file's only block is written just before it is closed; the
      // counter, already drawn, still reaches standard output.
      {"output file meeting the file-size limit at close", "3", file,
       {.out = EStdout::Pipe, .file_size_limit = 0},
       "00000002", "I/O error 27", 0, Counter(1, 3)},
      // Failures that only network and failing file systems produce: the
      // tickets are all in the file, but the system says closing it failed;
      // or writes make no progress, which is an I/O error too.
      // The dynamic loader closes each library it opens and gives up when
      // that fails; with standard input closed it uses descriptor 0 for them,
      // so only the output file's close meets the fault.
      {"closing the output file fails", "3", file,
       {.file_fault = TFileFault{SYS_close, EIO}, .stdin_closed = true},
       "00000002", "I/O error 5", 3, Counter(1, 3)},
      {"writes to the output file make no progress", "3", file,
       {.file_fault = TFileFault{SYS_write, 0}},
       "00000002", "I/O error 5", 0, Counter(1, 3)},
      {"standard output on /dev/full", "1000", file, {.out = EStdout::DevFull},
       "00000003", "I/O error 28", 1, ""},
      {"standard output closed", "1000", file, {.out = EStdout::Closed},
       "00000003", "I/O error 105", 1, ""},
      // The counter's first 128-byte block "1\r2\r...": 9 one-digit values
      // take 18 bytes, 36 two-digit ones 108, and the block fills inside "46\r".
      {"standard output a pipe without reader", "1000", file, {.out = EStdout::PipeWithoutReader},
       "00000003", "I/O error 32", 46, ""},
      // A write that only has to wait is no failure, but a reader that has
      // gone is, non-blocking or not.
      {"standard output a non-blocking pipe without reader", "1000", file,
       {.out = EStdout::PipeWithoutReader, .stdout_nonblocking = true},
       "00000003", "I/O error 32", 46, ""},
      // The counter's only block is written at the final flush, after the
      // file is complete and closed.
      {"standard output a pipe without reader at the final flush", "3", file,
       {.out = EStdout::PipeWithoutReader},
       "00000003", "I/O error 32", 3, ""},
      // With standard error closed as well the report is lost, but it must
      // not land in the output file, which would otherwise take descriptor 2.
      {"standard output a pipe without reader, standard error closed", "3", file,
       {.out = EStdout::PipeWithoutReader, .stderr_closed = true},
       "00000003", "", 3, ""},
  };
  // clang-format on
  std::string not_run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef TICKETGEN_SANITIZED
    // A sanitizer's run-time checks memory by writing it to a pipe of its
    // own, a descriptor the fault would hit too; the plain build runs these.
    if (c.options.file_fault) continue;
#endif
    if (kEmulated && c.options.file_fault) {
      not_run += (not_run.empty() ? "'" : ", '") + c.name + "'";
      continue;
    }
    std::filesystem::remove(file);
    const TRun run = Run({"L", c.count, c.file}, c.options);
    ASSERT_NE(run.status, 124) << "cannot set the file-size limit";
    ASSERT_NE(run.status, 125) << "seccomp is not available here";
    EXPECT_EQ(run.status, 1);
    const std::string report =
        "Exception EInOutError in module ticketgen at " + c.site + ".\r\n" + c.error + ".\r\n\r\n";
    EXPECT_EQ(run.err, c.error.empty() ? "" : report);
    if (c.file == file) {
      // Every ticket drawn before the failure is kept, each line whole.
      EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), c.lines_kept);
    }
    if (c.options.out == EStdout::File || c.options.out == EStdout::Pipe) {
      EXPECT_EQ(run.out, c.out);
    }
  }
  if (!not_run.empty()) {
    GTEST_SKIP() << "the other cases ran; not run: " << not_run << ": " << kNoSeccompUnderEmulation;
  }
}

// The file is created with mode 0666 less the umask, as other tools create
// files, so the user's umask decides who may read the tickets.
TEST_F(CliTest, CreatedFileModeFollowsTheUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  for (const Case c : {Case{022, 0644}, Case{0, 0666}, Case{077, 0600}}) {
    const std::string file = Path("t.txt");
    std::filesystem::remove(file);
    const TRun run = Run({"L", "3", file}, {.umask = c.umask});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
  }
}

// FILE that is standard output, by "-" or by a name of the same open file,
// is written through standard output itself: what the shell wrote to it
// before stays, what it writes after follows the tickets, an appended file
// keeps what it held, and a socket works. The counter is left out, so
// nothing but the tickets comes through.
TEST_F(CliTest, FileThatIsStandardOutputIsWrittenThroughIt) {
  struct Case {
    const char* what;
    std::string file;
    EStdout out;
    std::string before;  // what standard output holds before the tickets
    std::string after;   // and after them
  };
  const Case cases[] = {
      {"{ echo header; ticketgen L 5 /dev/stdout; echo footer; } > out", "/dev/stdout",
       EStdout::GroupedFile, "header\n", "footer\n"},
      {"{ echo header; ticketgen L 5 -; echo footer; } > out", "-", EStdout::GroupedFile,
       "header\n", "footer\n"},
      {"{ echo header; ticketgen L 5 /dev/fd/1; echo footer; } > out", "/dev/fd/1",
       EStdout::GroupedFile, "header\n", "footer\n"},
      {"{ echo header; ticketgen L 5 /proc/self/fd/1; echo footer; } > out", "/proc/self/fd/1",
       EStdout::GroupedFile, "header\n", "footer\n"},
      {"ticketgen L 5 /dev/stdout >> out", "/dev/stdout", EStdout::AppendToFile,
       "earlier content\r\n", ""},
      {"ticketgen L 5 out >> out", Path("stdout"), EStdout::AppendToFile, "earlier content\r\n",
       ""},
      {"ticketgen L 5 out > out", Path("stdout"), EStdout::File, "", ""},
      {"ticketgen L 5 - | sort", "-", EStdout::Pipe, "", ""},
      {"ticketgen L 5 /dev/stdout | sort", "/dev/stdout", EStdout::Pipe, "", ""},
      {"ticketgen L 5 - into a socket", "-", EStdout::Socket, "", ""},
      {"ticketgen L 5 /dev/stdout into a socket", "/dev/stdout", EStdout::Socket, "", ""},
  };
  for (const Case& c : cases) {
    WriteFile(Path("stdout"), "earlier content\r\n");
    const TRun run = Run({"L", "5", c.file}, {.out = c.out});
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.what;
    ASSERT_GE(run.out.size(), c.before.size() + c.after.size()) << c.what;
    EXPECT_EQ(run.out.substr(0, c.before.size()), c.before) << c.what;
    EXPECT_EQ(run.out.substr(run.out.size() - c.after.size()), c.after) << c.what;
    const std::string tickets =
        run.out.substr(c.before.size(), run.out.size() - c.before.size() - c.after.size());
    EXPECT_EQ(TicketLines(tickets, 13983816).size(), 5u) << c.what << ": " << run.out;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("-")));
}

// FILE on the terminal that also shows the counter, by its own name or as
// /dev/tty: the counter is left out, so that a short ticket's line is not
// shown with the end of a longer count after it. /dev/stdout on a terminal
// is written through standard output, never opened again: run as another
// user (as after su, when run as root), the terminal cannot be opened, and
// the tickets still reach it.
TEST_F(CliTest, TerminalAsTheFileGetsTheTicketsOnly) {
  struct Case {
    std::string file;
    bool controlling;
    bool as_nobody;
  };
  for (const Case& c : {Case{"/dev/stdout", false, false}, Case{"/dev/tty", true, false},
                        Case{"/dev/stdout", false, true}}) {
    const std::string what = c.file + (c.as_nobody ? " as nobody" : "");
    const TRun run = Run({"L", "3", c.file}, {.out = EStdout::Terminal,
                                              .as_nobody = c.as_nobody,
                                              .controlling_terminal = c.controlling});
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_EQ(TicketLines(run.out, 13983816).size(), 3u) << what << ": " << run.out;
  }
}

// -q leaves the counter out whatever standard output is; standard output on
// the null device leaves it out too (tested in the platform's tests, since
// nothing can see it here), but a closed standard output is still reported.
TEST_F(CliTest, QuietRunHasNoCounter) {
  for (const std::string quiet : {"-q", "--quiet"}) {
    const TRun run = Run({quiet, "M", "300", "t.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 850668).size(), 300u);
  }
  const TRun closed = Run({"-q", "L", "3", "t.txt"}, {.out = EStdout::Closed});
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 13983816).size(), 3u);
}

// Tickets into a pipe whose reader stops early end the run as any filter
// ends there: by SIGPIPE, with nothing on standard error. A counter whose
// reader has gone is still reported (FatalReports).
TEST_F(CliTest, TicketsIntoAPipeWhoseReaderStopsEndQuietly) {
  for (const std::string file : {"-", "/dev/stdout"}) {
    for (const std::string mode : {"L", "M"}) {
      const TRun run = Run({mode, "2147483647", file}, {.out = EStdout::PipeReadOneLine});
      EXPECT_EQ(run.signal, SIGPIPE) << file << " " << mode << ": status " << run.status;
      EXPECT_EQ(run.err, "") << file << " " << mode;
    }
  }
  // A pipe named as FILE is a file like any other: its reader's going is
  // reported. The test holds the reading end of a named pipe, reads one
  // byte once the tool writes, and closes it.
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  std::thread read_one([reader] {
    pollfd ready{reader, POLLIN, 0};
    char byte = 0;
    if (poll(&ready, 1, 60000) == 1) (void)read(reader, &byte, 1);
    close(reader);
  });
  const TRun named = Run({"L", "2147483647", fifo});
  read_one.join();
  EXPECT_EQ(named.status, 1) << "signal " << named.signal;
  EXPECT_EQ(named.err,
            "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 32.\r\n\r\n");

  // A standard output that was closed is no pipe: "-" reports it.
  const TRun closed = Run({"L", "3", "-"}, {.out = EStdout::Closed});
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err,
            "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 105.\r\n\r\n");
}

// --random-source takes the seed from a file, before the output file is
// touched: all-zero bytes give the documented tickets, one file gives one
// run twice, and a source that cannot give a whole seed is refused.
TEST_F(CliTest, RandomSourceRepeatsARun) {
  const std::string file = Path("t.txt");
  struct Case {
    std::vector<std::string> arguments;
    std::string content;
  };
  const Case cases[] = {
      {{"--random-source=/dev/zero", "L", "4", file},
       "8066476\r\n10545616\r\n2183854\r\n4310449\r\n"},
      {{"--random-source", "/dev/zero", "M", "4", file},
       "235879\r\n730042\r\n289401\r\n529357\r\n"},
      {{"--lf", "--random-source=/dev/zero", "L", "3", file}, "8066476\n10545616\n2183854\n"},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(file), c.content);
  }

  std::string seed(3000, '\0');
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>(i * 131 + 7);
  WriteFile(Path("seed"), seed);
  std::string first;
  for (const std::string name : {"one.txt", "two.txt"}) {
    const TRun run = Run({"--random-source=seed", "L", "1000", name});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string content = ReadFile(Path(name));
    EXPECT_EQ(TicketLines(content, 13983816).size(), 1000u);
    if (first.empty()) first = content;
    EXPECT_EQ(content, first);
  }

  WriteFile(Path("short"), seed.substr(0, 2067));
  struct Refusal {
    std::string source;
    std::string err;
  };
  const Refusal refusals[] = {
      {"short",
       "ticketgen: the random source 'short' holds 2067 bytes, fewer than the 2068 a seed takes; "
       "nothing written\n"},
      {"missing",
       "ticketgen: cannot open the random source 'missing': No such file or directory; nothing "
       "written\n"},
      {".", "ticketgen: cannot read the random source '.': Is a directory; nothing written\n"},
  };
  for (const Refusal& r : refusals) {
    WriteFile(file, "precious\r\n");
    const TRun run = Run({"--random-source=" + r.source, "L", "3", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(file), "precious\r\n");
  }
}

// An interrupted run stops after a whole line, writes the lines it holds,
// closes the file and ends by the same signal: every line of the file is a
// drawn ticket, and the file ends in CR LF.
TEST_F(CliTest, InterruptedRunLeavesWholeLines) {
  struct Case {
    int signal;
    std::string mode;
    long range;
  };
  for (const Case& c :
       {Case{SIGINT, "L", 13983816}, Case{SIGTERM, "M", 850668}, Case{SIGHUP, "L", 13983816}}) {
    const std::string file = Path(c.mode + std::to_string(c.signal) + ".txt");
    const TRun run =
        Run({c.mode, "2147483647", file}, {.signal_after = TSignalAfter{c.signal, file}});
    EXPECT_EQ(run.signal, c.signal) << strsignal(c.signal) << ": status " << run.status;
    EXPECT_EQ(run.err, "");
    const std::string content = ReadFile(file);
    EXPECT_GT(content.size(), 0u);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n") << strsignal(c.signal);
    const auto lines = TicketLines(content, c.range);
    // The counter counted exactly the lines written.
    EXPECT_EQ(run.out, Counter(1, static_cast<long>(lines.size()))) << strsignal(c.signal);
  }
  // A signal the parent ignored, as nohup ignores SIGHUP, stays ignored: the
  // run goes on to its end.
  const std::string file = Path("nohup.txt");
  const TRun run = Run({"-q", "L", "1000000", file},
                       {.signal_after = TSignalAfter{SIGHUP, file}, .ignored_signal = SIGHUP});
  EXPECT_EQ(run.status, 0) << "signal " << run.signal;
  EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), 1000000u);
}

// Standard output on the null device, which is written in blocks like a
// file: only the exit status and the tickets can be seen. Which devices are
// written at once is tested in the platform's tests, a terminal's immediate
// counter in TerminalAsTheFileGetsLinesAndCounter.
TEST_F(CliTest, CounterOnTheNullDevice) {
  const TRun run = Run({"L", "300", Path("t.txt")}, {.out = EStdout::DevNull});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 13983816).size(), 300u);
}

// A parent may hand the tool a pipe whose end it made non-blocking and read
// it late. A full pipe then only asks the tool to wait: every ticket is
// written, the counter arrives whole, and the pipe's flags, which the parent
// shares, are left as they were.
TEST_F(CliTest, NonBlockingPipeReadLate) {
  using namespace std::chrono_literals;
  const TRun run = Run({"L", "200000", Path("t.txt")},
                       {.out = EStdout::Pipe, .stdout_nonblocking = true, .read_after = 300ms});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out == Counter(1, 200000)) << run.out.size() << " bytes of counter";
  EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 13983816).size(), 200000u);
  EXPECT_TRUE(run.stdout_still_nonblocking);
}

}  // namespace
}  // namespace ticketgen::cli_test

namespace ticketgen::cli_test {
namespace {

// The decode form with tickets as arguments and on standard input, as LF
// lines, as CR LF lines and as the tool's own file, each refusal and each
// bad line with its diagnostic, and the lines before a bad line written.
TEST_F(CliTest, DecodeForms) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> input;
    int status;
    std::string out;
    std::string err;
  };
  const std::string l_rule = " for L (a whole number from 1 to 13983816)\n";
  const auto unended = [](int line) {
    return "ticketgen: standard input, line " + std::to_string(line) +
           ": the last line has no line end; is the file cut short?\n";
  };
  const Case cases[] = {
      {"arguments",
       {"--decode", "L", "1", "13983816"},
       std::nullopt,
       0,
       "1 2 3 4 5 6\n44 45 46 47 48 49\n",
       ""},
      {"-d and M", {"-d", "m", "38", "39"}, std::nullopt, 0, "1 2 3 4 42\n1 2 3 5 6\n", ""},
      {"LF lines", {"--decode", "L"}, "2\n45\n", 0, "1 2 3 4 5 7\n1 2 3 4 6 7\n", ""},
      {"CR LF lines, blanks, no last line end",
       {"--decode", "L"},
       " 44\r\n5052573 ",
       0,
       "1 2 3 4 5 49\n4 8 17 31 45 46\n",
       unended(2)},
      {"empty input", {"--decode", "L"}, "", 0, "", ""},
      {"a bad line",
       {"--decode", "L"},
       "1\r\n2\r\nx5\r\n3\r\n",
       1,
       "1 2 3 4 5 6\n1 2 3 4 5 7\n",
       "ticketgen: standard input, line 3: invalid ticket 'x5'" + l_rule},
      {"an empty line, skipped",
       {"--decode", "L"},
       "1\n\n3\n",
       0,
       "1 2 3 4 5 6\n1 2 3 4 5 8\n",
       ""},
      {"a line past the range of M",
       {"--decode", "M"},
       "850669\r\n",
       1,
       "",
       "ticketgen: standard input, line 1: invalid ticket '850669' for M (a whole number from 1 "
       "to 850668)\n"},
      {"a long line with an escape",
       {"--decode", "L"},
       "\x1b[2J" + std::string(100, '9') + "\n",
       1,
       "",
       "ticketgen: standard input, line 1: invalid ticket '\\x1b[2J" + std::string(60, '9') +
           "'..." + l_rule},
      {"a byte-order mark at the start, CR LF lines",
       {"--decode", "L"},
       "\xEF\xBB\xBF"
       "5\r\n6\r\n",
       0,
       "1 2 3 4 5 10\n1 2 3 4 5 11\n",
       ""},
      {"a byte-order mark on the second line, escaped",
       {"--decode", "L"},
       "5\n\xEF\xBB\xBF"
       "6\n",
       1,
       "1 2 3 4 5 10\n",
       "ticketgen: standard input, line 2: invalid ticket '\\xef\\xbb\\xbf6'" + l_rule},
      {"a last line of a CR only, blank",
       {"--decode", "L"},
       "5\n\r",
       0,
       "1 2 3 4 5 10\n",
       unended(2)},
      {"a CR ending the input ends the last line",
       {"--decode", "L"},
       "5\r",
       0,
       "1 2 3 4 5 10\n",
       unended(1)},
      {"a backslash, doubled",
       {"--decode", "L"},
       "\\x1b\n",
       1,
       "",
       "ticketgen: standard input, line 1: invalid ticket '\\\\x1b'" + l_rule},
      {"a bad argument",
       {"--decode", "L", "5", "0"},
       std::nullopt,
       2,
       "",
       "ticketgen: invalid ticket '0'" + l_rule + kUsage},
      {"no mode",
       {"--decode"},
       std::nullopt,
       2,
       "",
       "ticketgen: expected a mode (L or M), then any ticket numbers\n" + kUsage},
      {"a bad mode",
       {"-d", "K"},
       std::nullopt,
       2,
       "",
       "ticketgen: invalid mode 'K' (L for 6 of 49, M for 5 of 42)\n" + kUsage},
      {"with --distinct",
       {"-d", "-u", "L"},
       std::nullopt,
       2,
       "",
       "ticketgen: options '-d' and '-u' exclude each other\n" + kUsage},
  };
  for (const Case& c : cases) {
    const TRun run =
        Run(c.arguments, {.out = EStdout::Pipe, .input = c.input ? &*c.input : nullptr});
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

// A run's own tickets, piped in, come out as the draws they stand for.
TEST_F(CliTest, DecodeTheToolsOwnOutput) {
  const TRun tickets = Run({"L", "1000", "/dev/stdout"}, {.out = EStdout::Pipe});
  ASSERT_EQ(tickets.status, 0) << tickets.err;
  const TRun run = Run({"--decode", "L"}, {.out = EStdout::Pipe, .input = &tickets.out});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream drawn(run.out);
  std::string line;
  std::vector<long> decoded;
  while (std::getline(drawn, line)) decoded.push_back(TicketOfDrawLine(line, 6, 49));
  EXPECT_EQ(decoded, TicketLines(tickets.out, 13983816));
}

TEST_F(CliTest, DecodeOutputFailures) {
  const TRun full = Run({"--decode", "L", "1"}, {.out = EStdout::DevFull});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "ticketgen: write error: No space left on device\n");

  const TRun closed = Run({"--decode", "L", "1"}, {.out = EStdout::Closed});
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "ticketgen: write error: standard output is closed\n");
  // Nothing to write, nothing lost.
  EXPECT_EQ(Run({"--decode", "L"}, {.out = EStdout::Closed}).status, 0);

  // A reader that stops early ends the run quietly, by SIGPIPE, as the
  // standard tools end in a pipe; the rest of the input is not read.
  std::string input;
  for (int i = 1; i <= 200000; ++i) input += std::to_string(i) + "\r\n";
  // So also when the parent started it with SIGPIPE blocked.
  for (const bool blocked : {false, true}) {
    const TRun head =
        Run({"--decode", "L"},
            {.out = EStdout::PipeReadOneLine, .input = &input, .sigpipe_blocked = blocked});
    EXPECT_EQ(head.signal, SIGPIPE) << "SIGPIPE blocked: " << blocked << ", status " << head.status;
    EXPECT_EQ(head.err, "");
    EXPECT_EQ(head.out.substr(0, 12), "1 2 3 4 5 6\n");
  }
}

// A closed standard input is an error when the filter reads it, as a
// closed standard output is; tickets given as arguments need no input.
TEST_F(CliTest, DecodeFromAClosedStandardInput) {
  const TRun filter = Run({"--decode", "L"}, {.out = EStdout::Pipe, .stdin_closed = true});
  EXPECT_EQ(filter.status, 1);
  EXPECT_EQ(filter.out, "");
  EXPECT_EQ(filter.err, "ticketgen: read error: standard input is closed\n");
  const TRun arguments = Run({"--decode", "L", "5"}, {.out = EStdout::Pipe, .stdin_closed = true});
  EXPECT_EQ(arguments.status, 0) << arguments.err;
  EXPECT_EQ(arguments.out, "1 2 3 4 5 10\n");
}

TEST_F(CliTest, HelpAndVersion) {
  for (const std::string option : {"--help", "-h"}) {
    const TRun help = Run({option}, {.out = EStdout::Pipe});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.substr(0, kUsage.size()), kUsage);
    for (const char* mentioned :
         {"13983816", "850668", "--decode", "--distinct", "Exit status", "man ticketgen"}) {
      EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
    }
  }
  const TRun version = Run({"--version"}, {.out = EStdout::Pipe});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ticketgen " TICKETGEN_VERSION
                         "\nCopyright (c) 2026 The ticketgen authors, under the MIT License.\n");

  const TRun full = Run({"--help"}, {.out = EStdout::DevFull});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "ticketgen: write error: No space left on device\n");
}

// Options come before the mode; after it, or after "--", an argument that
// begins with '-' is an ordinary argument of the main form.
TEST_F(CliTest, OptionsEndAtTheMode) {
  struct Case {
    std::vector<std::string> arguments;
    std::string file;  // relative to the test's folder, where the tool runs
    std::size_t tickets;
  };
  const Case cases[] = {
      {{"L", "5", "--help"}, "--help", 5},
      {{"L", "-$FFFFFFFF", "-x"}, "-x", 1},
      {{"--", "L", "2", "t.txt"}, "t.txt", 2},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Counter(1, static_cast<long>(c.tickets)));
    EXPECT_EQ(TicketLines(ReadFile(Path(c.file)), 13983816).size(), c.tickets);
  }
  for (const std::vector<std::string>& refused : std::vector<std::vector<std::string>>{
           {"-x"}, {"--frobnicate", "L", "5", "f"}, {"--help", "L"}}) {
    const TRun run = Run(refused);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(run.err.size() - kUsage.size()), kUsage);
  }
}

// Every form of the usage, with one-letter options grouped and values
// attached, does what the same options spelled out one by one do.
TEST_F(CliTest, GroupedOptionsMeanWhatTheyDoSpelledOut) {
  struct Case {
    std::vector<std::string> grouped;
    std::vector<std::string> spelled_out;
  };
  const Case cases[] = {
      {{"-uq", "--draws", "--lf", "--random-source=/dev/zero", "L", "3", "-"},
       {"--distinct", "--quiet", "--draws", "--lf", "--random-source", "/dev/zero", "L", "3", "-"}},
      {{"--random-source=/dev/zero", "-qu", "-g", "5/50+2/12", "4", "-"},
       {"--random-source=/dev/zero", "--quiet", "--distinct", "--game=5/50+2/12", "4", "-"}},
      {{"--random-source=/dev/zero", "-uqg6/59", "--lf", "3", "-"},
       {"--random-source=/dev/zero", "-u", "-q", "--game", "6/59", "--lf", "3", "-"}},
      {{"-dg", "5/50+2/12", "66", "67"}, {"--decode", "--game=5/50+2/12", "66", "67"}},
      {{"-dg6/49", "1", "13983816"}, {"--decode", "L", "1", "13983816"}},
      {{"-h"}, {"--help"}},
  };
  for (const Case& c : cases) {
    const TRun grouped = Run(c.grouped, {.out = EStdout::Pipe});
    const TRun spelled_out = Run(c.spelled_out, {.out = EStdout::Pipe});
    EXPECT_EQ(grouped.status, 0) << c.grouped[0] << ": " << grouped.err;
    EXPECT_EQ(spelled_out.status, 0) << c.spelled_out[0] << ": " << spelled_out.err;
    EXPECT_NE(grouped.out, "");
    EXPECT_EQ(grouped.out, spelled_out.out) << c.grouped[0];
  }
  // A refusal names the letter it does not know; after a game, as after the
  // mode, '-' and a digit is the count.
  const std::string file = Path("keep.txt");
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"-uxq", "L", "3", file}, "ticketgen: unknown option 'x' in '-uxq'\n"},
      {{"-g6/49", "-5", file}, "ticketgen: invalid count '-5' (a whole number"},
      {{"-qg", "5/50+2/12", "3", file, "--draws"},
       "ticketgen: expected 2 arguments after a game (count, file), got 3; options go before "
       "the mode: ticketgen --draws -g 5/50+2/12 3 "},
  };
  for (const auto& [arguments, diagnostic] : refused) {
    WriteFile(file, "precious\r\n");
    const TRun run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, diagnostic.size()), diagnostic);
    EXPECT_EQ(ReadFile(file), "precious\r\n");
  }
}

// The tool's own CR LF lines, split into arguments at their LF as xargs
// splits them, decode as they do on standard input.
TEST_F(CliTest, DecodeTakesTheToolsOwnLinesAsArguments) {
  const TRun tickets = Run({"-q", "L", "5", "-"}, {.out = EStdout::Pipe});
  ASSERT_EQ(tickets.status, 0) << tickets.err;
  std::vector<std::string> arguments{"-d", "L"};
  for (std::size_t at = 0; at < tickets.out.size();) {
    const std::size_t end = tickets.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    arguments.push_back(tickets.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(arguments.size(), 7u);
  EXPECT_EQ(arguments[2].back(), '\r');
  const TRun decoded = Run(arguments, {.out = EStdout::Pipe});
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  const TRun filtered = Run({"-d", "L"}, {.out = EStdout::Pipe, .input = &tickets.out});
  EXPECT_EQ(decoded.out, filtered.out);
  EXPECT_EQ(std::count(decoded.out.begin(), decoded.out.end(), '\n'), 5);
}

// A carriage return or an escape sequence in an argument shows as an
// escape in the diagnostic, so it cannot rewrite the line on a terminal.
TEST_F(CliTest, DiagnosticsShowControlCharactersAsEscapes) {
  const TRun count = Run({"M", "3\r", "f.txt"});
  EXPECT_EQ(count.status, 2);
  EXPECT_EQ(count.err.substr(0, count.err.find('\n')),
            "ticketgen: invalid count '3\\r' (a whole number from 1 to 2147483647, decimal or $/0x "
            "hexadecimal)");
  const TRun file = Run({"L", "3", "missing/\x1b[2J\r.txt"});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err,
            "ticketgen: cannot create 'missing/\\x1b[2J\\r.txt': No such file or directory\n");
}

TEST_F(CliTest, DistinctWritesEveryTicketOfTheRangeOnce) {
  const TRun run = Run({"--distinct", "M", "850668", "t.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto tickets = TicketLines(ReadFile(Path("t.txt")), 850668);
  ASSERT_EQ(tickets.size(), 850668u);
  std::vector<bool> seen(850669);
  for (const long ticket : tickets) {
    EXPECT_FALSE(seen[static_cast<std::size_t>(ticket)]) << ticket << " twice";
    seen[static_cast<std::size_t>(ticket)] = true;
  }
  EXPECT_EQ(run.out.substr(run.out.size() - 7), "850668\r");

  WriteFile(Path("keep.txt"), "precious\r\n");
  const TRun refused = Run({"-u", "M", "850669", "keep.txt"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "ticketgen: count 850669 is above the 850668 tickets of M, and '-u' "
            "writes each at most once\n" +
                kUsage);
  EXPECT_EQ(ReadFile(Path("keep.txt")), "precious\r\n");

  // The refusal names the option as the user spelt it last.
  for (const auto& [first, last] : {std::pair{"-u", "--distinct"}, std::pair{"--distinct", "-u"}}) {
    const TRun twice = Run({first, last, "M", "850669", "keep.txt"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err.substr(0, twice.err.find('\n')),
              std::string("ticketgen: count 850669 is above the 850668 tickets of M, and '") +
                  last + "' writes each at most once");
  }
}

}  // namespace
}  // namespace ticketgen::cli_test

namespace ticketgen::cli_test {
namespace {

// Under a low `ulimit -v` every form either does its whole work or ends
// with "ticketgen: not enough memory" (--distinct with its own diagnostic),
// status 1, nothing on standard output and the file untouched; no form
// dies of an uncaught exception. The limits are the tool's own: from the
// lowest at which the program starts at all (found first, by bisection) up
// in steps of 16 KiB to the lowest at which every form succeeds.
TEST_F(CliTest, LackOfMemoryEndsEveryFormWithADiagnostic) {
  if (const char* const why = WhyNoAddressSpaceLimit()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> input;
    int status;
    std::string out;           // the start of standard output
    std::string err;           // standard error
    long tickets;              // written to keep.txt
    std::string own_shortage;  // a diagnostic of its own for lack of memory
  };
  const std::string file = Path("keep.txt");
  const Case cases[] = {
      {"decode filter", {"-d", "L"}, "5\n", 0, "1 2 3 4 5 10\n", "", 0, ""},
      {"decode arguments", {"-d", "L", "5"}, std::nullopt, 0, "1 2 3 4 5 10\n", "", 0, ""},
      {"help", {"--help"}, std::nullopt, 0, kUsage, "", 0, ""},
      {"version", {"--version"}, std::nullopt, 0, "ticketgen ", "", 0, ""},
      {"a refusal",
       {"-x"},
       std::nullopt,
       2,
       "",
       "ticketgen: unknown option '-x'\n" + kUsage,
       0,
       ""},
      {"draw", {"L", "3", file}, std::nullopt, 0, "", "", 3, ""},
      {"distinct",
       {"-u", "M", "3", file},
       std::nullopt,
       0,
       "",
       "",
       3,
       "ticketgen: not enough memory to keep the tickets written; nothing written\n"},
      {"encode filter", {"--encode", "L"}, "10,5,4,3,2,1\n", 0, "5\n", "", 0, ""},
      {"check filter", {"--check", "1 2 3 4 5 6", "L"}, "5\n", 0, "1 2 3 4 5 10: 5\n", "", 0, ""},
  };
  const auto starts = [&](rlim_t limit) {
    return Run({"--version"}, {.out = EStdout::Pipe, .address_space = limit}).status != 127;
  };
  // Too little to load the C++ library; far below it the loader can die of a
  // signal before it says so.
  rlim_t low = rlim_t{3} << 20;
  rlim_t high = rlim_t{64} << 20;
  ASSERT_FALSE(starts(low));
  ASSERT_TRUE(starts(high));
  while (high - low > 4096) {
    const rlim_t middle = low + (high - low) / 2;
    (starts(middle) ? high : low) = middle;
  }
  std::vector<int> short_of_memory(std::size(cases));
  rlim_t limit = high;
  for (bool all_done = false; !all_done; limit += 16 << 10) {
    ASSERT_LT(limit, high + (rlim_t{32} << 20)) << "still failing 32 MiB above the start";
    all_done = true;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      WriteFile(file, "precious\r\n");
      const TRun run = Run(
          c.arguments,
          {.out = EStdout::Pipe, .input = c.input ? &*c.input : nullptr, .address_space = limit});
      const std::string where = std::string(c.what) + " under " + std::to_string(limit >> 10) +
                                " KiB (the program starts at " + std::to_string(high >> 10) +
                                " KiB)";
      const bool short_run =
          run.status == 1 && (run.err == "ticketgen: not enough memory\n" ||
                              (!c.own_shortage.empty() && run.err == c.own_shortage));
      if (short_run) {
        ++short_of_memory[i];
        all_done = false;
        EXPECT_EQ(run.out, "") << where;
        EXPECT_EQ(ReadFile(file), "precious\r\n") << where;
        continue;
      }
      EXPECT_EQ(run.status, c.status) << where << ": " << run.err;
      EXPECT_EQ(run.err, c.err) << where;
      EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << where;
      if (c.tickets > 0) {
        EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), static_cast<std::size_t>(c.tickets))
            << where;
      }
      if (run.status != c.status) all_done = false;
    }
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_GT(short_of_memory[i], 0) << cases[i].what << " never ran short of memory";
  }
  // Where every form has just enough, the 1.7 MiB that --distinct keeps for
  // a large share of the tickets of L (a bitmap of the range) are missing:
  // refused with its own diagnostic.
  WriteFile(file, "precious\r\n");
  const TRun distinct =
      Run({"-u", "L", "5000000", file}, {.out = EStdout::Pipe, .address_space = limit});
  EXPECT_EQ(distinct.status, 1);
  EXPECT_EQ(distinct.err, cases[6].own_shortage);
  EXPECT_EQ(ReadFile(file), "precious\r\n");
}

// A failed write ends a run at once, whatever its count: on the output
// file (a device, so the first line's write fails) and on a pipe whose
// reader stops after one line. A run that drew on after the failure would
// take minutes of CPU time, and the limit of 20 s ends it by SIGXCPU.
TEST_F(CliTest, AFailedWriteEndsAHugeRunAtOnce) {
  struct Case {
    std::vector<std::string> arguments;
    EStdout out;
  };
  const Case cases[] = {
      {{"M", "2147483647", "/dev/full"}, EStdout::File},
      {{"L", "2147483647", "/dev/full"}, EStdout::File},
      {{"--distinct", "L", "13983816", "/dev/full"}, EStdout::File},
      {{"--distinct", "M", "850668", "/dev/full"}, EStdout::File},
      {{"M", "2147483647", "/dev/stdout"}, EStdout::PipeReadOneLine},
      {{"--distinct", "L", "13983816", "/dev/stdout"}, EStdout::PipeReadOneLine},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments, {.out = c.out, .cpu_seconds = 20});
    const std::string what = c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2];
    ASSERT_NE(run.status, 124) << "cannot set the CPU time limit";
    EXPECT_NE(run.signal, SIGXCPU) << what << " drew on after the failure";
    if (c.out == EStdout::File) {
      EXPECT_EQ(run.status, 1) << what;
      EXPECT_EQ(run.err,
                "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 28.\r\n\r\n")
          << what;
    } else {
      // The reader's leaving is reported, or ends the tool as it ends
      // the standard tools.
      EXPECT_TRUE(run.status == 1 || run.signal == SIGPIPE) << what << ": " << run.status;
    }
  }
}

// Starts the tool with standard input `in` and standard output `out`;
// standard error goes to `err`, the three closed here after the start.
pid_t StartTool(const std::vector<std::string>& arguments, int in, int out, int err) {
  const std::vector<std::string> command = ToolCommand(TICKETGEN_BINARY, arguments);
  std::vector<char*> argv = Argv(command);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in);
  close(out);
  close(err);
  return pid;
}

// Reads `fd` until `text` holds `until` (to its end when `until` is empty);
// false when nothing came for 20 s (the tool is stuck).
bool ReadUntil(int fd, std::string& text, std::string_view until = {}) {
  std::array<char, 4096> chunk{};
  while (until.empty() || text.find(until) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, 20000);
    if (polled == 0) return false;
    if (polled < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got <= 0) return true;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return true;
}

// The exit status of `pid`, after it has closed its outputs; a stuck
// process is killed.
int EndOf(pid_t pid, bool stuck) {
  if (stuck) kill(pid, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Typed at a terminal: "5", Ctrl-D (the line, without a line end, is
// read), Ctrl-D again (the end of the input). The filter decodes the line
// and ends; it does not wait for a third end-of-file.
TEST_F(CliTest, DecodeFromATerminalEndsAtItsEndOfFile) {
  const int terminal = OpenTerminal();
  const int input = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err.data(), O_CLOEXEC), 0);
  const pid_t pid = StartTool({"--decode", "L"}, input, out[1], err[1]);
  close(err[0]);
  ASSERT_EQ(write(terminal, "5\x04\x04", 3), 3);
  std::string decoded;
  const bool ended = ReadUntil(out[0], decoded, "\n") && ReadUntil(out[0], decoded);
  EXPECT_TRUE(ended) << "still waiting for input after two end-of-file";
  EXPECT_EQ(EndOf(pid, !ended), 0);
  EXPECT_EQ(decoded, "1 2 3 4 5 10\n");
  close(out[0]);
  close(terminal);
}

// The state of a process, from /proc/<pid>/stat: 'S' while it sleeps in a
// wait, 'R' while it runs or waits for a processor.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto end_of_name = text.rfind(')');
  return end_of_name == std::string::npos || end_of_name + 2 >= text.size() ? '?'
                                                                            : text[end_of_name + 2];
}

// Standard input a pipe left non-blocking by the parent that feeds it, a
// line at a time: each line's draw comes out while the writer is still
// there, and the tool sleeps while it waits for the next line. (A tool
// that polls in a loop is runnable all the time, however busy the machine
// and however little of a processor it gets.)
TEST_F(CliTest, DecodeFromASlowNonBlockingPipe) {
  using namespace std::chrono_literals;
  std::array<int, 2> in{};
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  ASSERT_EQ(pipe2(in.data(), O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err.data(), O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
  const pid_t pid = StartTool({"--decode", "L"}, in[0], out[1], err[1]);
  close(err[0]);
  ASSERT_EQ(write(in[1], "5\n", 2), 2);
  std::string decoded;
  bool arrived = ReadUntil(out[0], decoded, "\n");
  EXPECT_TRUE(arrived) << "the line's draw waits for the input to end";
  if (arrived) {
    std::this_thread::sleep_for(50ms);
    int running = 0;
    for (int sample = 0; sample < 20; ++sample) {
      running += ProcessState(pid) == 'R' ? 1 : 0;
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_LE(running, 2) << "runnable in " << running << " of 20 looks while waiting for input";
    ASSERT_EQ(write(in[1], "6\n", 2), 2);
    arrived = ReadUntil(out[0], decoded, "11\n");
  }
  close(in[1]);
  const bool ended = arrived && ReadUntil(out[0], decoded);
  EXPECT_EQ(EndOf(pid, !ended), 0);
  EXPECT_EQ(decoded, "1 2 3 4 5 10\n1 2 3 4 5 11\n");
  close(out[0]);
}

// On a terminal each decoded line goes out in a write of its own, as soon
// as it is decoded: writes of more than one line fail here.
TEST_F(CliTest, DecodeToATerminalWritesEachLineAtOnce) {
  if (kEmulated) GTEST_SKIP() << kNoSeccompUnderEmulation;
  const std::string input = "1\n2\n3\n";
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--decode", "L", "1", "2", "3"}, {"--decode", "L"}}) {
    const TRun run =
        Run(arguments, {.out = EStdout::Terminal, .input = &input, .stdout_write_limit = 19});
    ASSERT_NE(run.status, 125) << "seccomp is not available here";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 2 3 4 5 6\n1 2 3 4 5 7\n1 2 3 4 5 8\n");
  }
}

// The program's own file name, in the fatal report, is escaped like any
// text shown: an escape sequence in it cannot rewrite the terminal.
TEST_F(CliTest, FatalReportEscapesTheModuleName) {
  const std::string copy = Path("ticket\x1b[2Jgen\\x");
  std::filesystem::copy_file(TICKETGEN_BINARY, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  const TRun run = Run({"L", "3", "/dev/full"}, {.binary = copy});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Exception EInOutError in module ticket\\x1b[2Jgen\\\\x at 00000001.\r\n"
            "I/O error 28.\r\n\r\n");
}

// An argument of any length gives a diagnostic of one short line: its first
// 64 bytes, escaped, then "...".
TEST_F(CliTest, LongArgumentsAreShownShortened) {
  // The longest argument Linux passes on.
  const std::string escapes(131071, '\x1b');
  std::string shown;
  for (int i = 0; i < 64; ++i) shown += "\\x1b";
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  const Case cases[] = {
      {{"-" + escapes.substr(1)},
       "ticketgen: unknown option '-" + shown.substr(0, 63 * 4) + "'...\n"},
      {{"L", escapes, "f"},
       "ticketgen: invalid count '" + shown +
           "'... (a whole number from 1 to 2147483647, decimal or $/0x hexadecimal)\n"},
      {{"-d", "L", escapes},
       "ticketgen: invalid ticket '" + shown + "'... for L (a whole number from 1 to 13983816)\n"},
      {{"L", "3", escapes}, "ticketgen: cannot create '" + shown + "'...: File name too long\n"},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.diagnostic);
  }
}

}  // namespace
}  // namespace ticketgen::cli_test

namespace ticketgen::cli_test {
namespace {

// The lines of a file, each ended by CR LF; a last line without one fails.
std::vector<std::string> CrLfLines(const std::string& content) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < content.size();) {
    const std::size_t end = content.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "unterminated last line";
    if (end == std::string::npos) break;
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The ticket of a game's draw line, "c1 ... ck + d1 ... dj": each pool's
// ticket by TicketOfDrawLine, joined in mixed radix; 0 when a part is no
// draw of its pool.
std::uint64_t TicketOfGameDrawLine(const std::string& line,
                                   const std::vector<std::pair<long, long>>& pools) {
  std::uint64_t ticket = 0;
  std::size_t at = 0;
  for (std::size_t p = 0; p < pools.size(); ++p) {
    const std::size_t end = p + 1 == pools.size() ? line.size() : line.find(" + ", at);
    if (end == std::string::npos) return 0;
    const long within =
        TicketOfDrawLine(line.substr(at, end - at), pools[p].first, pools[p].second);
    if (within == 0) return 0;
    ticket = ticket * static_cast<std::uint64_t>(
                          testing::PlainBinomial(pools[p].second, pools[p].first)) +
             static_cast<std::uint64_t>(within - 1);
    at = end + 3;
  }
  return ticket + 1;
}

// Games, their numbers and their draws: every line a ticket of the game in
// decimal, or its draw, ended by CR LF, and the counter as for a mode.
TEST_F(CliTest, GamesWriteTheirTicketsOrTheirDraws) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::pair<long, long>> pools;  // K, N; for the draws
    std::uint64_t range;
    bool draws;
  };
  const std::string file = Path("t.txt");
  const Case cases[] = {
      {{"-g", "5/50+2/12", "1000", file}, {}, 139838160, false},
      {{"--game=20/80", "300", file}, {}, 3535316142212174320u, false},
      {{"--game", "1/1", "3", file}, {}, 1, false},
      // Tickets of up to 14 digits, of 15, and more than half of 2^64.
      {{"-g", "22/50", "1000", file}, {}, 88749815264600u, false},
      {{"-g", "23/50", "1000", file}, {}, 108043253365600u, false},
      {{"-g", "30/67", "300", file}, {}, 9989690752182277136u, false},
      {{"--draws", "-g", "5/50+2/12", "1000", file}, {{5, 50}, {2, 12}}, 139838160, true},
      {{"--draws", "-g", "3/10+1/4+2/5", "1000", file}, {{3, 10}, {1, 4}, {2, 5}}, 4800, true},
      // The shapes of L and M followed by another pool.
      {{"--draws", "-g", "6/49+1/2", "1000", file}, {{6, 49}, {1, 2}}, 27967632, true},
      {{"--draws", "-g", "5/42+2/10", "1000", file}, {{5, 42}, {2, 10}}, 38280060, true},
      {{"--draws", "L", "1000", file}, {{6, 49}}, 13983816, true},
      {{"--draws", "m", "1000", file}, {{5, 42}}, 850668, true},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments);
    const std::string what = c.arguments[c.arguments.size() - 3];
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    const auto lines = CrLfLines(ReadFile(file));
    const long count = std::stol(c.arguments[c.arguments.size() - 2]);
    EXPECT_EQ(run.out, Counter(1, count)) << what;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count)) << what;
    for (const std::string& line : lines) {
      const std::uint64_t ticket =
          c.draws ? TicketOfGameDrawLine(line, c.pools)
                  : (line.find_first_not_of("0123456789") == std::string::npos && line[0] != '0' &&
                             line.size() <= 20
                         ? std::stoull(line)
                         : 0);
      ASSERT_TRUE(ticket >= 1 && ticket <= c.range) << what << ": '" << line << "'";
    }
  }
}

// A game's own tickets, piped in, come out as the draws they stand for.
TEST_F(CliTest, DecodeAGamesOwnTickets) {
  const TRun tickets = Run({"-g", "5/50+2/12", "1000", "/dev/stdout"}, {.out = EStdout::Pipe});
  ASSERT_EQ(tickets.status, 0) << tickets.err;
  const TRun run = Run({"-d", "-g", "5/50+2/12"}, {.out = EStdout::Pipe, .input = &tickets.out});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream drawn(run.out);
  std::vector<std::uint64_t> decoded;
  for (std::string line; std::getline(drawn, line);) {
    decoded.push_back(TicketOfGameDrawLine(line, {{5, 50}, {2, 12}}));
  }
  std::vector<std::uint64_t> written;
  for (const std::string& line : CrLfLines(tickets.out)) written.push_back(std::stoull(line));
  EXPECT_EQ(decoded, written);

  const TRun args = Run({"--decode", "--game", "5/50+2/12", "1", "66", "67", "139838160"},
                        {.out = EStdout::Pipe});
  EXPECT_EQ(args.status, 0) << args.err;
  EXPECT_EQ(args.out,
            "1 2 3 4 5 + 1 2\n1 2 3 4 5 + 11 12\n1 2 3 4 6 + 1 2\n46 47 48 49 50 + 11 12\n");
  const std::string bad = "18446744073709551615\n";
  const TRun line = Run({"-d", "-g", "20/80+2/3"}, {.out = EStdout::Pipe, .input = &bad});
  EXPECT_EQ(line.status, 1);
  EXPECT_EQ(line.err,
            "ticketgen: standard input, line 1: invalid ticket '18446744073709551615' for "
            "20/80+2/3 (a whole number from 1 to 10605948426636522960)\n");
}

// Games whose first pool has the size of a built-in lottery's pool, 42 or
// 49, with another count drawn, or a count of one with another size, are
// numbered as every other game: their first tickets, their last and random
// ones (from a fixed seed) decode to the draws the plain numbering gives,
// and those draws encode to the same tickets.
TEST_F(CliTest, GamesOfTheLotteriesPoolSizesAreNumberedAsAnyGame) {
  struct Case {
    std::string game;
    std::vector<std::pair<long, long>> pools;  // K, N
  };
  const Case cases[] = {
      {"6/42", {{6, 42}}},
      {"1/42", {{1, 42}}},
      {"5/49", {{5, 49}}},
      {"6/48", {{6, 48}}},
      {"5/49+2/10", {{5, 49}, {2, 10}}},
  };
  std::string seed(2068, '\0');
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>(i * 131 + 7);
  WriteFile(Path("seed"), seed);
  for (const Case& c : cases) {
    std::uint64_t last = 1;
    for (const auto& [k, n] : c.pools)
      last *= static_cast<std::uint64_t>(testing::PlainBinomial(n, k));
    const TRun drawn =
        Run({"--random-source=seed", "-g", c.game, "40", "-"}, {.out = EStdout::Pipe});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<std::uint64_t> tickets{1, 2, last - 1, last};
    for (const std::string& line : CrLfLines(drawn.out)) tickets.push_back(std::stoull(line));
    std::string input;
    for (const std::uint64_t ticket : tickets) input += std::to_string(ticket) + "\n";
    const TRun decoded = Run({"-d", "-g", c.game}, {.out = EStdout::Pipe, .input = &input});
    ASSERT_EQ(decoded.status, 0) << c.game << ": " << decoded.err;
    std::istringstream lines(decoded.out);
    std::vector<std::uint64_t> numbered;
    for (std::string line; std::getline(lines, line);) {
      numbered.push_back(TicketOfGameDrawLine(line, c.pools));
    }
    EXPECT_EQ(numbered, tickets) << c.game;
    const TRun encoded =
        Run({"--encode", "-g", c.game}, {.out = EStdout::Pipe, .input = &decoded.out});
    EXPECT_EQ(encoded.status, 0) << c.game << ": " << encoded.err;
    EXPECT_EQ(encoded.out, input) << c.game;
  }
}

// --distinct for a game far larger than the run keeps a hash table of the
// run's tickets, not a bitmap of the game's.
TEST_F(CliTest, DistinctTicketsOfALargeGame) {
  const TRun run = Run({"-u", "--draws", "-g", "20/80", "2000", Path("t.txt")});
  EXPECT_EQ(run.status, 0) << run.err;
  auto lines = CrLfLines(ReadFile(Path("t.txt")));
  EXPECT_EQ(lines.size(), 2000u);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
}

// The largest run of a large game with --distinct needs a hash table of
// 2^32 slots, 32 GiB: more than a 32-bit address space can even name, and
// more than the 1 GiB the run gets here on a 64-bit machine. Either way it
// is refused before the file is touched.
TEST_F(CliTest, DistinctRunTooLargeForTheAddressSpaceIsRefused) {
  constexpr bool kWide = sizeof(void*) > 4;
#ifdef TICKETGEN_SANITIZED
  if (kWide) GTEST_SKIP() << "a sanitizer's run-time needs far more address space than 1 GiB";
#endif
  if (kEmulated && kWide) {
    GTEST_SKIP() << "under user-mode emulation the address-space limit applies to the emulator";
  }
  const std::string file = Path("keep.txt");
  WriteFile(file, "precious\r\n");
  std::optional<rlim_t> limit;
  if (kWide) limit = rlim_t{1} << 30;
  const TRun run = Run({"-u", "-g", "20/80", "2147483647", file},
                       {.out = EStdout::Pipe, .address_space = limit});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ticketgen: not enough memory to keep the tickets written; nothing written\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(file), "precious\r\n");
}

TEST_F(CliTest, RefusedGamesLeaveTheFileAlone) {
  const std::string file = Path("keep.txt");
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  const std::string shape = "a game is one or more pools K/N joined by '+'";
  const Case cases[] = {
      {{"-g", "6/49+", "3", file}, "ticketgen: invalid game '6/49+': " + shape},
      {{"-g", "0/49", "3", file}, "ticketgen: invalid game '0/49': a pool K/N needs 1 <= K <= N"},
      {{"--game=1/1000", "3", file}, "ticketgen: invalid game '1/1000': a pool K/N needs"},
      {{"-g", "40/80", "3", file}, "ticketgen: invalid game '40/80': a game has at most"},
      {{"-g", " 6/49", "3", file}, "ticketgen: invalid game ' 6/49': " + shape},
      {{"-g", "6/49", "L", "3", file}, "ticketgen: a game replaces the mode"},
      {{"-g", "6/49", "3", file, "x"}, "ticketgen: expected 2 arguments after a game"},
      {{"-u", "-g", "2/5+1/3", "31", file}, "ticketgen: count 31 is above the 30 tickets of"},
      {{"-g"}, "ticketgen: option '-g' needs a game"},
  };
  for (const Case& c : cases) {
    WriteFile(file, "precious\r\n");
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2) << c.diagnostic;
    EXPECT_EQ(run.err.substr(0, c.diagnostic.size()), c.diagnostic);
    EXPECT_EQ(run.err.substr(run.err.size() - kUsage.size()), kUsage);
    EXPECT_EQ(ReadFile(file), "precious\r\n");
  }
}

// Every ticket of a small game, counted over a large run of the built tool:
// chi-square on the 30 tickets of 2/5+1/3, from a fixed seed given by
// --random-source, so the test cannot flake. The bound is the upper-tail
// 1e-6 quantile of chi-square with 29 degrees of freedom (Wilson-Hilferty,
// 81.0): a correct tool fails it for one seed in a million. This seed gives
// 28.3.
TEST_F(CliTest, ASmallGamesTicketsAreUniform) {
  constexpr long kTickets = 300000;
  std::string seed(2068, '\0');
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<char>(i * 167 + 41);
  WriteFile(Path("seed"), seed);
  const TRun run =
      Run({"--random-source=seed", "-g", "2/5+1/3", std::to_string(kTickets), Path("t.txt")},
          {.out = EStdout::DevNull});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<double> observed(30);
  const auto lines = CrLfLines(ReadFile(Path("t.txt")));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTickets));
  for (const std::string& line : lines) {
    const long ticket = std::stol(line);
    ASSERT_TRUE(ticket >= 1 && ticket <= 30) << line;
    observed[static_cast<std::size_t>(ticket - 1)]++;
  }
  const double expected = kTickets / 30.0;
  double chi_square = 0;
  std::string histogram;
  for (const double o : observed) {
    chi_square += (o - expected) * (o - expected) / expected;
    histogram += std::to_string(static_cast<long>(o)) + " ";
  }
  const double df = 29;
  const double z = 4.7534;  // standard normal upper 1e-6 point
  const double bound = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
  EXPECT_LT(chi_square, bound) << "histogram: " << histogram;
}

}  // namespace
}  // namespace ticketgen::cli_test
