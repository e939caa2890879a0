// Process-level tests: the built tool run as a user would run it, with its
// standard output on a file, a closed descriptor, /dev/full or a pipe.
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class EStdout { File, Closed, DevFull, DevNull, PipeWithoutReader };

struct TRun {
  int status = -1;
  std::string out;  // standard output, when it went to a file
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Makes getrandom fail with ENOSYS, as a sandbox without it would.
void DenyGetrandom() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(125);
  }
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ticketgen-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  TRun Run(const std::vector<std::string>& arguments, EStdout out = EStdout::File,
           bool deny_getrandom = false, bool as_nobody = false) {
    const std::string out_path = Path("stdout");
    const std::string err_path = Path("stderr");
    int pipe_fds[2] = {-1, -1};
    if (out == EStdout::PipeWithoutReader) {
      EXPECT_EQ(pipe(pipe_fds), 0);
      close(pipe_fds[0]);  // the reader is gone before the tool starts
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TICKETGEN_BINARY));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
      const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err_fd, 2);
      switch (out) {
        case EStdout::File:
          dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
          break;
        case EStdout::Closed:
          close(1);
          break;
        case EStdout::DevFull:
          dup2(open("/dev/full", O_WRONLY), 1);
          break;
        case EStdout::DevNull:
          dup2(open("/dev/null", O_WRONLY), 1);
          break;
        case EStdout::PipeWithoutReader:
          dup2(pipe_fds[1], 1);
          break;
      }
      if (deny_getrandom) DenyGetrandom();
      // Root may write anywhere, so permission tests drop to nobody.
      if (as_nobody && geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(126);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    int wait_status = 0;
    EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
    TRun run;
    EXPECT_TRUE(WIFEXITED(wait_status)) << "killed by signal " << WTERMSIG(wait_status);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.out = out == EStdout::File ? ReadFile(out_path) : "";
    run.err = ReadFile(err_path);
    return run;
  }

  std::string dir_;
};

// The file's lines, each checked to be a ticket number of 1..range ended by CR LF.
std::vector<long> TicketLines(const std::string& content, long range) {
  std::vector<long> tickets;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "unterminated last line";
    if (end == std::string::npos) break;
    const std::string digits = content.substr(at, end - at);
    EXPECT_FALSE(digits.empty() || digits[0] == '0' ||
                 digits.find_first_not_of("0123456789") != std::string::npos)
        << "bad line '" << digits << "'";
    const long value = std::stol(digits);
    EXPECT_TRUE(value >= 1 && value <= range) << value;
    tickets.push_back(value);
    at = end + 2;
  }
  return tickets;
}

std::string Counter(long from, long to) {
  std::string text;
  for (long i = from; i <= to; ++i) text += std::to_string(i) + "\r";
  return text;
}

const std::string kUsage = "usage: ticketgen L|M COUNT FILE\n";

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
      {{"\xE4", "3", file}, "ticketgen: invalid mode '\xE4'"},
  };
  for (const Case& c : cases) {
    WriteFile(file, "precious\r\n");
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.diagnostic.size()), c.diagnostic);
    EXPECT_EQ(run.err.substr(run.err.size() - kUsage.size()), kUsage);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2);
    EXPECT_EQ(ReadFile(file), "precious\r\n");
  }
}

TEST_F(CliTest, FailingRandomSourceTouchesNothing) {
  const std::string existing = Path("keep.txt");
  WriteFile(existing, "precious\r\n");
  for (const std::string& file : {existing, Path("new.txt")}) {
    const TRun run = Run({"L", "3", file}, EStdout::File, /*deny_getrandom=*/true);
    ASSERT_NE(run.status, 125) << "seccomp is not available here";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ticketgen: the system's cryptographic random source failed; nothing written\n");
  }
  EXPECT_EQ(ReadFile(existing), "precious\r\n");
  EXPECT_FALSE(Exists(Path("new.txt")));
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
    const TRun run = Run({"L", "3", c.file}, EStdout::File, false, /*as_nobody=*/true);
    ASSERT_NE(run.status, 126) << "cannot drop to user nobody";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ticketgen: cannot create '" + c.file + "': " + c.reason + "\n");
  }
  EXPECT_FALSE(Exists(Path("locked/t.txt")));
  EXPECT_EQ(ReadFile(Path("locked/keep.txt")), "precious\r\n");
  ASSERT_EQ(chmod(Path("locked").c_str(), 0755), 0);  // so that TearDown can remove it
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
  // Whole 128-byte blocks only: complete lines, then the start of the line
  // that the last block cut, which may end between its CR and its LF.
  ASSERT_GT(content.size(), 0u);
  EXPECT_EQ(content.size() % 128, 0u);
  const std::size_t cut = content.rfind("\r\n") + 2;
  std::string tail = content.substr(cut);
  if (!tail.empty() && tail.back() == '\r') {
    tail.pop_back();
  }
  EXPECT_EQ(tail.find_first_not_of("0123456789"), std::string::npos) << "cut line: " << tail;
  const auto lines = TicketLines(content.substr(0, cut), 13983816);
  // The counter counts every ticket before the one whose line met the
  // failing write; those in the lost block are counted but not in the file.
  const auto counted = std::count(run.out.begin(), run.out.end(), '\r');
  EXPECT_TRUE(run.out == Counter(1, counted)) << "counter text is not 1..n";
  EXPECT_GE(counted, static_cast<long>(lines.size()));
  EXPECT_LE(counted, static_cast<long>(lines.size()) + 128 / 3);  // lines of 3 bytes at least
}

TEST_F(CliTest, CharacterDeviceOutputFile) {
  const TRun run = Run({"M", "5", "/dev/null"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Counter(1, 5));
}

// The fatal report for each place a write can fail.
TEST_F(CliTest, FatalReports) {
  struct Case {
    std::string name;
    std::string file;
    EStdout out;
    std::string report;
    std::size_t lines_kept;
  };
  const std::string file = Path("t.txt");
  const Case cases[] = {
      {"output file on /dev/full", "/dev/full", EStdout::File,
       "Exception EInOutError in module ticketgen at 00000001.\r\nI/O error 28.\r\n\r\n", 0},
      {"standard output on /dev/full", file, EStdout::DevFull,
       "Exception EInOutError in module ticketgen at 00000003.\r\nI/O error 28.\r\n\r\n", 1},
      {"standard output closed", file, EStdout::Closed,
       "Exception EInOutError in module ticketgen at 00000003.\r\nI/O error 105.\r\n\r\n", 1},
      {"standard output a pipe without reader", file, EStdout::PipeWithoutReader,
       "Exception EInOutError in module ticketgen at 00000003.\r\nI/O error 32.\r\n\r\n",
       // The counter's first 128-byte block "1\r2\r...": 9 one-digit values
       // take 18 bytes, 36 two-digit ones 108, and the block fills inside "46\r".
       46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Run({"L", "1000", c.file}, c.out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.report);
    if (c.file == file) {
      // Every ticket drawn before the failure is kept.
      EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), c.lines_kept);
    }
  }
}

TEST_F(CliTest, CounterIsWrittenAtOnceToACharacterDevice) {
  // Only the exit status can be seen on /dev/null; the write pattern is
  // covered by the channel's unit tests.
  const TRun run = Run({"L", "300", Path("t.txt")}, EStdout::DevNull);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TicketLines(ReadFile(Path("t.txt")), 13983816).size(), 300u);
}

}  // namespace
