// Tests of games: the reading of a game's name, the numbering of every
// draw of small games in order, worked examples, large games against a wide
// computation, and which words stand for which ticket.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "tests/wide_integer.h"

namespace ticketgen {
namespace {

TGame Game(std::string_view text) {
  auto parsed = ParseGame(text);
  if (const auto* rule = std::get_if<EGameRule>(&parsed)) {
    ADD_FAILURE() << text << " breaks rule " << static_cast<int>(*rule);
    return TGame("1/1", {{1, 1}});
  }
  return std::get<TGame>(std::move(parsed));
}

TEST(ParseGame, AcceptedAndRefused) {
  struct Case {
    std::string_view text;
    std::uint64_t range;  // 0: refused, for breaking `rule`
    EGameRule rule = EGameRule::Shape;
  };
  const EGameRule shape = EGameRule::Shape;
  const EGameRule bounds = EGameRule::Bounds;
  const EGameRule size = EGameRule::Tickets;
  const Case cases[] = {
      {"6/49", 13983816},
      {"5/42", 850668},
      {"6/59", 45057474},
      {"7/47", 62891499},
      {"6/90", 622614630},
      {"20/80", 3535316142212174320u},
      {"5/50+2/12", 139838160},
      {"5/69+1/26", 292201338},
      {"5/70+1/25", 302575350},
      {"1/10", 10},
      {"1/1", 1},
      {"999/999", 1},
      {"1/999", 999},
      {"006/049", 13983816},  // leading zeros
      {"20/80+2/3", 10605948426636522960u},
      {"30/67", 9989690752182277136u},  // more than half of 2^64
      {"1/1+1/1+1/1", 1},
      {"0/49", 0, bounds},
      {"7/6", 0, bounds},
      {"1/1000", 0, bounds},
      {"0/0", 0, bounds},
      {"6/49+0/5", 0, bounds},
      {"6/49+", 0, shape},
      {"+6/49", 0, shape},
      {"6/49++1/2", 0, shape},
      {"6/", 0, shape},
      {"/49", 0, shape},
      {"6-49", 0, shape},
      {"6/49/2", 0, shape},
      {"6", 0, shape},
      {"", 0, shape},
      {" 6/49", 0, shape},
      {"6/49 ", 0, shape},
      {"6 /49", 0, shape},
      {"6/ 49", 0, shape},
      {"6/49 +1/2", 0, shape},
      {"+6/49", 0, shape},
      {"-6/49", 0, shape},
      {"6/+49", 0, shape},
      {"6/4a", 0, shape},
      {"L", 0, shape},
      {"６/49", 0, shape},  // a full-width digit
      {"40/80", 0, size},
      {"20/80+1/6", 0, size},  // 2.1e19
      {"33/66+1/3", 0, size},  // 7.2e18 x 3
      {"1/999+1/999+1/999+1/999+1/999+1/999+1/999", 0, size},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseGame(c.text);
    if (c.range != 0) {
      const auto* game = std::get_if<TGame>(&parsed);
      ASSERT_NE(game, nullptr) << c.text << ": rule "
                               << static_cast<int>(std::get<EGameRule>(parsed));
      EXPECT_EQ(game->Range(), c.range) << c.text;
      EXPECT_EQ(game->Name(), c.text);
    } else {
      const auto* rule = std::get_if<EGameRule>(&parsed);
      ASSERT_NE(rule, nullptr) << c.text << " was accepted";
      EXPECT_EQ(*rule, c.rule) << c.text;
    }
  }
}

// The draws of one pool in lexicographic order: the next draw after `draw`,
// or false after the last.
bool NextPoolDraw(std::vector<int>& draw, int n) {
  const auto k = static_cast<int>(draw.size());
  for (int i = k - 1; i >= 0; --i) {
    auto& at = draw[static_cast<std::size_t>(i)];
    if (at < n - (k - 1 - i)) {
      ++at;
      for (int j = i + 1; j < k; ++j) {
        draw[static_cast<std::size_t>(j)] = draw[static_cast<std::size_t>(j - 1)] + 1;
      }
      return true;
    }
  }
  return false;
}

std::vector<int> FirstPoolDraw(int k) {
  std::vector<int> draw(static_cast<std::size_t>(k));
  std::iota(draw.begin(), draw.end(), 1);
  return draw;
}

std::string DrawText(const std::vector<std::vector<int>>& pools) {
  std::string text;
  for (const auto& pool : pools) {
    if (!text.empty()) text += " +";
    for (const int c : pool) {
      if (!text.empty()) text += ' ';
      text += std::to_string(c);
    }
  }
  return text;
}

// Every ticket of small games against an independent enumeration: an
// odometer over the pools' draws, each pool stepped through its draws in
// lexicographic order, the last pool fastest.
TEST(TGame, SmallGamesNumberEveryDrawInOrder) {
  for (const std::string_view text :
       {"3/10+1/4", "2/5+1/3+1/2", "1/1+2/4", "4/4+1/3", "2/12+3/7"}) {
    const TGame game = Game(text);
    std::vector<std::vector<int>> expected;
    for (const TPool& pool : game.Pools()) expected.push_back(FirstPoolDraw(pool.Drawn));
    std::uint64_t ticket = 1;
    std::vector<char> line(game.MaxLine());
    for (;; ++ticket) {
      std::vector<int> flat;
      for (const auto& pool : expected) flat.insert(flat.end(), pool.begin(), pool.end());
      std::vector<int> numbers(flat.size());
      game.Unrank(ticket, numbers.data());
      ASSERT_EQ(numbers, flat) << text << " ticket " << ticket;
      ASSERT_EQ(game.Rank(flat.data()), ticket) << text;
      char* end = game.WriteDraw(ticket, "\r\n", line.data());
      ASSERT_EQ(std::string(line.data(), end), DrawText(expected) + "\r\n");
      // The odometer: the last pool that can step steps, the later ones restart.
      std::size_t p = expected.size();
      while (p > 0 && !NextPoolDraw(expected[p - 1], game.Pools()[p - 1].Size)) {
        expected[p - 1] = FirstPoolDraw(game.Pools()[p - 1].Drawn);
        --p;
      }
      if (p == 0) break;
    }
    EXPECT_EQ(ticket, game.Range()) << text;
  }
}

TEST(TGame, WorkedExamplesOfATwoPoolGame) {
  const TGame game = Game("5/50+2/12");
  std::vector<char> line(game.MaxLine());
  const auto text = [&](std::uint64_t ticket) {
    return std::string(line.data(), game.WriteDraw(ticket, "\n", line.data()));
  };
  EXPECT_EQ(text(1), "1 2 3 4 5 + 1 2\n");
  EXPECT_EQ(text(66), "1 2 3 4 5 + 11 12\n");
  EXPECT_EQ(text(67), "1 2 3 4 6 + 1 2\n");
  EXPECT_EQ(text(139838160), "46 47 48 49 50 + 11 12\n");
  // The built-in shapes write their draws as the lotteries do.
  const TGame l = Game("6/49");
  EXPECT_EQ(std::string(line.data(), l.WriteDraw(45, "\n", line.data())), "1 2 3 4 6 7\n");
  const TGame big = Game("998/999+1/2");
  std::vector<char> long_line(big.MaxLine());
  const std::string last(long_line.data(), big.WriteDraw(1998, "\n", long_line.data()));
  EXPECT_EQ(last.substr(0, 8), "2 3 4 5 ");
  EXPECT_EQ(last.substr(last.size() - 13), " 998 999 + 2\n");
  // The shapes of L and M followed by another pool are games of their own,
  // not the lotteries.
  const auto game_text = [](std::string_view shape, std::uint64_t ticket) {
    const TGame other = Game(shape);
    std::vector<char> room(other.MaxLine());
    return std::string(room.data(), other.WriteDraw(ticket, "\n", room.data()));
  };
  EXPECT_EQ(game_text("6/49+1/2", 2), "1 2 3 4 5 6 + 2\n");
  EXPECT_EQ(game_text("6/49+1/2", 27967632), "44 45 46 47 48 49 + 2\n");
  EXPECT_EQ(game_text("5/42+2/10", 1), "1 2 3 4 5 + 1 2\n");
  EXPECT_EQ(game_text("5/42+2/10", 38280060), "38 39 40 41 42 + 9 10\n");
}

using testing::TWide;

// C(n, k) by the multiplicative formula in 128 bits.
TWide WideBinomial(int n, int k) {
  if (k < 0 || n < k) return 0;
  TWide value = 1;
  for (int i = 1; i <= k; ++i)
    value = value * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
  return value;
}

// The ticket of a draw, computed apart from the tool's tables: within a
// pool t = C(n, k) - [C(n - c1, k) + ... + C(n - ck, 1)], across pools
// mixed radix, in 128 bits.
TWide WideTicket(const std::vector<TPool>& pools, const std::vector<int>& numbers) {
  TWide ticket = 0;
  std::size_t at = 0;
  for (const TPool& pool : pools) {
    TWide within = WideBinomial(pool.Size, pool.Drawn);
    for (int i = 0; i < pool.Drawn; ++i) {
      within -= WideBinomial(pool.Size - numbers[at++], pool.Drawn - i);
    }
    ticket = ticket * WideBinomial(pool.Size, pool.Drawn) + (within - 1);
  }
  return ticket + 1;
}

// Large games at both ends and at random draws: each draw's ticket from the
// 128-bit reference, unranked back and ranked again.
TEST(TGame, LargeGamesAgreeWithAWideComputation) {
  std::mt19937_64 random(20260101);
  for (const std::string_view text :
       {"20/80", "5/70+1/25", "20/80+2/3", "3/999+1/2+2/60", "7/999", "30/60"}) {
    const TGame game = Game(text);
    std::vector<std::vector<int>> draws;
    std::vector<int> first;
    std::vector<int> last;
    for (const TPool& pool : game.Pools()) {
      for (int i = 1; i <= pool.Drawn; ++i) {
        first.push_back(i);
        last.push_back(pool.Size - pool.Drawn + i);
      }
    }
    draws.push_back(first);
    draws.push_back(last);
    for (int r = 0; r < 2000; ++r) {
      std::vector<int> numbers;
      for (const TPool& pool : game.Pools()) {
        std::vector<int> all(static_cast<std::size_t>(pool.Size));
        std::iota(all.begin(), all.end(), 1);
        std::shuffle(all.begin(), all.end(), random);
        all.resize(static_cast<std::size_t>(pool.Drawn));
        std::sort(all.begin(), all.end());
        numbers.insert(numbers.end(), all.begin(), all.end());
      }
      draws.push_back(numbers);
    }
    for (const auto& draw : draws) {
      const TWide wide = WideTicket(game.Pools(), draw);
      ASSERT_GE(wide, 1u);
      ASSERT_LE(wide, TWide{game.Range()});
      ASSERT_EQ(wide.High(), 0u);
      const std::uint64_t ticket = wide.Low();
      EXPECT_EQ(game.Rank(draw.data()), ticket) << text;
      std::vector<int> numbers(draw.size());
      game.Unrank(ticket, numbers.data());
      EXPECT_EQ(numbers, draw) << text << " ticket " << ticket;
    }
    EXPECT_EQ(WideTicket(game.Pools(), first), TWide{1});
    EXPECT_EQ(WideTicket(game.Pools(), last), TWide{game.Range()});
    TWide product = 1;
    for (const TPool& pool : game.Pools()) product *= WideBinomial(pool.Size, pool.Drawn);
    EXPECT_TRUE(product == TWide{game.Range()}) << text;
  }
}

// The words of a game: the top b bits of one word or, past 32 bits, of
// two, b being the bit length of its range; L and M keep their own, the
// top 24 bits of one word.
TEST(TGame, WordsOfEachShape) {
  struct Case {
    std::string_view game;
    std::uint64_t range;
    unsigned shift;
    bool two_words;
  };
  const Case cases[] = {
      {"1/1", 1, 31, false},
      {"3/10+1/4", 480, 23, false},
      {"6/49", 13983816, 8, false},
      {"5/42", 850668, 12, false},
      {"5/50+2/12", 139838160, 4, false},
      {"32/32+1/1", 1, 31, false},
      {"6/120", 3652745460u, 0, false},  // 32 bits: still one word
      {"20/80", 3535316142212174320u, 2, true},
  };
  for (const Case& c : cases) {
    const TGame game = Game(c.game);
    const TWordRule& words = game.Words();
    EXPECT_EQ(words.Range, c.range) << c.game;
    EXPECT_EQ(words.Shift, c.shift) << c.game;
    EXPECT_EQ(words.TwoWords, c.two_words) << c.game;
  }
  for (const TLottery* lottery : {&kLotteryL, &kLotteryM}) {
    const TWordRule words = GameOfLottery(*lottery).Words();
    EXPECT_EQ(words.Range, static_cast<std::uint64_t>(lottery->Range));
    EXPECT_EQ(words.Shift, 8u);
    EXPECT_FALSE(words.TwoWords);
  }
}

// The rule's values at both ends of the range, for one word and two.
TEST(TWordRule, AcceptsOneToRangeAndNothingElse) {
  struct Case {
    TWordRule words;
    std::uint64_t bits;
    std::uint64_t ticket;  // 0: rejected
  };
  const TWordRule m{850668, 8, false};
  const TWordRule two{3535316142212174320u, 2, true};
  const Case cases[] = {
      {m, 0x000000FF, 0},
      {m, 0x00000100, 1},
      {m, 0x000001FF, 1},
      {m, 850668u << 8 | 0xFF, 850668},
      {m, 850669u << 8, 0},
      {m, 0xFFFFFFFF, 0},
      {two, 3, 0},
      {two, 4, 1},
      {two, 3535316142212174320u << 2 | 3, 3535316142212174320u},
      {two, (3535316142212174320u + 1) << 2, 0},
      {two, ~std::uint64_t{0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.words.Ticket(c.bits), c.ticket) << c.bits;
}

}  // namespace
}  // namespace ticketgen
