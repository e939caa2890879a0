// The Windows side of the platform layer: CryptoAPI, the performance
// counter, the ANSI command line, handles and the console's code page.
#include <windows.h>
// wincrypt.h needs windows.h first.
#include <wincrypt.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/platform.h"

namespace ticketgen::platform {
namespace {

// The provider acquired by AcquireSystemRandom, until ReleaseSystemRandom.
HCRYPTPROV provider = 0;

}  // namespace

bool AcquireSystemRandom() {
  return CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) !=
         FALSE;
}

bool GenerateSystemRandom(void* buffer, std::int32_t length) {
  // One request for the whole buffer.
  return CryptGenRandom(provider, static_cast<DWORD>(length), static_cast<BYTE*>(buffer)) != FALSE;
}

void ReleaseSystemRandom() {
  (void)CryptReleaseContext(provider, 0);
  provider = 0;
}

bool PerformanceCounter(std::uint32_t* value) {
  LARGE_INTEGER counter{};
  if (QueryPerformanceCounter(&counter) == FALSE) return false;
  *value = static_cast<std::uint32_t>(counter.QuadPart);
  return true;
}

std::uint32_t TickCount() { return GetTickCount(); }

bool RawCommandLine(std::string* line) {
  const char* const text = GetCommandLineA();
  *line = text != nullptr ? text : "";
  return true;
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // CharNextA needs a NUL-terminated string; a double-byte character needs
  // at most its two bytes.
  std::array<char, 3> character{text[at], at + 1 < text.size() ? text[at + 1] : '\0', '\0'};
  const auto step = static_cast<std::size_t>(CharNextA(character.data()) - character.data());
  return std::min(at + (step > 0 ? step : 1), text.size());
}

bool PrepareStandardStreams() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE;
}

TFileHandle StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }
TFileHandle StandardError() { return GetStdHandle(STD_ERROR_HANDLE); }

int CreateOutputFile(const std::string& name, TFileHandle* handle) {
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  *handle = file;
  return 0;
}

int IsCharacterDevice(TFileHandle handle, bool* is_character_device) {
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return static_cast<int>(GetLastError());
  }
  *is_character_device = type == FILE_TYPE_CHAR;
  return 0;
}

int WriteAll(TFileHandle handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (WriteFile(handle, data, chunk, &written, nullptr) == FALSE) {
      return static_cast<int>(GetLastError());
    }
    if (written == 0) return static_cast<int>(ERROR_WRITE_FAULT);  // no progress
    data += written;
    size -= written;
  }
  return 0;
}

int CloseFile(TFileHandle handle) {
  return CloseHandle(handle) != FALSE ? 0 : static_cast<int>(GetLastError());
}

std::string ModuleName(const char* argv0) {
  std::array<char, MAX_PATH + 1> path{};
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), MAX_PATH);
  std::string full = length > 0 ? std::string(path.data(), length)
                                : std::string(argv0 != nullptr ? argv0 : "ticketgen.exe");
  const auto separator = full.find_last_of("\\/:");
  return separator == std::string::npos ? full : full.substr(separator + 1);
}

std::string ErrorText(int code) {
  std::array<char, 512> text{};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, text.data(),
                                      static_cast<DWORD>(text.size()), nullptr);
  std::string message(text.data(), length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

EErrorMeaning ErrorMeaning(int code) {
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

std::string ToConsoleText(const std::string& text) {
  std::string converted(text.size(), '\0');
  if (!text.empty() && CharToOemA(text.c_str(), converted.data()) == FALSE) return text;
  return converted;
}

}  // namespace ticketgen::platform
