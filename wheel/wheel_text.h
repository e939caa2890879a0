// The text of a wheel's command line: the guarantee "TifP" and the numbers
// to wheel, a count or a list. Pure computation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ticketgen {

// "T if P": T numbers matched when P of the wheel's are drawn.
struct TGuarantee {
  int Matched = 0;  // T
  int Drawn = 0;    // P
};

// Reads a guarantee, written as players write it: T, "if" (either case),
// P, with blanks allowed around "if" ("3if4", "3 if 4"), T and P decimal
// from 1 to 999. Either the guarantee or the rule the text breaks.
std::variant<TGuarantee, std::string> ParseGuarantee(std::string_view text);

// The numbers to wheel: one number alone is how many, to be drawn at
// random (an empty list); several, separated by blanks and/or commas, are
// the numbers themselves, in any order, each from 1 to `pool` and none
// twice (returned ascending). Either the count and the list, or the rule
// the text breaks.
struct TWheelNumbers {
  int Count = 0;
  std::vector<int> Numbers;  // empty: Count numbers drawn at random
};
std::variant<TWheelNumbers, std::string> ParseWheelNumbers(std::string_view text, int pool);

// A wheel asked for on the command line.
struct TWheelRequest {
  TWheelNumbers Numbers;
  TGuarantee Guarantee;
  std::uint32_t Effort = 1;  // the search's work, in times the default
};

// The most --effort takes.
inline constexpr std::uint32_t kMaxEffort = 1000;

}  // namespace ticketgen
