// Process-level tests of ticketgen.exe on Windows (here: under Wine). The tool
// is started with CreateProcessA and an exact command-line string, so no shell
// can requote it, with standard output and error on files or pipes.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

// The built tool's path, in Windows form (Wine maps the root to Z:).
std::string ToolPath() {
  std::string path = TICKETGEN_BINARY;
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

enum class EStdout { File, NotOpen, PipeWithoutReader, Nul };

struct TRun {
  DWORD status = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

class WindowsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<char> temp(MAX_PATH + 1);
    GetTempPathA(MAX_PATH, temp.data());
    dir_ = std::string(temp.data()) + "ticketgen-cli-" + std::to_string(GetCurrentProcessId()) +
           "-" + std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    for (const auto& name : created_) DeleteFileA((dir_ + "\\" + name).c_str());
    DeleteFileA(Path("stdout").c_str());
    DeleteFileA(Path("stderr").c_str());
    DeleteFileA(Path("stdin").c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  // The path of a file in the test's folder, removed again after the test.
  std::string Path(const std::string& name) {
    created_.push_back(name);
    return dir_ + "\\" + name;
  }

  // Runs `"<tool>" + arguments`, the arguments exactly as given, with
  // standard input a file holding `input`, or none.
  TRun Run(const std::string& arguments, EStdout out = EStdout::File,
           const std::string* input = nullptr) {
    std::string command_line(1, '"');
    command_line.append(ToolPath()).append("\" ").append(arguments);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::string out_path = dir_ + "\\stdout";
    const std::string err_path = dir_ + "\\stderr";
    HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE stdout_handle = nullptr;
    HANDLE pipe_read = nullptr;
    if (out == EStdout::File) {
      stdout_handle = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else if (out == EStdout::Nul) {
      stdout_handle = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else if (out == EStdout::PipeWithoutReader) {
      EXPECT_TRUE(CreatePipe(&pipe_read, &stdout_handle, &inherit, 0));
      CloseHandle(pipe_read);  // the reader is gone before the tool starts
    }
    HANDLE stdin_handle = nullptr;
    if (input != nullptr) {
      const std::string in_path = dir_ + "\\stdin";
      std::ofstream(in_path, std::ios::binary) << *input;
      stdin_handle = CreateFileA(in_path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = stdin_handle;
    startup.hStdOutput = stdout_handle;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::vector<char> mutable_line(command_line.begin(), command_line.end());
    mutable_line.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, mutable_line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    EXPECT_TRUE(started) << "CreateProcessA failed: " << GetLastError();
    TRun run;
    if (started) {
      WaitForSingleObject(process.hProcess, 60000);
      GetExitCodeProcess(process.hProcess, &run.status);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    CloseHandle(err);
    if (stdout_handle != nullptr) CloseHandle(stdout_handle);
    if (stdin_handle != nullptr) CloseHandle(stdin_handle);
    run.out = out == EStdout::File ? ReadFile(out_path) : "";
    run.err = ReadFile(err_path);
    return run;
  }

  std::string dir_;
  std::vector<std::string> created_;
};

TEST_F(WindowsCliTest, ValidCommandLines) {
  struct Case {
    std::string arguments;  // {file} stands for the output file's quoted path
    std::size_t tickets;
    long range;
  };
  const Case cases[] = {
      {"L 3 {file}", 3, 13983816},
      {"L \"\" 3 {file}", 3, 13983816},              // empty quotes are no argument
      {"\"\"m\"\" $A   {file}", 10, 850668},         // pairs dropped at an argument's start
      {"Lotto \"+0x\"\"10\" {file}", 16, 13983816},  // quotes inside a word are dropped
  };
  for (const Case& c : cases) {
    const std::string file = Path("t.txt");
    std::string arguments = c.arguments;
    arguments.replace(arguments.find("{file}"), 6, "\"" + file + "\"");
    const TRun run = Run(arguments);
    EXPECT_EQ(run.status, 0u) << arguments << "\n" << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Counter(1, static_cast<long>(c.tickets))) << arguments;
    EXPECT_EQ(TicketLines(ReadFile(file), c.range).size(), c.tickets) << arguments;
  }
}

TEST_F(WindowsCliTest, FileNameWithABlankInsideQuotes) {
  const std::string file = Path("my tickets.txt");
  const std::string quoted_part = dir_ + "\\my\" \"tickets.txt";  // my" "tickets.txt
  const TRun run = Run("M 2 " + quoted_part);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(TicketLines(ReadFile(file), 850668).size(), 2u);
}

TEST_F(WindowsCliTest, RefusalsLeaveTheFileAlone) {
  const std::string file = Path("keep.txt");
  for (const std::string arguments : {"K 3 ", "L 0 ", "L 3 ", "L 3 a b "}) {
    std::ofstream(file, std::ios::binary) << "precious\r\n";
    const TRun run = Run(arguments + (arguments == "L 3 " ? "" : "\"" + file + "\""));
    EXPECT_EQ(run.status, 2u) << arguments;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("ticketgen: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(kUsage), std::string::npos);
    EXPECT_EQ(ReadFile(file), "precious\r\n");
  }
}

TEST_F(WindowsCliTest, NulIsACharacterDevice) {
  const TRun run = Run("M 5 NUL");
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, Counter(1, 5));
}

TEST_F(WindowsCliTest, NulAsTheFileAndStandardOutput) {
  const TRun run = Run("M 2000 NUL", EStdout::Nul);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(WindowsCliTest, FatalReports) {
  const std::string file = Path("t.txt");
  TRun run = Run("L 1000 \"" + file + "\"", EStdout::NotOpen);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err,
            "Exception EInOutError in module ticketgen.exe at 00000003.\r\nI/O error 105.\r\n\r\n");
  EXPECT_EQ(TicketLines(ReadFile(file), 13983816).size(), 1u);

  run = Run("L 1000 \"" + file + "\"", EStdout::PipeWithoutReader);
  EXPECT_EQ(run.status, 1u);
  // Windows reports a write to a pipe without reader as ERROR_NO_DATA (232);
  // Wine as ERROR_BROKEN_PIPE (109).
  EXPECT_TRUE(run.err ==
                  "Exception EInOutError in module ticketgen.exe at 00000003.\r\n"
                  "I/O error 232.\r\n\r\n" ||
              run.err ==
                  "Exception EInOutError in module ticketgen.exe at 00000003.\r\n"
                  "I/O error 109.\r\n\r\n")
      << run.err;
}

TEST_F(WindowsCliTest, UncreatableFile) {
  const TRun run = Run("L 3 \"" + dir_ + "\\missing\\t.txt\"");
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("ticketgen: cannot create '" + dir_ + "\\missing\\t.txt': ", 0), 0u)
      << run.err;
}

// The decode form prints text lines, which on Windows end in CR LF.
TEST_F(WindowsCliTest, DecodeForms) {
  struct Case {
    std::string arguments;
    const char* input;  // none when null
    DWORD status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"--decode L 1 13983816", nullptr, 0, "1 2 3 4 5 6\r\n44 45 46 47 48 49\r\n", ""},
      {"-d m 38", nullptr, 0, "1 2 3 4 42\r\n", ""},
      {"--decode L", "2\r\n 45 \r\n5052573", 0, "1 2 3 4 5 7\r\n1 2 3 4 6 7\r\n4 8 17 31 45 46\r\n",
       ""},
      {"--decode L", nullptr, 0, "", ""},
      {"--decode L", "1\r\nx\r\n3\r\n", 1, "1 2 3 4 5 6\r\n",
       "ticketgen: standard input, line 2: invalid ticket 'x' for L (a whole number from 1 to "
       "13983816)\n"},
      {"--decode L 0", nullptr, 2, "",
       "ticketgen: invalid ticket '0' for L (a whole number from 1 to 13983816)\n" + kUsage},
  };
  for (const Case& c : cases) {
    const std::string input = c.input != nullptr ? c.input : "";
    const TRun run = Run(c.arguments, EStdout::File, c.input != nullptr ? &input : nullptr);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.out, c.out) << c.arguments;
    EXPECT_EQ(run.err, c.err) << c.arguments;
  }
}

TEST_F(WindowsCliTest, HelpVersionAndOptions) {
  for (const char* help : {"--help", "-h", "/?"}) {
    const TRun run = Run(help);
    EXPECT_EQ(run.status, 0u) << help;
    EXPECT_EQ(
        run.out.rfind("usage: ticketgen [--distinct] [--draws] L|M|-g GAME COUNT FILE\r\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("ticketgen.html"), std::string::npos) << run.out;
  }
  const TRun version = Run("--version");
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.out.rfind("ticketgen " TICKETGEN_VERSION "\r\n", 0), 0u) << version.out;

  EXPECT_EQ(Run("-x").status, 2u);
  const std::string file = Path("t.txt");
  const TRun distinct = Run("--distinct M 5 \"" + file + "\"");
  EXPECT_EQ(distinct.status, 0u) << distinct.err;
  const auto tickets = TicketLines(ReadFile(file), 850668);
  EXPECT_EQ(std::set<long>(tickets.begin(), tickets.end()).size(), 5u);
}

// A carriage return can reach an argument inside quotes; the diagnostic
// shows it as an escape. Bytes above 127 are characters of the code page.
TEST_F(WindowsCliTest, DiagnosticsShowControlCharactersAsEscapes) {
  const TRun count = Run("M \"3\r\" t.txt");
  EXPECT_EQ(count.status, 2u);
  EXPECT_EQ(count.err.rfind("ticketgen: invalid count '3\\r' ", 0), 0u) << count.err;
  const TRun mode = Run("\xE4 3 t.txt");
  EXPECT_EQ(mode.err.rfind("ticketgen: invalid mode '\xE4' ", 0), 0u) << mode.err;
}

}  // namespace
}  // namespace ticketgen::cli_test
