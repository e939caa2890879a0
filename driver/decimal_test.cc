// Tests of the decimal texts of ticket numbers against std::to_chars.
#include "driver/decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ticketgen {
namespace {

// `value` as WriteDecimalLine writes it, with each line end, into a
// buffer marked past the text; the digits, once both agree.
std::string Decimal(std::uint64_t value, EDecimalForm form) {
  std::array<char, 32> buffer{};
  buffer.fill('#');
  const std::string crlf(buffer.data(),
                         WriteDecimalLine(value, form, LineEndWord("\r\n"), buffer.data()));
  const std::string lf(buffer.data(),
                       WriteDecimalLine(value, form, LineEndWord("\n"), buffer.data()));
  if (crlf.size() < 2 || crlf.substr(crlf.size() - 2) != "\r\n" || lf.empty() ||
      lf.back() != '\n' || crlf.substr(0, crlf.size() - 2) != lf.substr(0, lf.size() - 1)) {
    return "line ends differ: " + crlf + "|" + lf;
  }
  return lf.substr(0, lf.size() - 1);
}

std::string ToChars(std::uint64_t value) {
  std::array<char, 20> digits{};
  return {digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr};
}

constexpr std::array kForms = {EDecimalForm::Eight, EDecimalForm::Ten, EDecimalForm::Sixteen,
                               EDecimalForm::TwentyFour};

// Every digit count, both sides of each power of ten, and a sweep through
// the whole range of L, against the standard library's formatting, in
// every form.
TEST(WriteDecimalLine, MatchesToCharsBelowAHundredMillion) {
  std::vector<std::uint32_t> values{0, 13983816, 850668, 16777215, 99999999};
  for (std::uint32_t power = 1; power <= 10000000; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1, 2 * power - 1});
  }
  for (std::uint32_t value = 1; value < (1u << 24); value += 997) values.push_back(value);
  for (const std::uint32_t value : values) {
    for (const EDecimalForm form : kForms) {
      ASSERT_EQ(Decimal(value, form), ToChars(value)) << value << " in form " << int(form);
    }
  }
}

// Longer numbers against the standard library's formatting: both sides of
// every power of ten, the largest values, and random values of every
// length.
TEST(WriteDecimalLine, WideNumbersMatchToChars) {
  std::vector<std::uint64_t> values{0,          1,          139838160,      99999999999999,
                                    UINT32_MAX, UINT64_MAX, UINT64_MAX - 1, 3535316142212174320u};
  for (std::uint64_t power = 10;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    if (power > UINT64_MAX / 10) break;  // 10^19
  }
  std::uint64_t x = 88172645463325252u;  // xorshift64, fixed seed
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    values.push_back(x >> (x % 64));  // every bit length, so every digit count
  }
  for (const std::uint64_t value : values) {
    for (const EDecimalForm form : kForms) {
      if (form < DecimalForm(value)) continue;
      ASSERT_EQ(Decimal(value, form), ToChars(value)) << value << " in form " << int(form);
    }
  }
  EXPECT_EQ(DecimalForm(99999999), EDecimalForm::Eight);
  EXPECT_EQ(DecimalForm(100000000), EDecimalForm::Ten);
  EXPECT_EQ(DecimalForm(9999999999), EDecimalForm::Ten);
  EXPECT_EQ(DecimalForm(10000000000), EDecimalForm::Sixteen);
  EXPECT_EQ(DecimalForm(9999999999999999), EDecimalForm::Sixteen);
  EXPECT_EQ(DecimalForm(10000000000000000), EDecimalForm::TwentyFour);
}

TEST(TCounterText, CountsUpWithACarry) {
  struct Case {
    std::uint32_t start;
    std::vector<std::string> next;  // the texts after each increment
  };
  const Case cases[] = {
      {0, {"1\r", "2\r", "3\r"}},
      {8, {"9\r", "10\r", "11\r"}},
      {9999998, {"9999999\r", "10000000\r", "10000001\r"}},
      {99, {"100\r", "101\r"}},
      {1999, {"2000\r"}},
      {999999999, {"1000000000\r"}},
      {2147483645, {"2147483646\r", "2147483647\r"}},
  };
  for (const Case& c : cases) {
    TCounterText counter(c.start);
    for (const std::string& expected : c.next) {
      counter.Increment();
      EXPECT_EQ(counter.View(), expected) << "counting on from " << c.start;
      std::array<char, 16> written{};
      EXPECT_EQ(std::string_view(written.data(), counter.Write(written.data())), expected)
          << "counting on from " << c.start;
    }
  }
  // Every step from nothing to past 10^5: each carry, and the plain steps
  // after each.
  TCounterText counter;
  std::array<char, 10> digits{};
  for (std::uint32_t count = 1; count <= 123456; ++count) {
    counter.Increment();
    const std::string expected(digits.data(),
                               std::to_chars(digits.data(), digits.data() + 10, count).ptr);
    ASSERT_EQ(counter.View(), expected + "\r");
    // Written as it reads, in one fixed-size copy.
    std::array<char, 16> written{};
    ASSERT_EQ(std::string_view(written.data(), counter.Write(written.data())), counter.View());
  }
}

}  // namespace
}  // namespace ticketgen
