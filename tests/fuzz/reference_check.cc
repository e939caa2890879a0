#include "tests/fuzz/reference_check.h"

#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "driver/arguments.h"

namespace ticketgen::reference {
namespace {

// A natural number of any size, as decimal digits, most significant first,
// without leading zeros ("" is zero).
class TNatural {
 public:
  // this := this * base + digit
  void AppendDigit(unsigned base, unsigned digit) {
    std::string result;
    unsigned carry = digit;
    for (auto it = digits_.rbegin(); it != digits_.rend(); ++it) {
      const unsigned value = static_cast<unsigned>(*it - '0') * base + carry;
      result.insert(result.begin(), static_cast<char>('0' + value % 10));
      carry = value / 10;
    }
    while (carry > 0) {
      result.insert(result.begin(), static_cast<char>('0' + carry % 10));
      carry /= 10;
    }
    const auto first = result.find_first_not_of('0');
    digits_ = first == std::string::npos ? "" : result.substr(first);
  }
  // Compares with a decimal number written without leading zeros.
  bool AtMost(std::string_view limit) const {
    if (digits_.size() != limit.size()) return digits_.size() < limit.size();
    return digits_ <= limit;
  }
  // The value, once AtMost has shown that it fits.
  std::int64_t ToInt64() const { return digits_.empty() ? 0 : std::stoll(digits_); }

 private:
  std::string digits_;
};

enum class EState { Blanks, AfterSign, AfterZero, HexDigits, DecimalDigits };

std::optional<std::int32_t> ReferenceCount(std::string_view text) {
  EState state = EState::Blanks;
  bool negative = false;
  bool hex = false;
  bool any_digit = false;
  TNatural value;
  for (const char c : text) {
    const bool decimal_digit = c >= '0' && c <= '9';
    const bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    switch (state) {
      case EState::Blanks:
        if (c == ' ') continue;
        if (c == '+' || c == '-') {
          negative = c == '-';
          state = EState::AfterSign;
          continue;
        }
        [[fallthrough]];
      case EState::AfterSign:
        if (c == '$' || c == 'x' || c == 'X') {
          hex = true;
          state = EState::HexDigits;
        } else if (c == '0') {
          any_digit = true;
          state = EState::AfterZero;
        } else if (decimal_digit) {
          any_digit = true;
          value.AppendDigit(10, static_cast<unsigned>(c - '0'));
          state = EState::DecimalDigits;
        } else {
          return std::nullopt;
        }
        continue;
      case EState::AfterZero:
        if (c == 'x' || c == 'X') {
          hex = true;
          any_digit = false;  // the 0 was part of the prefix
          state = EState::HexDigits;
          continue;
        }
        state = EState::DecimalDigits;
        [[fallthrough]];
      case EState::DecimalDigits:
        if (!decimal_digit) return std::nullopt;
        any_digit = true;
        value.AppendDigit(10, static_cast<unsigned>(c - '0'));
        continue;
      case EState::HexDigits:
        if (decimal_digit) {
          value.AppendDigit(16, static_cast<unsigned>(c - '0'));
        } else if (hex_letter) {
          value.AppendDigit(16, static_cast<unsigned>((c | 0x20) - 'a' + 10));
        } else {
          return std::nullopt;
        }
        any_digit = true;
        continue;
    }
  }
  if (!any_digit) return std::nullopt;
  if (hex) {
    // At most 8 significant hexadecimal digits: the value is below 2^32.
    if (!value.AtMost("4294967295")) return std::nullopt;
    std::int64_t pattern = value.ToInt64();
    if (negative) pattern = (4294967296 - pattern) % 4294967296;
    return static_cast<std::int32_t>(pattern >= 2147483648 ? pattern - 4294967296 : pattern);
  }
  if (!value.AtMost(negative ? "2147483648" : "2147483647")) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -value.ToInt64() : value.ToInt64());
}

struct TReferenceRequest {
  std::int32_t range;
  std::int32_t count;
  std::string file;
};

std::optional<TReferenceRequest> ReferenceArguments(const std::vector<std::string>& argv) {
  std::vector<std::string> kept;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (!argv[i].empty()) kept.push_back(argv[i]);
  }
  if (kept.size() != 3) return std::nullopt;
  const auto count = ReferenceCount(kept[1]);
  if (!count || *count <= 0) return std::nullopt;
  std::int32_t range = 0;
  switch (kept[0][0]) {
    case 'L':
    case 'l':
      range = 13983816;
      break;
    case 'M':
    case 'm':
      range = 850668;
      break;
    default:
      return std::nullopt;
  }
  return TReferenceRequest{range, *count, kept[2]};
}

std::string Show(const std::optional<std::int32_t>& value) {
  return value ? std::to_string(*value) : std::string("refused");
}

}  // namespace

std::string CompareWithReference(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ostringstream differences;

  const auto expected = ReferenceCount(input);
  const auto actual = ParseCount(input);
  if (expected != actual) {
    differences << "count: reference " << Show(expected) << ", parser " << Show(actual) << "\n";
  }

  std::vector<std::string> argv{"ticketgen"};
  std::size_t start = 0;
  for (std::size_t at = 0; at <= input.size(); ++at) {
    if (at == input.size() || input[at] == '\0') {
      argv.push_back(input.substr(start, at - start));
      start = at + 1;
    }
  }
  std::vector<const char*> pointers;
  for (const auto& a : argv) pointers.push_back(a.c_str());
  const auto kept = NonEmptyArguments(static_cast<int>(pointers.size()), pointers.data());
  const auto check = CheckArguments(kept);
  const auto reference = ReferenceArguments(argv);
  if (check.Request.has_value() != reference.has_value()) {
    differences << "arguments: reference " << (reference ? "accepts" : "refuses") << ", check "
                << (check.Request ? "accepts" : "refuses: " + check.Refusal) << "\n";
  } else if (reference && (check.Request->Range != reference->range ||
                           check.Request->Count != reference->count ||
                           check.Request->FileName != reference->file)) {
    differences << "arguments: reference " << reference->range << "/" << reference->count << "/"
                << reference->file << ", check " << check.Request->Range << "/"
                << check.Request->Count << "/" << check.Request->FileName << "\n";
  }
  if (check.Request.has_value() != check.Refusal.empty()) {
    differences << "arguments: a request must come without a refusal and vice versa\n";
  }
  return differences.str();
}

}  // namespace ticketgen::reference
