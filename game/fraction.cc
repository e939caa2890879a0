// Decimals of exact fractions: the figures of the tier table.
#include "game/fraction.h"

#include <cstddef>

namespace ticketgen {
namespace {

// `digits` with `separator` between each group of three from the right.
std::string Grouped(const std::string& digits, char separator) {
  if (separator == 0) return digits;
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += separator;
    grouped += digits[at];
  }
  return grouped;
}

}  // namespace

std::string DecimalOfFraction(TUint128 numerator, std::uint64_t denominator, char separator) {
  std::uint64_t rest = 0;
  const std::uint64_t whole = numerator.DivideBy(denominator, &rest);
  if (rest == 0) return Grouped(std::to_string(whole), separator);
  // The digits of the value, the integer part's first ("" for 0), then as
  // many of its fraction's as are needed: up to the first that is not 0,
  // three from it, and one more that decides the rounding.
  std::string digits = whole == 0 ? std::string() : std::to_string(whole);
  const auto point = static_cast<std::ptrdiff_t>(digits.size());
  const auto next_fraction_digit = [&] {
    std::uint64_t digit = TUint128::Product(rest, 10).DivideBy(denominator, &rest);
    digits += static_cast<char>('0' + digit);
  };
  std::size_t first = 0;
  for (;; ++first) {
    if (first == digits.size()) next_fraction_digit();
    if (digits[first] != '0') break;
  }
  while (digits.size() < first + 4) next_fraction_digit();
  // The value, rounded, is figures x 10^exponent with 100 <= figures <= 999.
  int figures = std::stoi(digits.substr(first, 3));
  auto exponent = point - static_cast<std::ptrdiff_t>(first + 3);
  if (digits[first + 3] >= '5') ++figures;
  if (figures == 1000) {
    figures = 100;
    ++exponent;
  }
  std::string text = std::to_string(figures);
  if (exponent >= 0)
    return Grouped(text + std::string(static_cast<std::size_t>(exponent), '0'), separator);
  // A point inside the figures, or zeros between it and them.
  const std::ptrdiff_t integer_digits = 3 + exponent;
  if (integer_digits > 0) {
    const auto split = static_cast<std::size_t>(integer_digits);
    return Grouped(text.substr(0, split), separator) + "." + text.substr(split);
  }
  return "0." + std::string(static_cast<std::size_t>(-integer_digits), '0') + text;
}

}  // namespace ticketgen
