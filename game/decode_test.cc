// Tests of the numbering of the built-in lotteries: every ticket of L and M
// is the draw at its place in lexicographic order, and the draw's text.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ticketgen {
namespace {

// The draw that follows `draw` in lexicographic order, or false after the
// last: the rightmost number that can grow grows by one, and the numbers
// after it follow it one by one.
bool NextDraw(std::vector<int>& draw, int pool) {
  const auto drawn = static_cast<int>(draw.size());
  for (int i = drawn; i-- > 0;) {
    const auto at = static_cast<std::size_t>(i);
    if (draw[at] < pool - (drawn - 1 - i)) {
      ++draw[at];
      for (std::size_t j = at + 1; j < draw.size(); ++j) draw[j] = draw[j - 1] + 1;
      return true;
    }
  }
  return false;
}

// Every ticket of the lottery, in order, against the lexicographic list of
// all draws, stepped from the first draw by its successor. As the list has
// exactly C(n, k) draws, this shows the numbering is that order, with each
// draw ascending and in 1..n.
void CheckEveryTicket(const TLottery& lottery) {
  const TGame game = GameOfLottery(lottery);
  std::vector<int> expected(static_cast<std::size_t>(lottery.Drawn));
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  std::vector<int> draw(expected.size());
  std::uint64_t ticket = 1;
  for (;; ++ticket) {
    game.Unrank(ticket, draw.data());
    if (draw != expected) {
      ADD_FAILURE() << "ticket " << ticket;
      return;
    }
    if (!NextDraw(expected, lottery.Pool)) break;
  }
  EXPECT_EQ(ticket, static_cast<std::uint64_t>(lottery.Range));
}

TEST(Unrank, EveryTicketOfMIsTheDrawAtItsPlaceInLexicographicOrder) { CheckEveryTicket(kLotteryM); }

TEST(Unrank, EveryTicketOfLIsTheDrawAtItsPlaceInLexicographicOrder) { CheckEveryTicket(kLotteryL); }

// Values from an independent computation: the position of each draw in
// Python's itertools.combinations(range(1, n + 1), k), counted from 1.
TEST(Unrank, KnownDraws) {
  struct Case {
    const TLottery* lottery;
    std::uint64_t ticket;
    std::vector<int> draw;
  };
  const Case cases[] = {
      {&kLotteryL, 1, {1, 2, 3, 4, 5, 6}},
      {&kLotteryL, 2, {1, 2, 3, 4, 5, 7}},
      {&kLotteryL, 44, {1, 2, 3, 4, 5, 49}},
      {&kLotteryL, 45, {1, 2, 3, 4, 6, 7}},
      {&kLotteryL, 5052573, {4, 8, 17, 31, 45, 46}},
      {&kLotteryL, 9876543, {9, 16, 18, 40, 45, 47}},
      {&kLotteryL, 13983816, {44, 45, 46, 47, 48, 49}},
      {&kLotteryM, 1, {1, 2, 3, 4, 5}},
      {&kLotteryM, 38, {1, 2, 3, 4, 42}},
      {&kLotteryM, 39, {1, 2, 3, 5, 6}},
      {&kLotteryM, 123456, {2, 5, 15, 20, 39}},
      {&kLotteryM, 850668, {38, 39, 40, 41, 42}},
  };
  for (const Case& c : cases) {
    const TGame game = GameOfLottery(*c.lottery);
    std::vector<int> draw(c.draw.size());
    game.Unrank(c.ticket, draw.data());
    EXPECT_EQ(draw, c.draw) << c.lottery->Letter << " " << c.ticket;
    EXPECT_EQ(game.Rank(c.draw.data()), c.ticket) << c.lottery->Letter << " " << c.ticket;
  }
}

// The text of a draw: no leading zeros, one blank apart, then the line
// end, within MaxLine() bytes of room (the buffer is filled with a mark, so
// that what lies past the line shows).
TEST(WriteDraw, NumbersWithoutLeadingZerosOneBlankApart) {
  struct Case {
    std::uint64_t ticket;
    std::string_view line_end;
    std::string line;
  };
  const Case cases[] = {
      {1, "\n", "1 2 3 4 5 6\n"},
      {13983816, "\n", "44 45 46 47 48 49\n"},
      {9876543, "\r\n", "9 16 18 40 45 47\r\n"},
      {5052573, "\r\n", "4 8 17 31 45 46\r\n"},
  };
  const TGame game = GameOfLottery(kLotteryL);
  for (const Case& c : cases) {
    std::string buffer(game.MaxLine(), '#');
    char* const end = game.WriteDraw(c.ticket, c.line_end, buffer.data());
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data())), c.line);
  }
}

}  // namespace
}  // namespace ticketgen
