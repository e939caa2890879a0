// Process-level tests of ticketgen.exe on Windows (here: under Wine). The tool
// is started with CreateProcessW and an exact command-line string, so no shell
// can requote it, with standard output and error on files, pipes or a console.
// The tests write their texts in UTF-8 and convert them with the system's own
// converter, MultiByteToWideChar, wherever a name or a command line is
// handed to the system.
#include <windows.h>
// aclapi.h needs windows.h first.
#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/cli_helpers.h"

namespace ticketgen::cli_test {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0);
  EXPECT_GT(size, 0) << "not UTF-8: " << text;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

// `text` with each line ended in CR LF, as diagnostics end on Windows when
// standard error is a file or a pipe.
std::string CrLf(const std::string& text) {
  std::string lines;
  for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

HANDLE OpenNamed(const std::string& path, DWORD access, DWORD creation,
                 SECURITY_ATTRIBUTES* security = nullptr) {
  return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, security,
                     creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What `handle` reads to its end; closes it.
std::string ReadToEnd(HANDLE handle) {
  std::string content;
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(handle, block, sizeof block, &got, nullptr) != FALSE && got > 0) {
    content.append(block, got);
  }
  CloseHandle(handle);
  return content;
}

// The whole file named by `path` (UTF-8), or "" when it cannot be read.
std::string ReadNamed(const std::string& path) {
  const HANDLE file = OpenNamed(path, GENERIC_READ, OPEN_EXISTING);
  return file != INVALID_HANDLE_VALUE ? ReadToEnd(file) : "";
}

void WriteNamed(const std::string& path, const std::string& content) {
  const HANDLE file = OpenNamed(path, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  EXPECT_TRUE(
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  CloseHandle(file);
}

// The names in the folder `dir`, as the system lists them.
std::set<std::string> FolderNames(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(Utf8(name));
  } while (FindNextFileW(search, &found) != FALSE);
  FindClose(search);
  return names;
}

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

// File names in four scripts, each outside every single-byte code page but
// one or all: Greek, Japanese, accented Latin with a blank, and a character
// outside the Basic Multilingual Plane (a surrogate pair in UTF-16).
const std::string kUnicodeNames[] = {
    "\u03A9\u03BC\u03AD\u03B3\u03B1.txt",                      // Greek
    "\u65E5\u672C\u8A9E\u306E\u30C1\u30B1\u30C3\u30C8.txt",    // Japanese
    "Cr\u00E8me br\u00FBl\u00E9e \u0158\u00EDjen \u0151.txt",  // accented Latin
    "\U0001F3B2 tickets.txt",                                  // an emoji
};

struct TRun {
  DWORD status = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

class WindowsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    dir_ = Utf8(temp) + "ticketgen-cli-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryW(Wide(dir_).c_str(), nullptr));
  }
  void TearDown() override {
    for (const auto& name : created_) DeleteFileW(Wide(dir_ + "\\" + name).c_str());
    for (const char* name : {"stdout", "stderr", "stdin"}) {
      DeleteFileW(Wide(dir_ + "\\" + name).c_str());
    }
    RemoveDirectoryW(Wide(dir_).c_str());
  }

  // The path of a file in the test's folder, removed again after the test.
  std::string Path(const std::string& name) {
    created_.push_back(name);
    return dir_ + "\\" + name;
  }

  // Runs `"<program>" + arguments` (the built tool unless given), the
  // arguments exactly as given (UTF-8, handed over as UTF-16), with standard
  // input a file holding `input`, or none, and standard error a file, or
  // the handle `error` where given (a console, a pipe).
  TRun Run(const std::string& arguments, EStdout out = EStdout::File,
           const std::string* input = nullptr, const std::string& program = ToolPath(),
           HANDLE error = nullptr) {
    std::string command_line(1, '"');
    command_line.append(program).append("\" ").append(arguments);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::string out_path = dir_ + "\\stdout";
    const std::string err_path = dir_ + "\\stderr";
    HANDLE err =
        error != nullptr ? error : OpenNamed(err_path, GENERIC_WRITE, CREATE_ALWAYS, &inherit);
    HANDLE stdout_handle = nullptr;
    HANDLE pipe_read = nullptr;
    if (out == EStdout::File) {
      stdout_handle = OpenNamed(out_path, GENERIC_WRITE, CREATE_ALWAYS, &inherit);
    } else if (out == EStdout::Nul) {
      stdout_handle = OpenNamed("NUL", GENERIC_WRITE, OPEN_EXISTING, &inherit);
    } else if (out == EStdout::PipeWithoutReader) {
      EXPECT_TRUE(CreatePipe(&pipe_read, &stdout_handle, &inherit, 0));
      CloseHandle(pipe_read);  // the reader is gone before the tool starts
    }
    HANDLE stdin_handle = nullptr;
    if (input != nullptr) {
      const std::string in_path = dir_ + "\\stdin";
      WriteNamed(in_path, *input);
      stdin_handle = OpenNamed(in_path, GENERIC_READ, OPEN_EXISTING, &inherit);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = stdin_handle;
    startup.hStdOutput = stdout_handle;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring mutable_line = Wide(command_line);
    const BOOL started = CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    EXPECT_TRUE(started) << "CreateProcessW failed: " << GetLastError();
    TRun run;
    if (started) {
      WaitForSingleObject(process.hProcess, 60000);
      GetExitCodeProcess(process.hProcess, &run.status);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    if (error == nullptr) CloseHandle(err);
    if (stdout_handle != nullptr) CloseHandle(stdout_handle);
    if (stdin_handle != nullptr) CloseHandle(stdin_handle);
    run.out = out == EStdout::File ? ReadNamed(out_path) : "";
    run.err = error == nullptr ? ReadNamed(err_path) : "";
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
    EXPECT_EQ(TicketLines(ReadNamed(file), c.range).size(), c.tickets) << arguments;
  }
}

TEST_F(WindowsCliTest, FileNameWithABlankInsideQuotes) {
  const std::string file = Path("my tickets.txt");
  const std::string quoted_part = dir_ + "\\my\" \"tickets.txt";  // my" "tickets.txt
  const TRun run = Run("M 2 " + quoted_part);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(TicketLines(ReadNamed(file), 850668).size(), 2u);
}

TEST_F(WindowsCliTest, RefusalsLeaveTheFileAlone) {
  const std::string file = Path("keep.txt");
  for (const std::string arguments : {"K 3 ", "L 0 ", "L 3 ", "L 3 a b ", "--seed-text= L 3 ",
                                      "--seed-text=x --random-source=y L 3 "}) {
    WriteNamed(file, "precious\r\n");
    const TRun run = Run(arguments + (arguments == "L 3 " ? "" : "\"" + file + "\""));
    EXPECT_EQ(run.status, 2u) << arguments;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("ticketgen: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(CrLf(kUsage)), std::string::npos);
    EXPECT_EQ(ReadNamed(file), "precious\r\n");
  }
}

// A wheel from a seed file is the same file as on Linux (the digests are
// the POSIX build's too); without -q the report follows on standard output;
// a wheel refused leaves the file alone.
TEST_F(WindowsCliTest, WheelFromASeedIsTheSameAsOnLinux) {
  const std::string seed = Path("seed.bin");
  WriteNamed(seed, WheelSeed());
  const std::string file = Path("wheel.txt");
  for (const TWheelDigest& wheel : kWheelDigests) {
    const TRun run =
        Run("-q --random-source \"" + seed + "\" " + wheel.arguments + " \"" + file + "\"");
    ASSERT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Fnv1a(ReadNamed(file)), wheel.digest) << wheel.arguments;
  }
  const TRun reported =
      Run("--random-source=\"" + seed + "\" " + kWheelDigests[0].arguments + " \"" + file + "\"");
  EXPECT_EQ(reported.status, 0u) << reported.err;
  EXPECT_EQ(Fnv1a(ReadNamed(file)), kWheelDigests[0].digest);
  EXPECT_NE(reported.out.find("guarantee: 3 if 3, proved for each of the 120 draws of 3 of the "
                              "10 numbers"),
            std::string::npos)
      << reported.out;
  WriteNamed(file, "precious\r\n");
  const TRun refused = Run("--wheel 12 --guarantee 4if3 L \"" + file + "\"");
  EXPECT_EQ(refused.status, 2u);
  EXPECT_EQ(
      refused.err.rfind("ticketgen: guarantee '4if3': 4 matched is more than the 3 drawn\r\n", 0),
      0u)
      << refused.err;
  EXPECT_EQ(ReadNamed(file), "precious\r\n");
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

// "-" is standard output: the tickets alone, without the counter; into a
// pipe whose reader has gone the run ends quietly, with status 0.
TEST_F(WindowsCliTest, DashIsStandardOutput) {
  TRun run = Run("L 5 -");
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TicketLines(run.out, 13983816).size(), 5u) << run.out;

  run = Run("M 100000 -", EStdout::PipeWithoutReader);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.err, "");

  const std::string seed = Path("seed");
  std::ofstream(seed, std::ios::binary) << std::string(2068, '\0');
  run = Run("-q --lf --random-source=\"" + seed + "\" L 4 -");
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, "8066476\n10545616\n2183854\n4310449\n");
}

// A run whose seed --save-seed kept is repeated by --random-source, and an
// existing seed file is never written.
TEST_F(WindowsCliTest, SaveSeedRepeatsTheRun) {
  const std::string seed = Path("saved.bin");
  const TRun saved = Run("-q --save-seed=\"" + seed + "\" --draws -g 5/50+2/12 20 -");
  EXPECT_EQ(saved.status, 0u) << saved.err;
  const TRun repeated = Run("-q --random-source \"" + seed + "\" --draws -g 5/50+2/12 20 -");
  EXPECT_EQ(repeated.status, 0u) << repeated.err;
  EXPECT_EQ(repeated.out, saved.out);
  EXPECT_EQ(std::count(saved.out.begin(), saved.out.end(), '\n'), 20);
  const TRun again = Run("-q --save-seed=\"" + seed + "\" L 5 -");
  EXPECT_EQ(again.status, 1u);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err.rfind("ticketgen: cannot create the seed file ", 0), 0u) << again.err;
}

// Whether the tests run under Wine, which shows a file's access list as it
// makes one from the file's Unix mode (its owner, the system, and everyone
// where others may read it), whatever list the file was created with.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The seed file is its owner's alone: its access list lets in the user the
// tool runs as, with every right, and nobody else (under Wine, the system
// too); on Windows itself it is that one entry, protected from what the
// folder passes on.
TEST_F(WindowsCliTest, TheSeedFileIsItsOwnersAlone) {
  const std::string seed = Path("private.bin");
  const TRun run = Run("-q --save-seed=\"" + seed + "\" L 3 -");
  ASSERT_EQ(run.status, 0u) << run.err;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(Wide(seed).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr) << "no access list: everybody gets in";
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<unsigned char> user(256);
  DWORD size = 0;
  EXPECT_TRUE(
      GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
  CloseHandle(token);
  const PSID owner = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  ASSERT_TRUE(
      AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  bool owners = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &entry));
    const auto* const allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (EqualSid(sid, owner) != FALSE) {
      owners = (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
    } else {
      EXPECT_TRUE(UnderWine() && EqualSid(sid, system) != FALSE)
          << "entry " << i << " lets in another";
    }
  }
  EXPECT_TRUE(owners) << "the owner has no entry with every right";
  if (!UnderWine()) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    EXPECT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's entries are inherited";
    EXPECT_EQ(dacl->AceCount, 1u);
  }
  FreeSid(system);
  LocalFree(descriptor);
}

// The seed's file and FILE as one file, under two spellings of its name,
// existing or not, or as standard output: refused before anything is
// written.
TEST_F(WindowsCliTest, SeedAndTicketsInOneFileAreRefused) {
  const std::string seed = Path("seed.bin");
  WriteNamed(seed, std::string(2068, '\1'));
  const std::string run_file = Path("run.txt");
  const std::string overwrite = " are one file: the tickets would overwrite the seed\r\n";
  struct Case {
    std::string arguments;
    std::string diagnostic;
  };
  const std::string stdout_path = dir_ + "\\stdout";
  const Case cases[] = {
      {"--save-seed=\"" + run_file + "\" L 3 \"" + dir_ + "\\RUN.TXT\"",
       "the seed file " + Shown(run_file) + " and the ticket file " + Shown(dir_ + "\\RUN.TXT")},
      {"--random-source \"" + seed + "\" L 3 \"" + dir_ + "\\.\\seed.bin\"",
       "the random source " + Shown(seed) + " and the ticket file " +
           Shown(dir_ + "\\.\\seed.bin")},
      {"--random-source \"" + stdout_path + "\" L 3 -",
       "the random source " + Shown(stdout_path) + " and the ticket file '-' (standard output)"},
  };
  for (const Case& c : cases) {
    const TRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2u) << c.arguments;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "ticketgen: " + c.diagnostic + overwrite);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadNamed(seed), std::string(2068, '\1'));
    EXPECT_EQ(GetFileAttributesW(Wide(run_file).c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(WindowsCliTest, FatalReports) {
  const std::string file = Path("t.txt");
  TRun run = Run("L 1000 \"" + file + "\"", EStdout::NotOpen);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err,
            "Exception EInOutError in module ticketgen.exe at 00000003.\r\nI/O error 105.\r\n\r\n");
  EXPECT_EQ(TicketLines(ReadNamed(file), 13983816).size(), 1u);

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
  EXPECT_EQ(run.err.rfind("ticketgen: cannot create " + Shown(dir_ + "\\missing\\t.txt") + ": ", 0),
            0u)
      << run.err;
}

// The decode form prints text lines, which on Windows end in CR LF, and so
// do --encode and --check.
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
       "ticketgen: standard input, line 3: the last line has no line end; is the file cut "
       "short?\n"},
      // Blank lines and comments skipped, '-' standard input among the tickets.
      {"--decode L 1 - 3", "# mine\r\n\r\n2\r\n", 0,
       "1 2 3 4 5 6\r\n1 2 3 4 5 7\r\n1 2 3 4 5 8\r\n", ""},
      {"--decode L tickets.txt", nullptr, 2, "",
       "ticketgen: invalid ticket 'tickets.txt' for L (a whole number from 1 to 13983816); did "
       "you mean ticketgen --decode L < tickets.txt?\n" +
           kUsage},
      {"--decode L", "", 0, "", ""},
      // Started without a standard input handle.
      {"--decode L", nullptr, 1, "", "ticketgen: read error: standard input is closed\n"},
      {"--decode L",
       "\xEF\xBB\xBF"
       "5\r\n",
       0, "1 2 3 4 5 10\r\n", ""},
      {"--decode L", "1\r\nx\r\n3\r\n", 1, "1 2 3 4 5 6\r\n",
       "ticketgen: standard input, line 2: invalid ticket 'x' for L (a whole number from 1 to "
       "13983816)\n"},
      {"--decode L 0", nullptr, 2, "",
       "ticketgen: invalid ticket '0' for L (a whole number from 1 to 13983816)\n" + kUsage},
      {"--encode L \"46 45 31 17 8 4\" 1,2,3,4,5,6", nullptr, 0, "5052573\r\n1\r\n", ""},
      {"--encode -g 5/50+2/12", "1 2 3 4 6 + 2 1\r\n", 0, "67\r\n", ""},
      {"--check \"4 8 17 31 45 47\" L", "5052573\r\n1 2 3 4 5 6\r\n", 0,
       "4 8 17 31 45 46: 5\r\n1 2 3 4 5 6: 1\r\n\r\nmatched  tickets     expected             "
       "odds\r\n"
       "      6        0  0.000000143  1 in 13,983,816\r\n"
       "      5        1    0.0000369      1 in 54,200\r\n"
       "      4        0      0.00194       1 in 1,030\r\n"
       "      3        0       0.0353        1 in 56.7\r\n"
       "      2        0        0.265        1 in 7.55\r\n"
       "      1        1        0.826        1 in 2.42\r\n"
       "      0        0        0.872        1 in 2.29\r\n"
       "    all        2            2\r\n",
       ""},
      // A bonus ball, line numbers, and the lines skipped.
      {"-n --at-least 5/0 --check \"4 8 17 31 45 47 / 12\" L", "# slips\r\n\r\n5052573\r\n1\r\n", 0,
       "3:4 8 17 31 45 46: 5/0\r\n\r\nmatched  tickets     expected             odds\r\n"
       "    6/0        0  0.000000143  1 in 13,983,816\r\n"
       "    5/1        0  0.000000858   1 in 2,330,636\r\n"
       "    5/0        1    0.0000360      1 in 55,500\r\n"
       "    4/1        0    0.0000901      1 in 22,200\r\n"
       "    4/0        0      0.00185       1 in 1,080\r\n"
       "    3/1        0      0.00246         1 in 812\r\n"
       "    2/1        0       0.0246        1 in 81.2\r\n"
       "    3/0        0       0.0328        1 in 60.9\r\n"
       "    1/1        0       0.0961        1 in 20.8\r\n"
       "    0/1        0        0.122        1 in 16.4\r\n"
       "    2/0        0        0.240        1 in 8.33\r\n"
       "    1/0        1        0.730        1 in 2.74\r\n"
       "    0/0        0        0.750        1 in 2.67\r\n"
       "    all        2            2\r\n",
       ""},
      {"--check \"1 2 3 4 5\" L", nullptr, 2, "",
       "ticketgen: invalid draw '1 2 3 4 5' for L: a draw has 6 numbers, this one 5\n" + kUsage},
  };
  for (const Case& c : cases) {
    const std::string input = c.input != nullptr ? c.input : "";
    const TRun run = Run(c.arguments, EStdout::File, c.input != nullptr ? &input : nullptr);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.out, c.out) << c.arguments;
    EXPECT_EQ(run.err, CrLf(c.err)) << c.arguments;
  }
}

TEST_F(WindowsCliTest, HelpVersionAndOptions) {
  for (const char* help : {"--help", "-h", "/?"}) {
    const TRun run = Run(help);
    EXPECT_EQ(run.status, 0u) << help;
    EXPECT_EQ(run.out.rfind("usage: ticketgen [OPTION...] L|M|-g GAME COUNT FILE\r\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("ticketgen.html"), std::string::npos) << run.out;
    // Quoting as cmd and PowerShell want it, not as a POSIX shell does.
    EXPECT_NE(run.out.find("($3E8 as\r\nit is in cmd, '$3E8' in single quotes in PowerShell)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("TEXT with blanks in double quotes in cmd,\r\n"
                           "                  in single quotes in PowerShell"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("shell"), std::string::npos) << run.out;
  }
  const TRun version = Run("--version");
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.out.rfind("ticketgen " TICKETGEN_VERSION "\r\n", 0), 0u) << version.out;

  EXPECT_EQ(Run("-x").status, 2u);
  const std::string file = Path("t.txt");
  const TRun distinct = Run("--distinct M 5 \"" + file + "\"");
  EXPECT_EQ(distinct.status, 0u) << distinct.err;
  const auto tickets = TicketLines(ReadNamed(file), 850668);
  EXPECT_EQ(std::set<long>(tickets.begin(), tickets.end()).size(), 5u);
}

// A carriage return can reach an argument inside quotes; the diagnostic
// shows it as an escape. Other characters are shown as they are, in UTF-8
// when standard error is redirected.
TEST_F(WindowsCliTest, DiagnosticsShowControlCharactersAsEscapes) {
  const TRun count = Run("M \"3\r\" t.txt");
  EXPECT_EQ(count.status, 2u);
  EXPECT_EQ(count.err.rfind("ticketgen: invalid count '3\\r' ", 0), 0u) << count.err;
  const TRun mode = Run("\u00E4 3 t.txt");
  EXPECT_EQ(mode.err.rfind("ticketgen: invalid mode '\u00E4' ", 0), 0u) << mode.err;
}

// Diagnostics end their lines in CR LF when standard error is a file or a
// pipe, the usage after a refusal included; the fatal report, whose lines
// end so already, keeps them as they are (FatalReports).
TEST_F(WindowsCliTest, DiagnosticsEndInCrLfWhenRedirected) {
  const std::string expected =
      "ticketgen: invalid count 'x' (a whole number from 1 to 2147483647, decimal or $/0x "
      "hexadecimal)\r\n" +
      CrLf(kUsage);
  EXPECT_EQ(Run("L x t.txt").err, expected);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 65536));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  const TRun run = Run("L x t.txt", EStdout::File, nullptr, ToolPath(), write_end);
  CloseHandle(write_end);
  EXPECT_EQ(run.status, 2u);
  EXPECT_EQ(ReadToEnd(read_end), expected);
}

// A text gives the tickets stored for it, the same as on Linux: the wide
// command line is hashed as UTF-8, a line end inside the quotes included.
TEST_F(WindowsCliTest, SeedTextDrawsTheSameTicketsEverywhere) {
  for (const TSeedTextAnswer& answer : kSeedTextAnswers) {
    std::string arguments = "-q \"--seed-text=" + answer.text + "\"";
    for (const std::string& option : answer.options) arguments += " " + option;
    const TRun run = Run(arguments + " -");
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.out, answer.tickets) << answer.text;
  }
}

// Every name is created as it was typed, whatever the code page, with its
// tickets, and shown as it is in a diagnostic.
TEST_F(WindowsCliTest, UnicodeFileNames) {
  for (const std::string& name : kUnicodeNames) {
    const std::string file = Path(name);
    const TRun run = Run("L 2 \"" + file + "\"");
    EXPECT_EQ(run.status, 0u) << name << "\n" << run.err;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_EQ(TicketLines(ReadNamed(file), 13983816).size(), 2u) << name;
    // Only this name: none with a character replaced by a nearest one.
    EXPECT_EQ(FolderNames(dir_), std::set<std::string>({name, "stderr", "stdout"})) << name;
    DeleteFileW(Wide(file).c_str());

    // Relative, so that the whole name fits in the diagnostic's first 64
    // bytes: there is no folder "missing" where the tests run.
    const std::string uncreatable = "missing\\" + name;
    const TRun refused = Run("M 1 \"" + uncreatable + "\"");
    EXPECT_EQ(refused.status, 1u) << name;
    EXPECT_EQ(refused.err.rfind("ticketgen: cannot create '" + uncreatable + "': ", 0), 0u)
        << refused.err;
  }
}

// The module named in the fatal report is the program's own file name.
TEST_F(WindowsCliTest, FatalReportNamesAUnicodeModule) {
  const std::string program = Path("ticketgen-\u03A9\U0001F3B2.exe");
  ASSERT_TRUE(CopyFileW(Wide(ToolPath()).c_str(), Wide(program).c_str(), FALSE));
  const std::string file = Path("t.txt");
  const TRun run = Run("L 3 \"" + file + "\"", EStdout::NotOpen, nullptr, program);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err,
            "Exception EInOutError in module ticketgen-\u03A9\U0001F3B2.exe at 00000003.\r\n"
            "I/O error 105.\r\n\r\n");
}

// On a console, standard error is written as wide text, whatever the
// console's code page. Wine gives a program a console only on a terminal:
// the suite runs this test again under script(1), with
// TICKETGEN_CONSOLE_TESTS set, where it must not be skipped.
TEST_F(WindowsCliTest, DiagnosticOnAConsole) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE console =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == FALSE) {
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    if (std::getenv("TICKETGEN_CONSOLE_TESTS") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "no console here";
  }
  // A code page that holds none of the names, so that bytes written to the
  // console could not show them.
  const UINT code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(437);
  for (const std::string& name : kUnicodeNames) {
    // Relative, so that the whole name fits in the diagnostic's first 64
    // bytes: there is no folder "missing" where the tests run.
    const std::string uncreatable = "missing\\" + name;
    const TRun run =
        Run("M 1 \"" + uncreatable + "\"", EStdout::File, nullptr, ToolPath(), console);
    EXPECT_EQ(run.status, 1u) << name;
    const std::wstring expected = Wide("ticketgen: cannot create '" + uncreatable + "': ");
    std::wstring shown(expected.size(), L'\0');
    DWORD got = 0;
    // The first row of the screen, and the next where the text wraps.
    EXPECT_TRUE(ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                            COORD{0, 0}, &got));
    shown.resize(got);
    EXPECT_EQ(Utf8(shown), Utf8(expected)) << name;
    COORD origin{0, 0};
    DWORD cleared = 0;
    FillConsoleOutputCharacterW(console, L' ', 0x10000, origin, &cleared);
    SetConsoleCursorPosition(console, origin);
  }
  SetConsoleOutputCP(code_page);
  CloseHandle(console);
}

// Ctrl-C sent to a long run on the console: the run stops after a whole
// line, closes the file and ends with the status a console program has
// after Ctrl-C. The event goes to every process on the console (Wine
// refuses to send it to a process group of the tool's own), and this one
// lets it pass while it waits. Like the test above it needs a console,
// which Wine gives only on a terminal: run again under script(1) with
// TICKETGEN_CONSOLE_TESTS set.
TEST_F(WindowsCliTest, StoppedOnAConsole) {
  const std::string file = Path("stopped.txt");
  std::wstring command_line = Wide("\"" + ToolPath() + "\" -q L 2000000000 \"" + file + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process))
      << GetLastError();
  // Once the file has bytes, the run is under way. Its size is asked, not
  // its content read: the run may write it faster than a read reaches its
  // end.
  const auto has_bytes = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &data) != FALSE &&
           (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
  };
  for (int waited = 0; waited < 2000 && !has_bytes(); ++waited) Sleep(10);
  const PHANDLER_ROUTINE let_pass = [](DWORD) -> BOOL { return TRUE; };
  SetConsoleCtrlHandler(let_pass, TRUE);
  const BOOL sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  const DWORD error = GetLastError();
  const bool ended = WaitForSingleObject(process.hProcess, sent ? 30000 : 0) == WAIT_OBJECT_0;
  SetConsoleCtrlHandler(let_pass, FALSE);
  if (!ended) TerminateProcess(process.hProcess, 1);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (!sent) {
    if (std::getenv("TICKETGEN_CONSOLE_TESTS") != nullptr) FAIL() << "no Ctrl-C: " << error;
    GTEST_SKIP() << "Ctrl-C cannot be sent here (error " << error << ")";
  }
  ASSERT_TRUE(ended) << "the run went on after Ctrl-C";
  EXPECT_EQ(status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  const std::string written = ReadNamed(file);
  EXPECT_TRUE(written.ends_with("\r\n")) << "a cut last line";
  EXPECT_FALSE(TicketLines(written, 13983816).empty());
}

}  // namespace
}  // namespace ticketgen::cli_test
