// The messages of I/O failures, by the meaning of their codes, and the
// report of a fatal one.
#include "driver/io_error.h"

#include <array>

#include "driver/quote.h"
#include "platform/platform.h"

namespace ticketgen {

// A status with OwnCode set skips the lookup by meaning, so its number is always reported as it
// is, even where the system uses the same number for, say, a missing file.
std::string IoErrorMessage(TIoStatus status) {
  if (!status.OwnCode) {
    // Chosen by meaning, since error numbers differ between systems.
    switch (platform::ErrorMeaning(status.Code)) {
      case platform::EErrorMeaning::FileNotFound:
        return "File not found";
      case platform::EErrorMeaning::InvalidFilename:
        return "Invalid filename";
      case platform::EErrorMeaning::TooManyOpenFiles:
        return "Too many open files";
      case platform::EErrorMeaning::AccessDenied:
        return "File access denied";
      case platform::EErrorMeaning::Other:
        break;
    }
  }
  // Reached by own codes and by system codes whose meaning is Other: code 5 of either kind gives
  // "I/O error 5".
  return "I/O error " + std::to_string(status.Code);
}

EInOutError::EInOutError(TIoStatus status, ECheckSite site)
    : status_(status), site_(site), message_(IoErrorMessage(status)) {}

std::string FatalReport(const std::string& module, const EInOutError& error) {
  std::array<char, 8> address{};
  auto value = static_cast<std::uint32_t>(error.Site());
  // Fills from the last digit backwards, lowest four bits first, so leading zeros remain: 0x1A2B
  // becomes 00001A2B.
  for (auto it = address.rbegin(); it != address.rend(); ++it, value >>= 4) {
    *it = "0123456789ABCDEF"[value & 15];
  }
  const std::string& message = error.Message();
  // The empty check must come first, since back() on an empty string is undefined.
  const bool add_period = !message.empty() && message.back() != '.';
  // The digits have no terminating null, so the string is built with an explicit length.
  return "Exception EInOutError in module " + Escaped(module) + " at " +
         std::string(address.data(), address.size()) + ".\r\n" + message + (add_period ? "." : "") +
         "\r\n\r\n";
}

}  // namespace ticketgen
