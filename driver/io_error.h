// I/O status codes, their messages, the fatal EInOutError and its report.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace ticketgen {

// The outcome of an output operation. Code 0 is success; otherwise it is the
// operating system's error code, or the tool's own code when OwnCode is set.
struct TIoStatus {
  int Code = 0;
  bool OwnCode = false;

  [[nodiscard]] bool Failed() const { return Code != 0; }
  friend bool operator==(const TIoStatus&, const TIoStatus&) = default;
};

// The tool's own code for writing to a standard output that was not open.
inline constexpr TIoStatus kStdoutNotOpen{105, true};
// The tool's own code for reading a standard input that was not open.
inline constexpr TIoStatus kStdinNotOpen{104, true};

// Identifies the check that found a failure, shown in the report.
enum class ECheckSite : std::uint32_t {
  FileWrite = 0x00000001,
  FileClose = 0x00000002,
  StdoutWrite = 0x00000003,
};

// The message for an I/O status, e.g. "File access denied" or "I/O error 28".
std::string IoErrorMessage(TIoStatus status);

// A failed output operation, which ends the run with the fatal report.
class EInOutError : public std::exception {
 public:
  EInOutError(TIoStatus status, ECheckSite site);
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }
  [[nodiscard]] TIoStatus Status() const { return status_; }
  [[nodiscard]] ECheckSite Site() const { return site_; }
  [[nodiscard]] const std::string& Message() const { return message_; }

 private:
  TIoStatus status_;
  ECheckSite site_;
  std::string message_;
};

// The failure the check at `site` finds in `status`, if any.
inline std::optional<EInOutError> Check(TIoStatus status, ECheckSite site) {
  if (!status.Failed()) return std::nullopt;
  return EInOutError(status, site);
}

// "Exception EInOutError in module <module> at <site>.\r\n<message>.\r\n\r\n",
// the final period left out when the message is empty or ends in one. The
// module's name is escaped as quoted text is (see Escaped), without quotes:
// a file name holding an escape sequence cannot rewrite the terminal.
std::string FatalReport(const std::string& module, const EInOutError& error);

}  // namespace ticketgen
