// Every operating-system call the tool makes goes through here, so that a
// port to another system is one more implementation of this header.
// Failures are reported as the system's own error code (errno on POSIX);
// 0 means success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ticketgen::platform {

// --- Cryptographic random source ------------------------------------------

// Opens the source; false if the system has none or refuses it.
[[nodiscard]] bool AcquireSystemRandom();
// Fills all `length` bytes, continuing after short counts and interrupts;
// false on any other failure.
[[nodiscard]] bool GenerateSystemRandom(void* buffer, std::int32_t length);
void ReleaseSystemRandom();

// --- Clocks ---------------------------------------------------------------

// The low 32 bits of a monotonic nanosecond clock; false if there is none.
[[nodiscard]] bool PerformanceCounter(std::uint32_t* value);
// Milliseconds since the system started, modulo 2^32 (0 if unknown).
[[nodiscard]] std::uint32_t TickCount();

// --- Process and files ----------------------------------------------------

#ifdef _WIN32
using TFileHandle = void*;  // a HANDLE
#else
using TFileHandle = int;  // a file descriptor
#endif

// --- Command line ---------------------------------------------------------

// The command line as one string, where the system hands it over that way
// (then it is split by the tool's own rules); false where the arguments
// arrive already split (argv).
[[nodiscard]] bool RawCommandLine(std::string* line);
// The position after the character at `at`, by the system's code page
// (a double-byte character is stepped whole).
[[nodiscard]] std::size_t NextCharacter(std::string_view text, std::size_t at);

// Ignores SIGPIPE, so a vanished reader is an ordinary write error, and puts
// the null device on any of the three standard descriptors that is closed, so
// no file opened later can take its place. Returns whether standard output
// was open.
[[nodiscard]] bool PrepareStandardStreams();

[[nodiscard]] TFileHandle StandardOutput();
[[nodiscard]] TFileHandle StandardError();

// Creates (or truncates) `name` for writing, mode 0666 before the umask,
// closed on exec.
[[nodiscard]] int CreateOutputFile(const std::string& name, TFileHandle* handle);
// Tells whether `handle` is a character device such as a terminal.
[[nodiscard]] int IsCharacterDevice(TFileHandle handle, bool* is_character_device);
// Writes all `size` bytes, continuing after short counts and interrupts.
[[nodiscard]] int WriteAll(TFileHandle handle, const char* data, std::size_t size);
[[nodiscard]] int CloseFile(TFileHandle handle);

// The executable's file name without its directory.
[[nodiscard]] std::string ModuleName(const char* argv0);
// The system's description of an error code.
[[nodiscard]] std::string ErrorText(int code);

// What a system error code means, where the tool has a message of its own.
enum class EErrorMeaning { FileNotFound, InvalidFilename, TooManyOpenFiles, AccessDenied, Other };
[[nodiscard]] EErrorMeaning ErrorMeaning(int code);

// `text` converted to the console's code page, for the fatal report.
[[nodiscard]] std::string ToConsoleText(const std::string& text);

}  // namespace ticketgen::platform
