#include "driver/arguments.h"

#include <gtest/gtest.h>

#include <array>

namespace ticketgen {
namespace {

TEST(ParseCount, AcceptedAndRefusedText) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;  // nothing: the text is refused
  };
  const Case cases[] = {
      {"5", 5},
      {"+5", 5},
      {"007", 7},
      {"$10", 16},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      // Every hexadecimal digit, in both cases, and the characters just
      // outside each digit range.
      {"$9", 9},
      {"$12345678", 0x12345678},
      {"x9ABCDEF", 0x9ABCDEF},
      {"0x9abcdef", 0x9ABCDEF},
      {"$0F0e0D0c", 0x0F0E0D0C},
      {"$/", std::nullopt},
      {"$:", std::nullopt},
      {"$@", std::nullopt},
      {"$`", std::nullopt},
      {"$g", std::nullopt},
      {"1999", 1999},  // the decimal digit 9
      {"-$FFFFFFFF", 1},
      {"2147483647", 2147483647},
      {"$7FFFFFFF", 2147483647},
      {"$7fffffff", 2147483647},
      {"$0000000000007FFFFFFF", 2147483647},  // leading zeros do not count
      {"  12", 12},                           // leading blanks are skipped
      {"0", 0},
      {"-5", -5},
      {"-2147483648", -2147483647 - 1},
      {"$80000000", -2147483647 - 1},  // a two's-complement pattern
      {"$FFFFFFFF", -1},
      {"-0x10", -16},
      {"000000000000000000002147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},  // a ninth significant digit
      {"5a", std::nullopt},
      {"5 ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$0x10", std::nullopt},
      {"00x10", std::nullopt},
      {"1e3", std::nullopt},
      {"/5", std::nullopt},
      {"5:", std::nullopt},
      {"\t5", std::nullopt},  // only 0x20 is a leading blank
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"$G", std::nullopt},
      {"５", std::nullopt},  // a full-width digit is not a digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCount(c.text), c.value) << "text '" << c.text << "'";
  }
}

TEST(LotteryRange, FirstCharacterOnly) {
  struct Case {
    std::string_view mode;
    std::optional<std::int32_t> range;
  };
  const Case cases[] = {
      {"L", kRangeL},      {"l", kRangeL},         {"Lotto", kRangeL}, {"LM", kRangeL},
      {"M", kRangeM},      {"m", kRangeM},         {"ml", kRangeM},    {"K", std::nullopt},
      {"1", std::nullopt}, {"\xCC", std::nullopt}, {"", std::nullopt}, {" L", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LotteryRange(c.mode), c.range) << "mode '" << c.mode << "'";
}

TEST(NonEmptyArguments, DropsEmptyOnesAndTheProgramName) {
  const char* argv[] = {"ticketgen", "L", "", "3", "", "out.txt", nullptr};
  const auto arguments = NonEmptyArguments(6, argv);
  EXPECT_EQ(arguments, (std::vector<std::string>{"L", "3", "out.txt"}));
}

TEST(CheckArguments, ChecksCountThenCountArgumentThenMode) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal_start;  // empty: accepted
  };
  const Case cases[] = {
      {{"L", "3", "f"}, ""},
      {{"L", "3"}, "expected 3 arguments (mode, count, file), got 2"},
      {{"L", "3", "f", "g"}, "expected 3 arguments (mode, count, file), got 4"},
      {{}, "expected 3 arguments (mode, count, file), got 0"},
      {{"K", "0", "f"}, "invalid count '0'"},  // the count is checked before the mode
      {{"L", "-5", "f"}, "invalid count '-5'"},
      {{"K", "3", "f"}, "invalid mode 'K'"},
  };
  for (const Case& c : cases) {
    const TCheckedArguments check = CheckArguments(c.arguments);
    if (c.refusal_start.empty()) {
      ASSERT_TRUE(check.Request.has_value());
      EXPECT_EQ(check.Request->Range, kRangeL);
      EXPECT_EQ(check.Request->Count, 3);
      EXPECT_EQ(check.Request->FileName, "f");
    } else {
      EXPECT_FALSE(check.Request.has_value());
      EXPECT_EQ(check.Refusal.substr(0, c.refusal_start.size()), c.refusal_start);
    }
  }
}

}  // namespace
}  // namespace ticketgen
