// Every operating-system call the tool makes goes through here, so that a
// port to another system is one more implementation of this header.
//
// One convention throughout: a call that can fail returns a TErrorCode, 0 for
// success or the system's own code (errno on POSIX, GetLastError on Windows),
// and hands any result back through a pointer; a call that cannot fail
// returns its result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ticketgen::platform {

using TErrorCode = int;

// --- Cryptographic random source and clocks --------------------------------

// The system's cryptographic random source in the acquire / generate /
// release shape of a cryptographic provider, and the two clocks that reseed
// the weak fallback. The system random fill takes its operations from here,
// and its tests hand it a scripted set of their own.
struct TRandomSource {
  // Opens the source; an error if the system has none or refuses it.
  TErrorCode (*Acquire)();
  // Overwrites all `length` bytes with cryptographic random bytes,
  // continuing after short counts and interrupts.
  TErrorCode (*Generate)(void* buffer, std::int32_t length);
  // Releases what Acquire opened; nothing depends on its outcome.
  void (*Release)();
  // The low 32 bits of a high-resolution counter; an error if there is none.
  TErrorCode (*PerformanceCounter)(std::uint32_t* value);
  // Milliseconds since the system started, modulo 2^32 (0 if unknown).
  std::uint32_t (*TickCount)();
};

// The source of the system the tool runs on.
[[nodiscard]] const TRandomSource& SystemRandomSource();

// --- Command line ----------------------------------------------------------

// Steps over one character of `text` at `at` (a character of several bytes
// is taken whole); never beyond text.size().
using TNextCharacter = std::size_t (*)(std::string_view text, std::size_t at);

// Where the system hands a program its command line as one string (Windows,
// where it is UTF-16, handed on as UTF-8), that string, the program's name
// first, and the character stepper for splitting it; nothing where the
// arguments arrive already split in argv (POSIX).
struct TCommandLineText {
  std::string Line;
  TNextCharacter NextCharacter;
};
[[nodiscard]] std::optional<TCommandLineText> CommandLineText();

// Whether "/?" asks for help, as it does on Windows.
#ifdef _WIN32
inline constexpr bool kSlashHelp = true;
#else
inline constexpr bool kSlashHelp = false;
#endif

// --- Standard streams and files --------------------------------------------

#ifdef _WIN32
using TFileHandle = void*;  // a HANDLE
#else
using TFileHandle = int;  // a file descriptor
#endif

enum class EStandardOutput { Open, Closed };

// Which standard streams were open when the tool started.
struct TStandardStreams {
  EStandardOutput Output = EStandardOutput::Open;
  bool InputClosed = false;
};

// Readies the standard streams for the run: a vanished reader and a file
// grown past the size limit become ordinary write errors instead of
// signals, and a standard descriptor that is closed is taken, so no file
// opened later can take its place: standard input and error by the null
// device, standard output (on POSIX systems) by an object of its own that
// only its own names reach. Answers whether standard output and standard
// input were open when the tool started.
[[nodiscard]] TStandardStreams SetUpStandardStreams();

[[nodiscard]] TFileHandle StandardInput();
[[nodiscard]] TFileHandle StandardOutput();
[[nodiscard]] TFileHandle StandardError();

// Whether `name` names the very object standard output already writes to
// (a regular file, a pipe, a FIFO, a socket or a device, as /dev/stdout and
// /dev/fd/1 do), or that holds its place when it was closed, so that it must
// be written through standard output rather than opened, and truncated,
// again. A name that cannot be looked up is not.
[[nodiscard]] bool IsStandardOutput(const std::string& name);

// Whether `name` leads to the very file standard output writes to, so that
// writing one overwrites the other (false when that cannot be told). Unlike
// IsStandardOutput, also on Windows.
[[nodiscard]] bool IsStandardOutputFile(const std::string& name);

// Whether the names `name` and `other` lead to one file, so that writing
// through one overwrites the other: where both exist, whether they are one
// object (device and inode on POSIX systems, volume and file index on
// Windows); where neither does, whether they would be one entry of one
// folder (a dangling symbolic link leads to where its target would be; on
// Windows, one full path, in either case); where only one exists, never.
[[nodiscard]] bool IsSameFile(const std::string& name, const std::string& other);

// Whether `file` and `output` are one terminal, opened under two names (a
// terminal's own name and /dev/tty, say), so that what one shows the other
// overwrites.
[[nodiscard]] bool IsSameTerminal(TFileHandle file, TFileHandle output);

// Creates (or truncates) `name` for writing; others may read it meanwhile.
// The name is UTF-8 on Windows and passed on as wide text, so every name
// the system allows can be created, whatever the code page. The open of a
// FIFO, which waits for its reader, gives up (IsGivenUp) once a request to
// stop has come (POSIX).
[[nodiscard]] TErrorCode CreateOutputFile(const std::string& name, TFileHandle* handle);
// Opens the existing `name` for reading.
[[nodiscard]] TErrorCode OpenInputFile(const std::string& name, TFileHandle* handle);
// Creates `name` for writing, as a new file only (an existing one is an
// error and stays as it is), readable by its owner alone whatever the
// umask: mode 0600 on POSIX systems; on Windows an access list that lets
// its owner alone in, inheriting nothing from its folder.
[[nodiscard]] TErrorCode CreateNewPrivateFile(const std::string& name, TFileHandle* handle);
// Removes the file `name`, such as one the tool created but could not write
// whole.
[[nodiscard]] TErrorCode RemoveFile(const std::string& name);
// Tells whether what is written to `handle` must be passed on at once
// rather than in whole blocks: so for a character device such as a terminal,
// whose reader sees each write as it comes, but not for the null device,
// where nothing written can ever be seen, nor for files, pipes and sockets.
[[nodiscard]] TErrorCode IsImmediateDevice(TFileHandle handle, bool* is_immediate);
// Whether `handle` is the null device, under whatever name it was opened
// (false when that cannot be told).
[[nodiscard]] bool IsNullDevice(TFileHandle handle);
// Writes all `size` bytes, continuing after short counts and interrupts,
// and waiting, where the handle was left non-blocking by whoever shares it
// (O_NONBLOCK, or a pipe in PIPE_NOWAIT mode), until it takes more (its
// flags are left as they are). Once a request to stop has come (POSIX), a
// write that has to wait gives up (IsGivenUp) unless the handle takes more
// within a fifth of a second.
[[nodiscard]] TErrorCode WriteAll(TFileHandle handle, const char* data, std::size_t size);
[[nodiscard]] TErrorCode CloseFile(TFileHandle handle);

// Reads at most `size` bytes (size > 0) into `data`, waiting for at least
// one, also on a non-blocking handle; `*got` is 0 at the end of the input.
// Continues after interrupts.
[[nodiscard]] TErrorCode ReadSome(TFileHandle handle, char* data, std::size_t size,
                                  std::size_t* got);

// Whether `handle` is a terminal (a console on Windows).
[[nodiscard]] bool IsTerminal(TFileHandle handle);

// Whether a write failed because its reader has gone (a pipe's, a socket's).
[[nodiscard]] bool IsBrokenPipe(TErrorCode code);

// Whether a call gave up waiting because a request to stop has come.
[[nodiscard]] bool IsGivenUp(TErrorCode code);

// Ends the process the way a program ends whose reader has gone: on POSIX
// systems by the signal SIGPIPE with its default action, as the standard
// tools end in a pipe whose reader stops early (a shell reports status
// 141); where there is no such signal, with status 0. Returns the status to
// exit with, should the signal not end the process.
[[nodiscard]] int EndAfterBrokenPipe();

// Writes `text`, UTF-8, to standard error so that its reader sees its
// characters: to a Windows console as wide text, whatever the console's code
// page; anywhere else as the UTF-8 bytes themselves, on Windows with each
// line that ends in LF alone ended in CR LF, as text lines end there.
// Nothing useful is left to do if standard error itself fails, so nothing is
// reported.
void WriteStandardErrorText(std::string_view text);

// --- Requests to stop --------------------------------------------------------

// The request to stop that has come since CatchStopRequests, 0 while none
// has: on POSIX systems the signal's number, on Windows the console event's
// number plus one. Read once per ticket, so a plain load.
inline std::atomic<int> gStopRequest{0};
static_assert(std::atomic<int>::is_always_lock_free);

[[nodiscard]] inline int StopRequest() { return gStopRequest.load(std::memory_order_relaxed); }

// From here on, a request to stop (SIGINT, SIGTERM or SIGHUP; on Windows
// Ctrl-C, Ctrl-Break or the console closing) is only noted in gStopRequest,
// so that the run can end after a whole line. On POSIX systems only the
// first request counts, however many copies of it arrive, and from then on
// every blocking call is interrupted every 10 ms (by SIGALRM), so that a
// write or an open that waits gives up (IsGivenUp) whenever it began. These
// signals are unblocked, whatever mask the tool's parent passed on, and one
// that was pending then is noted as it is unblocked. On Windows a second
// request ends the process at once, as the first would have. A signal that
// the tool's parent had set to be ignored stays ignored.
void CatchStopRequests();

// Ends the process as `request` would have ended it had it not been caught:
// on POSIX systems by the same signal with its default action (a shell shows
// status 128 + its number). Returns the status to exit with should that not
// end the process.
[[nodiscard]] int EndAfterStopRequest(int request);

// --- Texts -------------------------------------------------------------------

// Text inside the tool is UTF-8: on POSIX systems as the system has it, on
// Windows converted from and to the system's UTF-16 at every call, so no
// character is ever replaced by a code page's nearest one.
inline constexpr bool kUtf8Text = true;
#ifdef _WIN32
// A backslash separates the folders of a path.
inline constexpr bool kBackslashSeparatesFolders = true;
// A text line ends in CR LF.
inline constexpr std::string_view kTextLineEnd = "\r\n";
#else
// A backslash is an ordinary character of a file name.
inline constexpr bool kBackslashSeparatesFolders = false;
// A text line ends in LF.
inline constexpr std::string_view kTextLineEnd = "\n";
#endif

// The executable's file name without its directory; `argv0` where the system
// cannot tell.
[[nodiscard]] std::string ModuleName(const char* argv0);
// The system's description of an error code.
[[nodiscard]] std::string ErrorText(TErrorCode code);

// What a system error code means, where the tool has a message of its own.
enum class EErrorMeaning { FileNotFound, InvalidFilename, TooManyOpenFiles, AccessDenied, Other };
[[nodiscard]] EErrorMeaning ErrorMeaning(TErrorCode code);

}  // namespace ticketgen::platform
