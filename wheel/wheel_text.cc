// The text of a wheel's command line: the guarantee "TifP" and the numbers
// to wheel, a count or a list.
#include "wheel/wheel_text.h"

#include <algorithm>
#include <optional>

namespace ticketgen {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number from 1 to 999 at the start of `text`, taken off it.
std::optional<int> TakeNumber(std::string_view& text) {
  // The view is shortened only on success, so after a failure the caller's text still begins where
  // it did.
  std::size_t digits = 0;
  int value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    // Checked at each digit, so value never passes 9999 and a long run of digits cannot overflow
    // it.
    if (value > 999) return std::nullopt;
    ++digits;
  }
  // Leading zeros pass, 007 giving 7, but a zero alone does not.
  if (digits == 0 || value == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

void TakeBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

}  // namespace

std::variant<TGuarantee, std::string> ParseGuarantee(std::string_view text) {
  const std::string rule =
      "a guarantee is T if P, such as 3if4: T numbers matched when P are drawn";
  TGuarantee guarantee;
  TakeBlanks(text);
  const auto matched = TakeNumber(text);
  TakeBlanks(text);
  // The length is tested before the two letters are read, since text may end right after T.
  if (!matched || text.size() < 2 || (text[0] != 'i' && text[0] != 'I') ||
      (text[1] != 'f' && text[1] != 'F')) {
    return rule;
  }
  text.remove_prefix(2);
  TakeBlanks(text);
  const auto drawn = TakeNumber(text);
  TakeBlanks(text);
  // Anything left after P refuses the whole text, as in 3if4x.
  if (!drawn || !text.empty()) return rule;
  guarantee.Matched = *matched;
  guarantee.Drawn = *drawn;
  return guarantee;
}

std::variant<TWheelNumbers, std::string> ParseWheelNumbers(std::string_view text, int pool) {
  std::vector<int> numbers;
  // A run of separators counts as one, also at either end: ",3,,5 " gives 3 and 5.
  for (;;) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == ',')) text.remove_prefix(1);
    if (text.empty()) break;
    const auto number = TakeNumber(text);
    // A number must end at a separator or the end of the text, so 3-7 is refused rather than read
    // as 3.
    if (!number || (!text.empty() && !IsBlank(text.front()) && text.front() != ',')) {
      return std::string("the numbers are whole numbers from 1 to ") + std::to_string(pool) +
             " separated by blanks or commas, or one number alone, how many";
    }
    numbers.push_back(*number);
  }
  if (numbers.empty()) return std::string("no numbers");
  // A count returns before the test against pool, which holds only for listed numbers.
  if (numbers.size() == 1) return TWheelNumbers{numbers[0], {}};
  // Searched before sorting, so the number named is the first as typed: with pool 49, "60 3 55"
  // names 60.
  const auto beyond =
      std::find_if(numbers.begin(), numbers.end(), [pool](int number) { return number > pool; });
  if (beyond != numbers.end()) {
    return std::to_string(*beyond) + " is not one of the numbers 1 to " + std::to_string(pool);
  }
  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  // Sorting puts equal numbers side by side; the smallest repeated one is named, 4 for "9 4 9 4".
  if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end()) {
    return std::to_string(*twice) + " is there twice";
  }
  return TWheelNumbers{static_cast<int>(sorted.size()), sorted};
}

}  // namespace ticketgen
