// The command line: the count syntax, the mode letter and the check of all
// three arguments in the order the tool applies them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ticketgen {

// Ticket ranges: the count of possible draws of each lottery.
inline constexpr std::int32_t kRangeL = 13983816;  // 6 out of 49
inline constexpr std::int32_t kRangeM = 850668;    // 5 out of 42

// Reads a count as a signed 32-bit integer:
//   - leading spaces (0x20 only), then one optional '+' or '-';
//   - '$', 'x', 'X', "0x" or "0X" start 1..8 significant hexadecimal digits
//     (leading zeros unlimited), read as a two's-complement pattern that a
//     '-' negates modulo 2^32;
//   - otherwise decimal digits, at most 2147483647, or 2147483648 after '-';
//   - nothing may follow the digits.
// Returns nothing for text that breaks any of these rules. The value may be
// zero or negative; the caller decides what it accepts.
std::optional<std::int32_t> ParseCount(std::string_view text);

// The ticket range selected by the first character of `mode` (L or M, either
// case, ASCII only); nothing for any other first character.
std::optional<std::int32_t> LotteryRange(std::string_view mode);

struct TRunRequest {
  std::int32_t Range = 0;  // tickets are drawn from 1..Range
  std::int32_t Count = 0;  // 1..2147483647
  std::string FileName;
};

// Either a request or the reason the command line was refused.
struct TCheckedArguments {
  std::optional<TRunRequest> Request;
  std::string Refusal;  // empty when Request is set
};

// The arguments after the program's name, with empty ones dropped.
std::vector<std::string> NonEmptyArguments(int argc, const char* const* argv);

// `text` in single quotes, for naming an argument in a diagnostic.
std::string Quoted(std::string_view text);

// Checks the argument count, then the count, then the mode.
TCheckedArguments CheckArguments(std::span<const std::string> arguments);

}  // namespace ticketgen
