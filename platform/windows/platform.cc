// The Windows side of the platform layer: CryptoAPI, the performance
// counter, the command line, handles, the null device and the console.
// Every text the system hands over or takes is UTF-16 (the "W" calls),
// converted from and to the tool's UTF-8 here.
#include <windows.h>
// wincrypt.h, winioctl.h and winternl.h need windows.h first.
#include <wincrypt.h>
#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/wide_text.h"

namespace ticketgen::platform {
namespace {

// The provider acquired by AcquireSystemRandom, until ReleaseSystemRandom.
HCRYPTPROV provider = 0;

// The code of the call that just failed; never 0, which would mean success.
TErrorCode LastError() {
  const DWORD code = GetLastError();
  return static_cast<TErrorCode>(code != NO_ERROR ? code : ERROR_GEN_FAILURE);
}

TErrorCode AcquireSystemRandom() {
  return CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) !=
                 FALSE
             ? 0
             : LastError();
}

TErrorCode GenerateSystemRandom(void* buffer, std::int32_t length) {
  // One request for the whole buffer.
  return CryptGenRandom(provider, static_cast<DWORD>(length), static_cast<BYTE*>(buffer)) != FALSE
             ? 0
             : LastError();
}

void ReleaseSystemRandom() {
  (void)CryptReleaseContext(provider, 0);
  provider = 0;
}

TErrorCode PerformanceCounter(std::uint32_t* value) {
  LARGE_INTEGER counter{};
  if (QueryPerformanceCounter(&counter) == FALSE) return LastError();
  *value = static_cast<std::uint32_t>(counter.QuadPart);
  return 0;
}

std::uint32_t TickCount() { return GetTickCount(); }

// Whether `handle` is a pipe that whoever shares it has put in PIPE_NOWAIT
// mode, where a write takes nothing while the pipe is full and a read
// fails with ERROR_NO_DATA while it is empty.
bool IsNonBlockingPipe(HANDLE handle) {
  DWORD state = 0;
  return GetFileType(handle) == FILE_TYPE_PIPE &&
         GetNamedPipeHandleState(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) != FALSE &&
         (state & PIPE_NOWAIT) != 0;
}

// Waits a little for a non-blocking pipe's other end: such a pipe offers
// nothing to wait on, so this polls.
void WaitForPipe() { Sleep(1); }

}  // namespace

const TRandomSource& SystemRandomSource() {
  static constexpr TRandomSource kSource{AcquireSystemRandom, GenerateSystemRandom,
                                         ReleaseSystemRandom, PerformanceCounter, TickCount};
  return kSource;
}

std::optional<TCommandLineText> CommandLineText() {
  // The command line as the system keeps it, in UTF-16. Separators and
  // quotes are ASCII, which UTF-8 keeps as single bytes and uses in no
  // other character, so the UTF-8 text splits exactly as the UTF-16 would.
  const wchar_t* const text = GetCommandLineW();
  return TCommandLineText{text != nullptr ? Utf8FromWide(text) : std::string(), NextUtf8Character};
}

TStandardStreams SetUpStandardStreams() {
  const auto closed = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  return {closed(STD_OUTPUT_HANDLE) ? EStandardOutput::Closed : EStandardOutput::Open,
          closed(STD_INPUT_HANDLE)};
}

TFileHandle StandardInput() { return GetStdHandle(STD_INPUT_HANDLE); }
TFileHandle StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }
TFileHandle StandardError() { return GetStdHandle(STD_ERROR_HANDLE); }

// Not needed here: the output file is created shared for reading only, so
// a file that standard output holds open for writing cannot be created
// again; the creation fails with a sharing violation instead.
bool IsStandardOutput(const std::string& /*name*/) { return false; }

namespace {

// What tells a file apart from every other: its volume and its index there.
struct TFileIdentity {
  DWORD Volume = 0;
  DWORD IndexHigh = 0;
  DWORD IndexLow = 0;
  bool operator==(const TFileIdentity&) const = default;
};

bool IdentityOf(HANDLE handle, TFileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == FALSE) return false;
  *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
               information.nFileIndexLow};
  return true;
}

// The identity of the existing file or folder `name`; false when it cannot
// be opened, as when it does not exist.
bool IdentityOf(const std::string& name, TFileIdentity* identity) {
  // No access asked, so that a file open elsewhere, even for writing, is
  // looked at too; folders open only with backup semantics.
  const HANDLE file = CreateFileW(WideFromUtf8(name).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(file, identity);
  CloseHandle(file);
  return known;
}

// The full path of `name`, as the system would resolve it.
std::wstring FullPath(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return wide;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

bool IsStandardOutputFile(const std::string& name) {
  TFileIdentity file;
  TFileIdentity output;
  return IdentityOf(name, &file) && IdentityOf(StandardOutput(), &output) && file == output;
}

bool IsSameFile(const std::string& name, const std::string& other) {
  TFileIdentity one;
  TFileIdentity two;
  const bool one_exists = IdentityOf(name, &one);
  const bool two_exists = IdentityOf(other, &two);
  if (one_exists || two_exists) return one_exists && two_exists && one == two;
  // Names compared as the file system compares them: in either case.
  const std::wstring first = FullPath(name);
  const std::wstring second = FullPath(other);
  return CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                              static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

// A process has one console at most, so two handles of a console are one.
bool IsSameTerminal(TFileHandle file, TFileHandle output) {
  return IsTerminal(file) && IsTerminal(output);
}

TErrorCode CreateOutputFile(const std::string& name, TFileHandle* handle) {
  const HANDLE file = CreateFileW(WideFromUtf8(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = file;
  return 0;
}

namespace {

// The user the process runs as, from its token: room for the SID.
TErrorCode ProcessUser(std::vector<unsigned char>* user) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == FALSE) return LastError();
  DWORD size = 0;
  (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user->resize(size);
  const BOOL got = size > 0 && GetTokenInformation(token, TokenUser, user->data(), size, &size);
  const TErrorCode error = got != FALSE ? 0 : LastError();
  CloseHandle(token);
  return error;
}

}  // namespace

TErrorCode CreateNewPrivateFile(const std::string& name, TFileHandle* handle) {
  // An access list of one entry, every right for the user the process runs
  // as, protected from what the folder would pass on: nobody else gets in.
  std::vector<unsigned char> user;
  if (const TErrorCode error = ProcessUser(&user)) return error;
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
  std::vector<unsigned char> acl_bytes(acl_size);
  auto* const acl = reinterpret_cast<ACL*>(acl_bytes.data());
  SECURITY_DESCRIPTOR descriptor{};
  if (InitializeAcl(acl, acl_size, ACL_REVISION) == FALSE ||
      AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) == FALSE ||
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) == FALSE ||
      SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) == FALSE ||
      SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == FALSE) {
    return LastError();
  }
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
  const HANDLE file = CreateFileW(WideFromUtf8(name).c_str(), GENERIC_WRITE, 0, &security,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = file;
  return 0;
}

TErrorCode RemoveFile(const std::string& name) {
  return DeleteFileW(WideFromUtf8(name).c_str()) ? 0 : LastError();
}

TErrorCode OpenInputFile(const std::string& name, TFileHandle* handle) {
  const HANDLE file =
      CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = file;
  return 0;
}

namespace {

// NUL, under any of its names, is the null driver's device, whose type is
// FILE_DEVICE_NULL; a console is FILE_DEVICE_CONSOLE (before Windows 8 a
// pseudo-handle the query refuses), a serial port FILE_DEVICE_SERIAL_PORT.
bool IsNullCharacterDevice(HANDLE handle) {
  IO_STATUS_BLOCK io{};
  FILE_FS_DEVICE_INFORMATION device{};
  return NT_SUCCESS(NtQueryVolumeInformationFile(handle, &io, &device, sizeof device,
                                                 FileFsDeviceInformation)) &&
         device.DeviceType == FILE_DEVICE_NULL;
}

}  // namespace

TErrorCode IsImmediateDevice(TFileHandle handle, bool* is_immediate) {
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return LastError();
  }
  // A character device the query cannot place is written at once.
  *is_immediate = type == FILE_TYPE_CHAR && !IsNullCharacterDevice(handle);
  return 0;
}

bool IsNullDevice(TFileHandle handle) {
  return GetFileType(handle) == FILE_TYPE_CHAR && IsNullCharacterDevice(handle);
}

TErrorCode WriteAll(TFileHandle handle, const char* data, std::size_t size) {
  constexpr DWORD kLargestWrite = 0x40000000;
  DWORD limit = kLargestWrite;
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > limit ? limit : static_cast<DWORD>(size);
    if (WriteFile(handle, data, chunk, &written, nullptr) == FALSE) {
      return LastError();
    }
    if (written > 0) {
      data += written;
      size -= written;
      limit = kLargestWrite;
      continue;
    }
    // No progress. A pipe in PIPE_NOWAIT mode takes nothing while it lacks
    // room for the write (some systems take a write whole or not at all):
    // smaller writes are tried, then the reader is waited for. Anything
    // else that takes nothing has failed.
    if (!IsNonBlockingPipe(handle)) return static_cast<TErrorCode>(ERROR_WRITE_FAULT);
    if (chunk > 1) {
      limit = chunk / 2;
    } else {
      WaitForPipe();
    }
  }
  return 0;
}

TErrorCode CloseFile(TFileHandle handle) { return CloseHandle(handle) != FALSE ? 0 : LastError(); }

TErrorCode ReadSome(TFileHandle handle, char* data, std::size_t size, std::size_t* got) {
  *got = 0;
  // No standard input at all reads as an empty one.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;
  DWORD read = 0;
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  while (ReadFile(handle, data, chunk, &read, nullptr) == FALSE) {
    const DWORD code = GetLastError();
    // A pipe whose writer has closed it, read to its end.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    // An empty pipe in PIPE_NOWAIT mode: its writer is waited for.
    if (code != ERROR_NO_DATA || !IsNonBlockingPipe(handle)) {
      return static_cast<TErrorCode>(code != NO_ERROR ? code : ERROR_GEN_FAILURE);
    }
    WaitForPipe();
  }
  *got = read;
  return 0;
}

bool IsTerminal(TFileHandle handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != FALSE;
}

bool IsBrokenPipe(TErrorCode code) { return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE; }

// A console event interrupts no call: nothing is ever given up for it.
bool IsGivenUp(TErrorCode /*code*/) { return false; }

int EndAfterBrokenPipe() { return 0; }

namespace {

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI NoteStopRequest(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
      int none = 0;
      // A second request is left to the default handler, which ends the
      // process at once.
      return gStopRequest.compare_exchange_strong(none, static_cast<int>(event) + 1,
                                                  std::memory_order_relaxed)
                 ? TRUE
                 : FALSE;
    }
    case CTRL_CLOSE_EVENT: {
      int none = 0;
      (void)gStopRequest.compare_exchange_strong(none, static_cast<int>(event) + 1,
                                                 std::memory_order_relaxed);
      // The system ends the process once this returns, or after a few
      // seconds' grace: the run uses them to finish its lines and exits
      // before this ever returns.
      Sleep(INFINITE);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void CatchStopRequests() { (void)SetConsoleCtrlHandler(NoteStopRequest, TRUE); }

// The status a console program ends with after Ctrl-C, as the default
// handler leaves it.
int EndAfterStopRequest(int /*request*/) { return static_cast<int>(STATUS_CONTROL_C_EXIT); }

void WriteStandardErrorText(std::string_view text) {
  const HANDLE error = StandardError();
  if (!IsTerminal(error)) {
    // Redirected: the UTF-8 bytes, which hold every character, each line
    // ended in CR LF like every other text the tool writes here (a line
    // that ends so already, as the fatal report's do, stays as it is).
    // Written piece by piece, allocating nothing: this also tells of a
    // lack of memory.
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] != '\n' || (at > 0 && text[at - 1] == '\r')) continue;
      (void)WriteAll(error, text.data() + start, at - start);
      (void)WriteAll(error, "\r\n", 2);
      start = at + 1;
    }
    (void)WriteAll(error, text.data() + start, text.size() - start);
    return;
  }
  // A console shows wide text as it is, whatever its code page.
  const std::wstring wide = WideFromUtf8(text);
  constexpr std::size_t kLargestWrite = 8192;  // units; consoles take only so much at once
  for (std::size_t at = 0; at < wide.size();) {
    DWORD written = 0;
    auto chunk = static_cast<DWORD>(std::min(wide.size() - at, kLargestWrite));
    // A surrogate pair is not split between two writes.
    const wchar_t last = wide[at + chunk - 1];
    if (at + chunk < wide.size() && last >= 0xD800 && last <= 0xDBFF) --chunk;
    if (WriteConsoleW(error, wide.data() + at, chunk, &written, nullptr) == FALSE || written == 0) {
      return;
    }
    at += written;
  }
}

std::string ModuleName(const char* argv0) {
  // A path can be longer than MAX_PATH; the buffer grows until it fits.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size() || path.size() >= 0x8000) break;
    path.resize(path.size() * 2);
  }
  const std::string full = length > 0 && length < path.size()
                               ? Utf8FromWide(std::wstring_view(path.data(), length))
                               : std::string(argv0 != nullptr ? argv0 : "ticketgen.exe");
  const auto separator = full.find_last_of("\\/:");
  return separator == std::string::npos ? full : full.substr(separator + 1);
}

std::string ErrorText(TErrorCode code) {
  std::wstring text(512, L'\0');
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, text.data(),
                                      static_cast<DWORD>(text.size()), nullptr);
  std::string message = Utf8FromWide(std::wstring_view(text.data(), length));
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

EErrorMeaning ErrorMeaning(TErrorCode code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return EErrorMeaning::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return EErrorMeaning::InvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EErrorMeaning::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
      return EErrorMeaning::AccessDenied;
    default:
      return EErrorMeaning::Other;
  }
}

}  // namespace ticketgen::platform
