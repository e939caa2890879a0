// The POSIX side of the platform layer: getrandom, the clocks, the
// standard streams, files and devices, the loops of reads and writes, and
// the signals that ask a run to stop.
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace ticketgen::platform {

namespace {

TErrorCode AcquireSystemRandom() {
  // A zero-length request tells whether the call exists and is allowed: a
  // sandbox may answer ENOSYS or EPERM, and only those refuse. EAGAIN only
  // means the pool is not yet initialised; the real request will wait for
  // it. The buffer is a real one, since user-mode emulators (qemu-user)
  // check the pointer even for a length of 0 and answer EFAULT for none.
  unsigned char probe = 0;
  if (getrandom(&probe, 0, GRND_NONBLOCK) == 0) return 0;
  return errno == ENOSYS || errno == EPERM ? errno : 0;
}

TErrorCode GenerateSystemRandom(void* buffer, std::int32_t length) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t left = length > 0 ? static_cast<std::size_t>(length) : 0;
  while (left > 0) {
    // One call delivers at most 33,554,431 bytes; a signal may cut it short.
    const ssize_t got = getrandom(bytes, left, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += got;
    left -= static_cast<std::size_t>(got);
  }
  return 0;
}

void ReleaseSystemRandom() {}

TErrorCode PerformanceCounter(std::uint32_t* value) {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return errno;
  const auto nanoseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                           static_cast<std::uint64_t>(now.tv_nsec);
  *value = static_cast<std::uint32_t>(nanoseconds);
  return 0;
}

std::uint32_t TickCount() {
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace

const TRandomSource& SystemRandomSource() {
  static constexpr TRandomSource kSource{AcquireSystemRandom, GenerateSystemRandom,
                                         ReleaseSystemRandom, PerformanceCounter, TickCount};
  return kSource;
}

// The arguments arrive split, in argv.
std::optional<TCommandLineText> CommandLineText() { return std::nullopt; }

namespace {

// Puts on descriptor 1, closed, the writing end of a pipe whose reading end
// is closed: an object that no name reaches but those of descriptor 1
// itself (/dev/stdout, /dev/fd/1), so that those are still told apart from
// every file, the null device included; false if it cannot.
bool HoldClosedOutput() {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return false;
  // The reading end takes descriptor 1, the lowest free one, and dup2
  // closes it there.
  const bool held = dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO;
  for (const int end : ends) {
    if (end != STDOUT_FILENO || !held) close(end);
  }
  return held;
}

}  // namespace

TStandardStreams SetUpStandardStreams() {
  // A write to a pipe without reader then fails with EPIPE, and one past the
  // file-size limit (ulimit -f) with EFBIG, and the run reports them.
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
  TStandardStreams streams;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDIN_FILENO) streams.InputClosed = true;
    if (fd == STDOUT_FILENO) {
      streams.Output = EStandardOutput::Closed;
      // Failing that, the null device takes it, and is then taken for
      // standard output.
      if (HoldClosedOutput()) continue;
    }
    // The lowest free descriptor is `fd` itself, since the ones below it are
    // open by now.
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd != fd && null_fd >= 0) close(null_fd);
  }
  return streams;
}

TFileHandle StandardInput() { return STDIN_FILENO; }
TFileHandle StandardOutput() { return STDOUT_FILENO; }
TFileHandle StandardError() { return STDERR_FILENO; }

bool IsStandardOutput(const std::string& name) {
  struct stat file {};
  struct stat output {};
  if (stat(name.c_str(), &file) != 0 || fstat(STDOUT_FILENO, &output) != 0) return false;
  return file.st_dev == output.st_dev && file.st_ino == output.st_ino;
}

bool IsStandardOutputFile(const std::string& name) { return IsStandardOutput(name); }

namespace {

// Where the file `name`, which does not exist, would be: its folder's
// device and inode, and its name there; a dangling symbolic link leads to
// where its target would be. False when the folder cannot be looked up.
struct TPlace {
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Name;
};
bool PlaceOf(std::string name, TPlace* place) {
  // As many links as the system itself follows at most.
  for (int links = 0; links < 40; ++links) {
    struct stat link {};
    if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    std::array<char, 4096> target{};
    const ssize_t length = readlink(name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return false;
    std::string next(target.data(), static_cast<std::size_t>(length));
    const auto slash = name.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, name, 0, slash + 1);
    name = std::move(next);
  }
  const auto slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : name.substr(0, slash);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return false;
  *place = {info.st_dev, info.st_ino, slash == std::string::npos ? name : name.substr(slash + 1)};
  return true;
}

}  // namespace

bool IsSameFile(const std::string& name, const std::string& other) {
  struct stat one {};
  struct stat two {};
  const bool one_exists = stat(name.c_str(), &one) == 0;
  const bool two_exists = stat(other.c_str(), &two) == 0;
  if (one_exists || two_exists) {
    return one_exists && two_exists && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
  }
  TPlace first;
  TPlace second;
  if (!PlaceOf(name, &first) || !PlaceOf(other, &second)) return name == other;
  return first.Device == second.Device && first.Inode == second.Inode && first.Name == second.Name;
}

bool IsSameTerminal(TFileHandle file, TFileHandle output) {
  if (isatty(file) != 1 || isatty(output) != 1) return false;
  struct stat file_info {};
  struct stat output_info {};
  if (fstat(file, &file_info) == 0 && fstat(output, &output_info) == 0 &&
      file_info.st_rdev == output_info.st_rdev) {
    return true;
  }
  // /dev/tty is a device of its own that stands for the controlling
  // terminal; tcgetsid answers only for the controlling terminal, so two
  // handles it answers for with one session are that terminal.
  const pid_t file_session = tcgetsid(file);
  return file_session != -1 && file_session == tcgetsid(output);
}

namespace {

// What a blocking call answers when it has given up for a request to stop.
constexpr TErrorCode kGivenUp = ECANCELED;

}  // namespace

TErrorCode CreateOutputFile(const std::string& name, TFileHandle* handle) {
  int fd = -1;
  // The open of a FIFO waits for a reader; a request to stop ends the wait.
  while ((fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0 &&
         errno == EINTR) {
    if (StopRequest() != 0) return kGivenUp;
  }
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

TErrorCode CreateNewPrivateFile(const std::string& name, TFileHandle* handle) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  // The umask may have taken bits from 0600, even the owner's own.
  if (fchmod(fd, 0600) != 0) {
    const int error = errno;
    (void)close(fd);
    (void)unlink(name.c_str());
    return error;
  }
  *handle = fd;
  return 0;
}

TErrorCode RemoveFile(const std::string& name) { return unlink(name.c_str()) == 0 ? 0 : errno; }

TErrorCode OpenInputFile(const std::string& name, TFileHandle* handle) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

namespace {

// The null device is known by its device numbers, whatever its name.
bool IsNull(const struct stat& info) {
  struct stat null {};
  return S_ISCHR(info.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         info.st_rdev == null.st_rdev;
}

}  // namespace

TErrorCode IsImmediateDevice(TFileHandle handle, bool* is_immediate) {
  struct stat info {};
  if (fstat(handle, &info) != 0) return errno;
  *is_immediate = S_ISCHR(info.st_mode) && !IsNull(info);
  return 0;
}

bool IsNullDevice(TFileHandle handle) {
  struct stat info {};
  return fstat(handle, &info) == 0 && IsNull(info);
}

namespace {

// How long a call that would wait after a request to stop waits on for its
// handle to take more: a reader that is still reading frees room far sooner,
// one that has stopped or never came never does.
constexpr int kGraceMilliseconds = 200;

// Whether `handle` is ready for `events` within the grace, every signal held
// off meanwhile, so that neither the interrupts nor a copy of the request
// cut the grace short.
bool ReadyWithinGrace(TFileHandle handle, short events) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  (void)sigprocmask(SIG_BLOCK, &all, &saved);
  pollfd ready{handle, events, 0};
  const int polled = poll(&ready, 1, kGraceMilliseconds);
  (void)sigprocmask(SIG_SETMASK, &saved, nullptr);
  return polled > 0;
}

// After a read or write of `handle` failed with `error`: 0 when the call is
// worth making again, else the error. An interrupted call is made again at
// once. A descriptor left non-blocking by whoever shares it, and not ready
// for now, is waited for (`events`) instead of having its flags changed
// under them; a peer that has gone or an error wakes the wait too, and the
// next call reports it. Once a request to stop has come, a call that would
// wait, or was interrupted waiting, goes on only while the handle takes more
// within the grace, and is given up otherwise (kGivenUp).
TErrorCode RetryAfter(int error, TFileHandle handle, short events) {
  if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK) return error;
  if (StopRequest() != 0) return ReadyWithinGrace(handle, events) ? 0 : kGivenUp;
  if (error == EINTR) return 0;
  pollfd ready{handle, events, 0};
  if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace

TErrorCode WriteAll(TFileHandle handle, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(handle, data, size);
    if (written < 0) {
      if (const TErrorCode error = RetryAfter(errno, handle, POLLOUT)) return error;
      continue;
    }
    if (written == 0) return EIO;  // no progress on a non-empty write
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

TErrorCode CloseFile(TFileHandle handle) {
  // On Linux the descriptor is gone even when close reports EINTR, so that
  // is not a failure worth reporting.
  if (close(handle) != 0 && errno != EINTR) return errno;
  return 0;
}

TErrorCode ReadSome(TFileHandle handle, char* data, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t read_now = read(handle, data, size);
    if (read_now >= 0) {
      *got = static_cast<std::size_t>(read_now);
      return 0;
    }
    if (const TErrorCode error = RetryAfter(errno, handle, POLLIN)) return error;
  }
}

bool IsTerminal(TFileHandle handle) { return isatty(handle) == 1; }

bool IsBrokenPipe(TErrorCode code) { return code == EPIPE; }

bool IsGivenUp(TErrorCode code) { return code == kGivenUp; }

namespace {

// Ends the process by `signal` with its default action, even where the
// parent left it blocked; returns the status a shell would show.
int EndBySignal(int signal) {
  (void)std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  (void)sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)raise(signal);
  return 128 + signal;
}

}  // namespace

int EndAfterBrokenPipe() { return EndBySignal(SIGPIPE); }

namespace {

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// The period of the interrupts once a request to stop has come.
constexpr long kInterruptNanoseconds = 10000000;

// The timer that sends them, made ready before any request can come, so
// that the handler only starts it; whether it could be made.
timer_t gInterruptTimer{};
bool gHaveInterruptTimer = false;

extern "C" void Interrupt(int /*signal*/) {}

extern "C" void NoteStopRequest(int signal) {
  const int saved_errno = errno;
  int none = 0;
  // Only the first request counts. Copies of it are no second request:
  // timeout(1) sends its signal to the process and then to its group, and
  // both copies arrive.
  if (gStopRequest.compare_exchange_strong(none, signal, std::memory_order_relaxed)) {
    // From now on SIGALRM interrupts every blocking call every 10 ms, so
    // that one entered after the run last looked at the request is
    // interrupted too, and gives up (RetryAfter). timer_settime is safe in
    // a handler.
    if (gHaveInterruptTimer) {
      const itimerspec every{{0, kInterruptNanoseconds}, {0, kInterruptNanoseconds}};
      (void)timer_settime(gInterruptTimer, 0, &every, nullptr);
    }
  }
  errno = saved_errno;
}

}  // namespace

void CatchStopRequests() {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  gHaveInterruptTimer = timer_create(CLOCK_MONOTONIC, &event, &gInterruptTimer) == 0;
  // SIGALRM caught without SA_RESTART, so that it interrupts the call it
  // lands in; harmless before the timer runs, should one be pending.
  struct sigaction interrupt {};
  interrupt.sa_handler = Interrupt;
  sigemptyset(&interrupt.sa_mask);
  (void)sigaction(SIGALRM, &interrupt, nullptr);
  sigset_t caught;
  sigemptyset(&caught);
  sigaddset(&caught, SIGALRM);
  for (const int signal : kStopSignals) {
    sigaddset(&caught, signal);
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = NoteStopRequest;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a request interrupts the call the run is blocked in,
    // which then gives up (RetryAfter, CreateOutputFile).
    action.sa_flags = 0;
    (void)sigaction(signal, &action, nullptr);
  }
  // A parent may pass on a mask that blocks them: the run would then never
  // see a request, or never be interrupted after one.
  (void)sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

int EndAfterStopRequest(int request) { return EndBySignal(request); }

std::string ModuleName(const char* argv0) {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  std::string full = length > 0 ? std::string(path.data(), static_cast<std::size_t>(length))
                                : std::string(argv0 != nullptr ? argv0 : "ticketgen");
  const auto slash = full.find_last_of('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string ErrorText(TErrorCode code) { return std::strerror(code); }

EErrorMeaning ErrorMeaning(TErrorCode code) {
  switch (code) {
    case ENOENT:
      return EErrorMeaning::FileNotFound;
    case ENAMETOOLONG:
      return EErrorMeaning::InvalidFilename;
    case EMFILE:
    case ENFILE:
      return EErrorMeaning::TooManyOpenFiles;
    case EACCES:
    case EPERM:
      return EErrorMeaning::AccessDenied;
    default:
      return EErrorMeaning::Other;
  }
}

// Text needs no conversion.
void WriteStandardErrorText(std::string_view text) {
  (void)WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace ticketgen::platform
