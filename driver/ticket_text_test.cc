// Tests of reading a ticket number from text given in pieces.
#include "driver/ticket_text.h"

#include <gtest/gtest.h>

#include <string>

#include "game/lottery.h"

namespace ticketgen {
namespace {

TEST(ParseTicket, DigitsWithBlanksAroundAndInRange) {
  struct Case {
    std::string text;
    std::int32_t ticket;  // 0: refused
  };
  const Case cases[] = {
      {"1", 1},
      {"13983816", 13983816},
      {"0013983816", 13983816},
      {" \t42 \t", 42},
      {std::string(30, '0') + "7", 7},
      {"", 0},
      {"   ", 0},
      {"0", 0},
      {"13983817", 0},
      {"99999999999999999999999999999", 0},
      {"4294967301", 0},  // 2^32 + 5: read in 32 bits it would wrap round to 5
      {"+5", 0},
      {"-5", 0},
      {"5x", 0},
      {"x5", 0},
      {"4 2", 0},
      {"5\r", 0},
      {"0x10", 0},
      {std::string("5\0", 2), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseTicket(c.text, kRangeL), c.ticket) << "'" << c.text << "'";
  EXPECT_EQ(ParseTicket("850668", kRangeM), 850668);
  // Up to 2^64 - 1, for games: no value wraps round past it.
  constexpr std::uint64_t kMax = 18446744073709551615u;
  EXPECT_EQ(ParseTicket("18446744073709551615", kMax), kMax);
  // The leading zero makes 21 digits, so a limit on length alone would refuse a valid ticket.
  EXPECT_EQ(ParseTicket("018446744073709551615 ", kMax), kMax);
  EXPECT_EQ(ParseTicket("18446744073709551616", kMax), 0u);
  EXPECT_EQ(ParseTicket("18446744073709551617", kMax), 0u);  // 2^64 + 1 would wrap to 1
  // Read digit by digit, this one passes 2^64 already when 1844674407370955162 is multiplied by
  // ten (2^64 + 4); in the two above only adding the last digit does.
  EXPECT_EQ(ParseTicket("18446744073709551625", kMax), 0u);
  EXPECT_EQ(ParseTicket("36893488147419103233", kMax), 0u);
  // A limit above 2^63, which a signed comparison would take for negative.
  EXPECT_EQ(ParseTicket("10605948426636522960", 10605948426636522960u), 10605948426636522960u);
  EXPECT_EQ(ParseTicket("10605948426636522961", 10605948426636522960u), 0u);
  EXPECT_EQ(ParseTicket("2", 1), 0u);
  EXPECT_EQ(ParseTicket("12", 1), 0u);
  EXPECT_EQ(ParseTicket("850669", kRangeM), 0);
}

}  // namespace
}  // namespace ticketgen
