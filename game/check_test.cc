// Tests of draws as text, the tiers of a game against a winning draw, and
// the tier table's figures and columns.
#include "game/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <numeric>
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
  if (const auto* rule = std::get_if<TDrawRule>(&parsed)) {
    ADD_FAILURE() << text << ": breaks rule " << static_cast<int>(rule->Broken);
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

// A draw with extras: each pool's main numbers, then '/' and its extras.
TEST(ParseWinningDraw, MainNumbersThenExtras) {
  const auto parsed = ParseWinningDraw(Game("6/45+1/10"), "44 3 11 17 25 38 / 7 1 + 4");
  ASSERT_TRUE(std::holds_alternative<TWinningDraw>(parsed));
  const TWinningDraw& draw = std::get<TWinningDraw>(parsed);
  EXPECT_EQ(draw.Numbers, (std::vector<int>{3, 11, 17, 25, 38, 44, 4}));
  EXPECT_EQ(draw.Extras, (std::vector<std::vector<int>>{{1, 7}, {}}));
}

// The draw of a game read in any pieces gives what the whole text gives.
TEST(TDrawText, SameWhereverTheTextIsCut) {
  const TGame game = Game("5/50+2/12");
  for (const std::string text : {"6,18,25,30,45 + 2,4", "1 2 3 4 5 + 1 2 + 3", "7 7 1 2 3 + 1 2",
                                 "0001 2 3 4 5+1 012", "1 2 3 4 x + 5"}) {
    const auto whole = ParseDraw(game, text);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      TDrawText draw(game, false);
      draw.Add(text.substr(0, cut));
      draw.Add(text.substr(cut));
      if (draw.End()) {
        EXPECT_EQ(std::get<std::vector<int>>(whole), draw.Numbers()) << text << " " << cut;
      } else {
        EXPECT_EQ(std::get<TDrawRule>(whole), draw.Rule()) << text << " " << cut;
      }
    }
  }
}

// Each ticket's tier from a plain set intersection of its numbers with
// each pool's main numbers and, of the rest, with its extras.
std::string PlainTier(const TGame& game, const std::vector<int>& numbers,
                      const TWinningDraw& draw) {
  std::string text;
  std::size_t at = 0;
  for (std::size_t pool = 0; pool < game.Pools().size(); ++pool) {
    const auto begin = numbers.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = begin + game.Pools()[pool].Drawn;
    const auto main_begin = draw.Numbers.begin() + static_cast<std::ptrdiff_t>(at);
    std::vector<int> main;
    std::set_intersection(begin, end, main_begin, main_begin + game.Pools()[pool].Drawn,
                          std::back_inserter(main));
    if (pool > 0) text += "+";
    text += std::to_string(main.size());
    if (!draw.Extras[pool].empty()) {
      std::vector<int> extra;
      std::set_intersection(begin, end, draw.Extras[pool].begin(), draw.Extras[pool].end(),
                            std::back_inserter(extra));
      text += "/" + std::to_string(extra.size());
    }
    at += static_cast<std::size_t>(game.Pools()[pool].Drawn);
  }
  return text;
}

// Every ticket of small games against a draw: each ticket's tier is that
// of a plain set intersection, and each tier holds the tickets its count
// says, in a pool without extras C(K, m) C(N - K, K - m), in one with E
// extras C(K, m) C(E, e) C(N - K - E, K - m - e).
TEST(TTiers, EveryTicketOfSmallGames) {
  struct Case {
    std::string_view game;
    std::string_view draw;
    std::vector<std::string> prize_order;
  };
  const Case cases[] = {
      {"3/10+1/4", "7 2 9 + 3", {"3+1", "3+0", "2+1", "0+1", "2+0", "1+1", "0+0", "1+0"}},
      {"3/10", "7 2 9 / 4", {"3/0", "2/1", "0/1", "2/0", "1/1", "0/0", "1/0"}},
      {"3/10",
       "7 2 9 / 4 5 6 1",
       {"3/0", "0/0", "0/3", "2/0", "1/0", "2/1", "0/1", "1/2", "0/2", "1/1"}},
      {"2/6+2/5", "1 2 / 3 + 1 2 / 3 4", {}},
  };
  for (const Case& c : cases) {
    const TGame game = Game(c.game);
    const TWinningDraw draw = std::get<TWinningDraw>(ParseWinningDraw(game, c.draw));
    const TTiers tiers(game, draw);
    ASSERT_FALSE(tiers.TooMany());
    std::map<std::string, std::uint64_t> counted;
    std::vector<int> numbers(static_cast<std::size_t>(
        std::accumulate(game.Pools().begin(), game.Pools().end(), 0,
                        [](int sum, const TPool& pool) { return sum + pool.Drawn; })));
    for (std::uint64_t ticket = 1; ticket <= game.Range(); ++ticket) {
      game.Unrank(ticket, numbers.data());
      const std::size_t tier = tiers.Tier(numbers.data());
      ASSERT_LT(tier, tiers.Size());
      ASSERT_EQ(tiers.Text(tier), PlainTier(game, numbers, draw)) << c.game << " " << ticket;
      ++counted[tiers.Text(tier)];
    }
    EXPECT_EQ(counted.size(), tiers.Size()) << c.game << ": every tier is reached";
    std::vector<std::string> order;
    std::uint64_t previous = 0;
    for (const std::size_t tier : tiers.PrizeOrder()) {
      EXPECT_EQ(tiers.Tickets(tier), counted[tiers.Text(tier)]) << tiers.Text(tier);
      EXPECT_LE(previous, tiers.Tickets(tier)) << tiers.Text(tier);
      previous = tiers.Tickets(tier);
      EXPECT_EQ(tiers.Find(tiers.Text(tier)), tier);
      order.push_back(tiers.Text(tier));
    }
    if (!c.prize_order.empty()) {
      EXPECT_EQ(order, c.prize_order) << c.game;
    }
  }
}

TEST(TTiers, OnlyTheReachableOnesAndNotTooMany) {
  const TGame game = Game("4/6+1/1");
  const TTiers tiers(game, std::get<TWinningDraw>(ParseWinningDraw(game, "1 2 3 4 + 1")));
  std::vector<std::string> texts;
  for (std::size_t tier = 0; tier < tiers.Size(); ++tier) texts.push_back(tiers.Text(tier));
  // Four of six: at least two of any ticket are winning numbers.
  EXPECT_EQ(texts, (std::vector<std::string>{"4+1", "3+1", "2+1"}));
  EXPECT_FALSE(tiers.Find("1+1"));
  EXPECT_FALSE(tiers.Find("4"));
  // 63 pools of one ticket each have one tier; 63 pools of two, 2^63.
  std::string ones = "1/1";
  std::string twos = "1/2";
  std::string draw = "1";
  for (int pool = 1; pool < 63; ++pool) {
    ones += "+1/1";
    twos += "+1/2";
    draw += "+1";
  }
  const TGame one = Game(ones);
  const TTiers one_tier(one, std::get<TWinningDraw>(ParseWinningDraw(one, draw)));
  EXPECT_FALSE(one_tier.TooMany());
  EXPECT_EQ(one_tier.Size(), 1u);
  const TGame two = Game(twos);
  EXPECT_TRUE(TTiers(two, std::get<TWinningDraw>(ParseWinningDraw(two, draw))).TooMany());
  // 10000 tiers are checked, 20000 are not.
  const TGame most = Game("9/18+9/18+9/18+9/18");
  const std::string nine = "1 2 3 4 5 6 7 8 9";
  const TTiers ten_thousand(most, std::get<TWinningDraw>(ParseWinningDraw(
                                      most, nine + "+" + nine + "+" + nine + "+" + nine)));
  EXPECT_FALSE(ten_thousand.TooMany());
  EXPECT_EQ(ten_thousand.Size(), TTiers::kMost);
  const TGame more = Game("9/18+9/18+9/18+9/18+1/2");
  EXPECT_TRUE(TTiers(more, std::get<TWinningDraw>(ParseWinningDraw(
                               more, nine + "+" + nine + "+" + nine + "+" + nine + "+1")))
                  .TooMany());
}

TEST(ExpectedText, AnIntegerWhenExactElseThreeFiguresInPlainDecimals) {
  const std::uint64_t l = 13983816;
  EXPECT_EQ(ExpectedText(1, l, l), "1");
  EXPECT_EQ(ExpectedText(1, l, 2 * l), "2");
  EXPECT_EQ(ExpectedText(6096454, l, l), "6096454");
  // 2000 x C(6, 3) C(43, 3) / 13983816 = 2000 x 246820 / 13983816 = 35.30...
  EXPECT_EQ(ExpectedText(246820, l, 2000), "35.3");
  EXPECT_EQ(ExpectedText(1, l, 2000), "0.000143");
  EXPECT_EQ(ExpectedText(1, l, 0), "0");
  // Trailing zeros stay: 5 x (5 C(45, 4) / C(50, 5)) x (C(10, 2) / C(12, 2)) = 1.1987.
  EXPECT_EQ(ExpectedText(5 * 148995 * 45, 139838160, 5), "1.20");
  // 2000 x C(43, 6) / 13983816 = 871.9...: no point after the figures.
  EXPECT_EQ(ExpectedText(6096454, l, 2000), "872");
  // 3 x 4 / 6 = 2 exactly, though 6 does not divide 3.
  EXPECT_EQ(ExpectedText(4, 6, 3), "2");
  // Exact halves upwards: 7/160 = 0.04375, 17/80 = 0.2125, 5/2.
  EXPECT_EQ(ExpectedText(7, 160, 1), "0.0438");
  EXPECT_EQ(ExpectedText(17, 80, 1), "0.213");
  EXPECT_EQ(ExpectedText(1, 8, 1), "0.125");
  EXPECT_EQ(ExpectedText(9995, 10000, 1), "1.00");
  EXPECT_EQ(ExpectedText(9994, 10000, 1), "0.999");
  // No e-notation, however small or large: 1 / C(80, 20), and
  // 2^32 x (R - 1) / R for the largest game.
  EXPECT_EQ(ExpectedText(1, 3535316142212174320u, 1), "0.000000000000000000283");
  EXPECT_EQ(ExpectedText(18446744073709551614u, 18446744073709551615u, 4294967295u), "4290000000");
}

TEST(OddsText, OneInTheRangeOverTheTickets) {
  EXPECT_EQ(OddsText(1, 139838160), "1 in 139,838,160");
  EXPECT_EQ(OddsText(20, 139838160), "1 in 6,991,908");
  EXPECT_EQ(OddsText(45, 139838160), "1 in 3,110,000");
  EXPECT_EQ(OddsText(1, 6), "1 in 6");
  EXPECT_EQ(OddsText(4, 6), "1 in 1.50");
  EXPECT_EQ(OddsText(6096454, 13983816), "1 in 2.29");
  EXPECT_EQ(OddsText(1, 999), "1 in 999");
  EXPECT_EQ(OddsText(2, 1999), "1 in 1,000");
  EXPECT_EQ(OddsText(7, 6993), "1 in 999");
  EXPECT_EQ(OddsText(1, 1), "1 in 1");
}

TEST(TierTable, FourRightAlignedColumnsInPrizeOrder) {
  const TGame game = Game("2/4+1/2");
  const TTiers tiers(game, std::get<TWinningDraw>(ParseWinningDraw(game, "1 2 + 1")));
  std::vector<std::uint64_t> counts(tiers.Size());
  std::vector<int> numbers(3);
  for (std::uint64_t ticket = 1; ticket <= game.Range(); ++ticket) {
    game.Unrank(ticket, numbers.data());
    ++counts[tiers.Tier(numbers.data())];
  }
  ++counts[tiers.Tier(numbers.data())];
  EXPECT_EQ(TierTable(game, tiers, counts, "\n"),
            "matched  tickets  expected     odds\n"
            "    2+1        1      1.08  1 in 12\n"
            "    2+0        1      1.08  1 in 12\n"
            "    0+1        1      1.08  1 in 12\n"
            "    0+0        2      1.08  1 in 12\n"
            "    1+1        4      4.33   1 in 3\n"
            "    1+0        4      4.33   1 in 3\n"
            "    all       13        13\n");
}

}  // namespace
}  // namespace ticketgen
