#include "driver/decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ticketgen {
namespace {

// The draw that follows `draw` in lexicographic order, or false after the
// last: the rightmost number that can grow grows by one, and the numbers
// after it follow it one by one.
template <std::size_t Drawn>
bool NextDraw(std::array<std::uint8_t, Drawn>& draw, std::uint8_t pool) {
  for (std::size_t i = Drawn; i-- > 0;) {
    if (draw[i] < pool - (Drawn - 1 - i)) {
      ++draw[i];
      for (std::size_t j = i + 1; j < Drawn; ++j)
        draw[j] = static_cast<std::uint8_t>(draw[j - 1] + 1);
      return true;
    }
  }
  return false;
}

// Every ticket of the lottery, in order, against the lexicographic list of
// all draws, stepped from the first draw by its successor. As the list has
// exactly kRange draws, this shows the numbering is that order, with each
// draw ascending and in 1..Pool.
template <typename Decoder, std::size_t Drawn>
void CheckEveryTicket(const Decoder& decoder, std::uint8_t pool) {
  std::array<std::uint8_t, Drawn> expected{};
  for (std::size_t i = 0; i < Drawn; ++i) expected[i] = static_cast<std::uint8_t>(i + 1);
  std::int32_t ticket = 1;
  for (;; ++ticket) {
    const auto draw = decoder.Decode(ticket);
    if (draw != expected) {
      ADD_FAILURE() << "ticket " << ticket;
      return;
    }
    if (!NextDraw(expected, pool)) break;
  }
  EXPECT_EQ(ticket, Decoder::kRange);
}

TEST(TDrawDecoder, EveryTicketOfMIsTheDrawAtItsPlaceInLexicographicOrder) {
  CheckEveryTicket<decltype(kDecoderM), 5>(kDecoderM, 42);
}

TEST(TDrawDecoder, EveryTicketOfLIsTheDrawAtItsPlaceInLexicographicOrder) {
  CheckEveryTicket<decltype(kDecoderL), 6>(kDecoderL, 49);
}

// Values from an independent computation: the position of each draw in
// Python's itertools.combinations(range(1, n + 1), k), counted from 1.
TEST(TDrawDecoder, KnownDraws) {
  struct Case {
    std::int32_t ticket;
    std::vector<int> draw;
  };
  const Case l_cases[] = {
      {1, {1, 2, 3, 4, 5, 6}},
      {2, {1, 2, 3, 4, 5, 7}},
      {44, {1, 2, 3, 4, 5, 49}},
      {45, {1, 2, 3, 4, 6, 7}},
      {5052573, {4, 8, 17, 31, 45, 46}},
      {9876543, {9, 16, 18, 40, 45, 47}},
      {13983816, {44, 45, 46, 47, 48, 49}},
  };
  for (const Case& c : l_cases) {
    const auto draw = kDecoderL.Decode(c.ticket);
    EXPECT_EQ(std::vector<int>(draw.begin(), draw.end()), c.draw) << "L " << c.ticket;
  }
  const Case m_cases[] = {
      {1, {1, 2, 3, 4, 5}},         {38, {1, 2, 3, 4, 42}},         {39, {1, 2, 3, 5, 6}},
      {123456, {2, 5, 15, 20, 39}}, {850668, {38, 39, 40, 41, 42}},
  };
  for (const Case& c : m_cases) {
    const auto draw = kDecoderM.Decode(c.ticket);
    EXPECT_EQ(std::vector<int>(draw.begin(), draw.end()), c.draw) << "M " << c.ticket;
  }
}

TEST(WriteDrawLine, NumbersWithoutLeadingZerosOneBlankApart) {
  struct Case {
    std::array<std::uint8_t, 6> draw;
    std::string_view line_end;
    std::string line;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, "\n", "1 2 3 4 5 6\n"},
      {{44, 45, 46, 47, 48, 49}, "\n", "44 45 46 47 48 49\n"},
      {{9, 10, 19, 20, 40, 49}, "\r\n", "9 10 19 20 40 49\r\n"},
      {{4, 8, 17, 31, 45, 7}, "\r\n", "4 8 17 31 45 7\r\n"},
  };
  for (const Case& c : cases) {
    std::string buffer(kDecoderL.kMaxLine + 3, '#');
    char* const end = WriteDrawLine(c.draw, c.line_end, buffer.data());
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data())), c.line);
  }
}

}  // namespace
}  // namespace ticketgen
