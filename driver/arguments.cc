#include "driver/arguments.h"

#include <bit>

namespace ticketgen {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (const char c : digits) {
    const int value = HexDigitValue(c);
    if (value < 0) return std::nullopt;
    if (significant > 0 || value != 0) ++significant;
    if (significant > 8) return std::nullopt;
    pattern = (pattern << 4) | static_cast<std::uint32_t>(value);
  }
  if (negative) pattern = 0u - pattern;
  return std::bit_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

std::optional<std::int32_t> ParseCount(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    return ParseHex(text.substr(1), negative);
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2), negative);
  }
  return ParseDecimal(text, negative);
}

std::optional<std::int32_t> LotteryRange(std::string_view mode) {
  if (mode.empty()) return std::nullopt;
  switch (mode.front()) {
    case 'L':
    case 'l':
      return kRangeL;
    case 'M':
    case 'm':
      return kRangeM;
    default:
      return std::nullopt;
  }
}

std::vector<std::string> NonEmptyArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') arguments.emplace_back(argv[i]);
  }
  return arguments;
}

TCheckedArguments CheckArguments(std::span<const std::string> arguments) {
  if (arguments.size() != 3) {
    return {std::nullopt,
            "expected 3 arguments (mode, count, file), got " + std::to_string(arguments.size())};
  }
  const auto count = ParseCount(arguments[1]);
  if (!count || *count < 1) {
    return {std::nullopt,
            "invalid count " + Quoted(arguments[1]) +
                " (a whole number from 1 to 2147483647, decimal or $/0x hexadecimal)"};
  }
  const auto range = LotteryRange(arguments[0]);
  if (!range) {
    return {std::nullopt,
            "invalid mode " + Quoted(arguments[0]) + " (L for 6 of 49, M for 5 of 42)"};
  }
  return {TRunRequest{*range, *count, std::string(arguments[2])}, {}};
}

}  // namespace ticketgen
