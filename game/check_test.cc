#include "game/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "tests/plain_binomial.h"

namespace ticketgen {
namespace {

using testing::PlainBinomial;

TGame Game(std::string_view text) { return std::get<TGame>(ParseGame(text)); }

std::vector<int> Draw(const TGame& game, std::string_view text) {
  auto parsed = ParseDraw(game, text);
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << text << ": " << *refusal;
    return {};
  }
  return std::get<std::vector<int>>(parsed);
}

TEST(ParseDraw, EachPoolSortedInAnyOrderAndSpelling) {
  struct Case {
    std::string_view game;
    std::string_view text;
    std::vector<int> numbers;
  };
  const Case cases[] = {
      {"6/49", "3 11 17 25 38 44", {3, 11, 17, 25, 38, 44}},
      {"6/49", "44,38 , 25\t17  11 3", {3, 11, 17, 25, 38, 44}},
      {"6/49", " 03 011 17 25 38 44 ", {3, 11, 17, 25, 38, 44}},
      {"5/50+2/12", "6,18,25,30,45 + 2,4", {6, 18, 25, 30, 45, 2, 4}},
      {"5/50+2/12", "45 30 25 18 6+4 2", {6, 18, 25, 30, 45, 2, 4}},
      {"1/1", "1", {1}},
      {"2/999+1/1+1/3", "999 1 + 1 + 3", {1, 999, 1, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(Game(c.game), c.text), c.numbers) << c.text;
}

TEST(ParseDraw, RefusedNamingTheRule) {
  struct Case {
    std::string_view game;
    std::string_view text;
    std::string_view rule;
  };
  const Case cases[] = {
      {"6/49", "", "a draw has 6 numbers, this one 0"},
      {"6/49", "1 2 3 4 5", "a draw has 6 numbers, this one 5"},
      {"6/49", "1 2 3 4 5 6 7", "a draw has 6 numbers, this one 7"},
      {"6/49", "1 2 3 4 5 5", "no number is drawn twice"},
      {"6/49", "1 2 3 4 5 50", "each number lies in 1..49"},
      {"6/49", "0 1 2 3 4 5", "each number lies in 1..49"},
      {"6/49", "1 2 3 4 5 99999999999999999999", "each number lies in 1..49"},
      {"6/49", "1 2 3 4 5 x", "a draw is numbers separated by blanks or commas, pools by '+'"},
      {"6/49", "1 2 3 4 5 -6", "a draw is numbers separated by blanks or commas, pools by '+'"},
      {"6/49", "1;2;3;4;5;6", "a draw is numbers separated by blanks or commas, pools by '+'"},
      {"6/49", "1 2 3 + 4 5 6", "a draw has 1 pool, this one 2"},
      {"5/50+2/12", "1 2 3 4 5", "a draw has 2 pools joined by '+', this one 1"},
      {"5/50+2/12", "1 2 3 4 5 + 1 2 + 3", "a draw has 2 pools joined by '+', this one 3"},
      {"5/50+2/12", "1 2 3 4 + 1 2", "a draw has 5 numbers in pool 1, this one 4"},
      {"5/50+2/12", "1 2 3 4 5 + 1 13", "each number lies in 1..12 in pool 2"},
      {"5/50+2/12", "1 2 3 4 5 + 7 7", "no number is drawn twice in pool 2"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseDraw(Game(c.game), c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
    EXPECT_EQ(std::get<std::string>(parsed), c.rule) << c.text;
  }
}

// Every ticket of a small game of two pools against one draw: each
// ticket's matches are those of a plain set intersection, and each tier
// holds the product over the pools of C(K, m) C(N - K, K - m) tickets.
TEST(TMatcher, EveryTicketOfASmallGame) {
  const TGame game = Game("3/10+1/4");
  const std::vector<int> winning = Draw(game, "7 2 9 + 3");
  const TMatcher matcher(game, winning);
  ASSERT_EQ(matcher.Tiers(), 8u);
  std::map<std::vector<int>, std::int64_t> counted;
  std::vector<int> numbers(4);
  for (std::uint64_t ticket = 1; ticket <= game.Range(); ++ticket) {
    game.Unrank(ticket, numbers.data());
    std::vector<int> expected;
    std::size_t at = 0;
    for (const TPool& pool : game.Pools()) {
      const auto begin = static_cast<std::ptrdiff_t>(at);
      const auto end = begin + pool.Drawn;
      std::vector<int> common;
      std::set_intersection(numbers.begin() + begin, numbers.begin() + end, winning.begin() + begin,
                            winning.begin() + end, std::back_inserter(common));
      expected.push_back(static_cast<int>(common.size()));
      at += static_cast<std::size_t>(pool.Drawn);
    }
    const std::vector<int> matches = matcher.Matches(matcher.Tier(numbers.data()));
    ASSERT_EQ(matches, expected) << ticket;
    ++counted[matches];
  }
  const std::vector<std::vector<int>> tiers = TiersOf(game);
  ASSERT_EQ(tiers.size(), 8u);
  EXPECT_EQ(MatchesText(tiers.front()), "3+1");
  EXPECT_EQ(MatchesText(tiers.back()), "0+0");
  for (const std::vector<int>& tier : tiers) {
    const std::int64_t plain = PlainBinomial(3, tier[0]) * PlainBinomial(7, 3 - tier[0]) *
                               PlainBinomial(1, tier[1]) * PlainBinomial(3, 1 - tier[1]);
    EXPECT_EQ(counted[tier], plain) << MatchesText(tier);
    // All tickets once each: the expected count is the count itself.
    EXPECT_EQ(ExpectedText(game, tier, game.Range()), std::to_string(plain));
  }
}

TEST(TiersOf, OnlyTheReachableOnesHighestFirst) {
  std::vector<std::string> texts;
  for (const auto& tier : TiersOf(Game("4/6+1/1"))) texts.push_back(MatchesText(tier));
  // Four of six: at least two of any ticket are winning numbers.
  EXPECT_EQ(texts, (std::vector<std::string>{"4+1", "3+1", "2+1"}));
  EXPECT_EQ(TiersOf(Game("6/49")).size(), 7u);
}

TEST(ExpectedText, AnIntegerWhenExactElseThreeFigures) {
  const TGame l = Game("6/49");
  EXPECT_EQ(ExpectedText(l, {6}, 13983816), "1");
  EXPECT_EQ(ExpectedText(l, {6}, 2 * 13983816), "2");
  EXPECT_EQ(ExpectedText(l, {0}, 13983816), "6096454");
  // 2000 x C(6, 3) C(43, 3) / 13983816 = 2000 x 246820 / 13983816 = 35.30...
  EXPECT_EQ(ExpectedText(l, {3}, 2000), "35.3");
  EXPECT_EQ(ExpectedText(l, {6}, 2000), "0.000143");
  EXPECT_EQ(ExpectedText(l, {6}, 0), "0");
  // Trailing zeros stay, so that only an exact count reads as an integer:
  // 5 x (5 C(45, 4) / C(50, 5)) x (C(10, 2) / C(12, 2)) = 1.1987.
  EXPECT_EQ(ExpectedText(Game("5/50+2/12"), {1, 0}, 5), "1.20");
  // 2000 x C(6, 0) C(43, 6) / 13983816 = 871.9...: no point after the figures.
  EXPECT_EQ(ExpectedText(l, {0}, 2000), "872");
  // 20/80 has more tickets than fit a double's mantissa exactly.
  EXPECT_EQ(ExpectedText(Game("20/80"), {20}, 1), "2.83e-19");
}

TEST(TierTable, ThreeRightAlignedColumns) {
  const TGame game = Game("2/4+1/2");
  const TMatcher matcher(game, Draw(game, "1 2 + 1"));
  std::vector<std::uint64_t> counts(matcher.Tiers());
  std::vector<int> numbers(3);
  for (std::uint64_t ticket = 1; ticket <= game.Range(); ++ticket) {
    game.Unrank(ticket, numbers.data());
    ++counts[matcher.Tier(numbers.data())];
  }
  ++counts[matcher.Tier(numbers.data())];
  EXPECT_EQ(TierTable(game, counts, "\n"),
            "matched  tickets  expected\n"
            "    2+1        1      1.08\n"
            "    2+0        1      1.08\n"
            "    1+1        4      4.33\n"
            "    1+0        4      4.33\n"
            "    0+1        1      1.08\n"
            "    0+0        2      1.08\n"
            "    all       13        13\n");
}

}  // namespace
}  // namespace ticketgen
