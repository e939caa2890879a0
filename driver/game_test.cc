#include "driver/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "driver/draw.h"
#include "driver/ticket_set.h"
#include "tests/generator_fixtures.h"
#include "tests/wide_integer.h"

namespace ticketgen {
namespace {

using testing::CountingState;
using testing::SeededWithByte;

TGame Game(std::string_view text) {
  auto parsed = ParseGame(text);
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << *refusal;
    return TGame("1/1", {{1, 1}});
  }
  return std::get<TGame>(std::move(parsed));
}

TEST(ParseGame, AcceptedAndRefused) {
  struct Case {
    std::string_view text;
    std::uint64_t range;  // 0: refused, with `rule` in the diagnostic
    std::string_view rule = {};
  };
  const std::string_view shape = "a game is one or more pools K/N joined by '+'";
  const std::string_view bounds = "a pool K/N needs 1 <= K <= N <= 999";
  const std::string_view size = "a game has at most 18446744073709551615 (2^64 - 1) tickets";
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
      ASSERT_NE(game, nullptr) << c.text << ": " << std::get<std::string>(parsed);
      EXPECT_EQ(game->Range(), c.range) << c.text;
      EXPECT_EQ(game->Name(), c.text);
    } else {
      const auto* refusal = std::get_if<std::string>(&parsed);
      ASSERT_NE(refusal, nullptr) << c.text << " was accepted";
      EXPECT_EQ(refusal->substr(0, 14), "invalid game '") << *refusal;
      EXPECT_NE(refusal->find(c.rule), std::string::npos) << c.text << ": " << *refusal;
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
      char* end = game.WriteDrawLine(ticket, "\r\n", line.data());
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
    return std::string(line.data(), game.WriteDrawLine(ticket, "\n", line.data()));
  };
  EXPECT_EQ(text(1), "1 2 3 4 5 + 1 2\n");
  EXPECT_EQ(text(66), "1 2 3 4 5 + 11 12\n");
  EXPECT_EQ(text(67), "1 2 3 4 6 + 1 2\n");
  EXPECT_EQ(text(139838160), "46 47 48 49 50 + 11 12\n");
  // The built-in shapes write their draws as the lotteries do.
  const TGame l = Game("6/49");
  EXPECT_EQ(std::string(line.data(), l.WriteDrawLine(45, "\n", line.data())), "1 2 3 4 6 7\n");
  const TGame big = Game("998/999+1/2");
  std::vector<char> long_line(big.MaxLine());
  const std::string last(long_line.data(), big.WriteDrawLine(1998, "\n", long_line.data()));
  EXPECT_EQ(last.substr(0, 8), "2 3 4 5 ");
  EXPECT_EQ(last.substr(last.size() - 13), " 998 999 + 2\n");
  // The shapes of L and M followed by another pool are games of their own,
  // not the lotteries.
  const auto game_text = [](std::string_view shape, std::uint64_t ticket) {
    const TGame other = Game(shape);
    std::vector<char> room(other.MaxLine());
    return std::string(room.data(), other.WriteDrawLine(ticket, "\n", room.data()));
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
  for (const std::string_view text : {"20/80", "5/70+1/25", "20/80+2/3", "3/999+1/2+2/60"}) {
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

// A state whose next words are `words`, Current being `before`.
TIsaacState StateWithWords(const std::vector<std::uint32_t>& words, std::uint32_t before) {
  TIsaacState state = CountingState();
  IsaacRefill(state);
  std::copy(words.begin(), words.end(), state.Results.begin());
  state.Current = before;
  return state;
}

// The draw on words placed in the generator's results: the ticket and the
// words it took.
TEST(TGameDraw, WordsGiveTheExpectedTickets) {
  const std::uint64_t small = 480;                   // 3/10+1/4: b = 9, v = word >> 23
  const std::uint64_t large = 3535316142212174320u;  // 20/80: b = 62, v = pair >> 2
  const auto high = [](std::uint64_t v) { return static_cast<std::uint32_t>((v << 2) >> 32); };
  const auto low = [](std::uint64_t v) { return static_cast<std::uint32_t>(v << 2); };
  struct Case {
    const char* what;
    std::uint64_t range;
    std::vector<std::uint32_t> words;
    std::uint64_t ticket;
    std::size_t taken;
  };
  const Case cases[] = {
      {"v = 0 and v = R + 1 rejected, v = R taken",
       small,
       {0x007FFFFF, 481u << 23, (480u << 23) | 0x7FFFFF},
       480,
       3},
      {"v = 1", small, {1u << 23}, 1, 1},
      {"a repeat of the word before is skipped", small, {5u << 23, 5u << 23, 7u << 23}, 7, 3},
      {"two words: the first the high one", large, {high(1), low(1)}, 1, 2},
      {"two words: v = 0, then R + 1 rejected, then R",
       large,
       {0, 3, high(large + 1), low(large + 1), high(large), low(large)},
       large,
       6},
      {"two words: a repeat inside the pair is skipped",
       large,
       {high(1234567890123), high(1234567890123), low(1234567890123)},
       1234567890123,
       3},
      {"two words: the low 2 bits are dropped", large, {0, 7}, 1, 2},
  };
  for (const Case& c : cases) {
    // The word before the first is the same as it, for the repeat case; else
    // some other word.
    const std::uint32_t before = c.words[0] == (5u << 23) ? 5u << 23 : 0x12345678;
    TIsaacState state = StateWithWords(c.words, before);
    const TGameDraw draw(c.range);
    EXPECT_EQ(draw.TwoWords(), c.range == large);
    EXPECT_EQ(draw.Draw(state), c.ticket) << c.what;
    EXPECT_EQ(state.Index, c.taken) << c.what;
    EXPECT_EQ(state.Current, c.words[c.taken - 1]) << c.what;
    if (draw.TwoWords()) {
      // The same from the draw a batch at a time.
      TIsaacState batch_state = StateWithWords(c.words, before);
      std::uint64_t ticket = 0;
      EXPECT_EQ(draw.DrawTwoWordTickets(batch_state, &ticket, 1, [] {}), 1u) << c.what;
      EXPECT_EQ(ticket, c.ticket) << c.what;
      EXPECT_TRUE(batch_state == state) << c.what;
    }
  }
}

// A game of L's shape draws L's tickets from the same state, word for word,
// and the known answers of L after seeding from zero bytes.
TEST(TGameDraw, SixOfFortyNineIsL) {
  TIsaacState game_state = SeededWithByte<0>();
  const TGameDraw draw(kRangeL);
  for (const std::uint64_t known : {8066476u, 10545616u, 2183854u, 4310449u}) {
    EXPECT_EQ(draw.Draw(game_state), known);
  }
  game_state = SeededWithByte<0x5A>();
  TIsaacState l_state = game_state;
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(draw.Draw(game_state),
              static_cast<std::uint64_t>(DrawTicketNumber(l_state, kRangeL)));
  }
  EXPECT_TRUE(game_state == l_state);
}

// A game of two words a try drawn a batch at a time: the same tickets, the
// same words taken and the same state after each batch as DrawTwoWords one
// ticket at a time. Batches of one ticket up to a block's worth; pairs
// lying across two blocks (after a word taken some other way, or a
// repeat); repeats of the word before a pair, inside a pair and at a
// block's start.
TEST(TGameDraw, TwoWordBatchesAreTheTicketsDrawnOneAtATime) {
  constexpr std::uint64_t k20of80 = 3535316142212174320u;
  struct Case {
    const char* what;
    std::uint64_t range;
    // Every so many batches (0: never) the state is changed between them.
    int take_a_word_every;  // a word is taken with IsaacAdvance
    int repeat_every;       // a repeat is placed just ahead
  };
  const Case cases[] = {
      {"20/80", k20of80, 0, 0},
      {"every pair a ticket but v = 0", 0xFFFFFFFFFFFFFFFF, 0, 0},
      {"half of all pairs a ticket", 0x100000000, 0, 0},
      {"a word taken some other way now and then", k20of80, 3, 0},
      {"a repeat now and then", k20of80, 0, 2},
      {"every pair a ticket, a repeat now and then", 0xFFFFFFFFFFFFFFFF, 0, 3},
  };
  // The most tickets each batch may take, in turn: one, a few, and a
  // block's worth.
  constexpr std::size_t kMost[] = {1, 1, 2, 7, kIsaacBlockWords / 2};
  for (const Case& c : cases) {
    const TGameDraw draw(c.range);
    TIsaacState state = SeededWithByte<0x5A>();
    TIsaacState reference = state;
    int repeats = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::size_t most = kMost[static_cast<std::size_t>(i) % std::size(kMost)];
      std::array<std::uint64_t, kIsaacBlockWords / 2> tickets{};
      const std::size_t drawn = draw.DrawTwoWordTickets(state, tickets.data(), most, [] {});
      ASSERT_GE(drawn, 1u) << c.what << ", batch " << i;
      ASSERT_LE(drawn, most) << c.what << ", batch " << i;
      for (std::size_t t = 0; t < drawn; ++t) {
        ASSERT_EQ(tickets[t], draw.DrawTwoWords(reference))
            << c.what << ", batch " << i << ", ticket " << t;
      }
      ASSERT_TRUE(state == reference) << c.what << ", after batch " << i;
      if (c.take_a_word_every != 0 && i % c.take_a_word_every == 0) {
        IsaacAdvance(state);
        IsaacAdvance(reference);
      }
      if (c.repeat_every != 0 && i % c.repeat_every == 0) {
        // In turn: the next word repeats the one taken before it, the word
        // after it repeats the next; at a block's end, the next block's
        // first word repeats the last one taken.
        if (state.Index == kIsaacBlockWords) {
          TIsaacState refilled = state;
          IsaacRefill(refilled);
          state.Current = reference.Current = refilled.Results[0];
        } else if (repeats % 2 == 0 || state.Index + 1u == kIsaacBlockWords) {
          state.Current = reference.Current = state.Results[state.Index];
        } else {
          state.Results[state.Index + 1u] = reference.Results[state.Index + 1u] =
              state.Results[state.Index];
        }
        ++repeats;
      }
    }
  }
}

// Repeats among a block's last words: a batch takes a pair across a repeat
// while the block holds it, and stops before one it does not.
TEST(TGameDraw, TwoWordBatchesMeetRepeatsAtTheBlocksEnd) {
  const TGameDraw draw(0xFFFFFFFFFFFFFFFF);  // every pair a ticket but v = 0
  struct Case {
    std::vector<std::uint32_t> last_six;  // the block's words 250 to 255
    std::size_t tickets;
    std::uint16_t index;  // the state's Index afterwards
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 4, 5}, 2, 254},  // 4 repeated, then half a pair
      {{1, 2, 3, 4, 5, 5}, 2, 254},  // half a pair, then its repeat
      {{1, 2, 3, 3, 4, 5}, 2, 255},  // a pair across a repeat, then half a pair
      {{1, 1, 2, 3, 4, 4}, 2, 255},  // repeats first and last
  };
  for (const Case& c : cases) {
    TIsaacState state = StateWithWords({}, 0);
    std::copy(c.last_six.begin(), c.last_six.end(), state.Results.end() - 6);
    state.Index = kIsaacBlockWords - 6;
    TIsaacState reference = state;
    std::array<std::uint64_t, kIsaacBlockWords / 2> tickets{};
    ASSERT_EQ(draw.DrawTwoWordTickets(state, tickets.data(), tickets.size(), [] {}), c.tickets);
    for (std::size_t t = 0; t < c.tickets; ++t) {
      EXPECT_EQ(tickets[t], draw.DrawTwoWords(reference));
    }
    EXPECT_EQ(state.Index, c.index);
    EXPECT_TRUE(state == reference);
  }
}

// A batch of two-word tickets stops at its block's end, or before half a
// pair: a run of batches refills once a batch, calling `beside` as the
// refill goes, whether the pairs end with the blocks or lie across them.
TEST(TGameDraw, TwoWordBatchesRefillOnceEach) {
  const TGameDraw draw(3535316142212174320u);  // 20/80
  for (const std::uint16_t start : {std::uint16_t{256}, std::uint16_t{255}}) {
    TIsaacState state = SeededWithByte<0x5A>();
    state.Index = start;
    std::array<std::uint64_t, kIsaacBlockWords / 2> tickets{};
    for (int batch = 0; batch < 100; ++batch) {
      const std::uint32_t counter = state.Counter;
      std::size_t besides = 0;
      draw.DrawTwoWordTickets(state, tickets.data(), tickets.size(), [&] { ++besides; });
      EXPECT_EQ(state.Counter, counter + 1) << "start " << start << ", batch " << batch;
      EXPECT_EQ(besides, kIsaacBlockWords / TAcceptedWords::kBesideEvery)
          << "start " << start << ", batch " << batch;
      // What is left of the block holds no ticket: the next one needs the
      // next block.
      TIsaacState next = state;
      (void)draw.DrawTwoWords(next);
      EXPECT_EQ(next.Counter, state.Counter + 1) << "start " << start << ", batch " << batch;
    }
  }
}

// Every draw lies in 1..R, for ranges at the edges of each bit length and
// of one and two words.
TEST(TGameDraw, TicketsStayInRange) {
  TIsaacState state = SeededWithByte<7>();
  for (const std::uint64_t range :
       {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{480},
        std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x100000000}, std::uint64_t{0x100000001},
        std::uint64_t{0x8000000000000000}, std::uint64_t{0xFFFFFFFFFFFFFFFF}}) {
    const TGameDraw draw(range);
    std::uint64_t lowest = range;
    std::uint64_t highest = 0;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t ticket = draw.Draw(state);
      ASSERT_GE(ticket, 1u);
      ASSERT_LE(ticket, range);
      lowest = std::min(lowest, ticket);
      highest = std::max(highest, ticket);
    }
    if (range <= 3) {
      EXPECT_EQ(lowest, 1u) << range;
      EXPECT_EQ(highest, range) << range;
    } else {
      // The top half of the range is reached: no value is cut off.
      EXPECT_GT(highest, range / 2) << range;
    }
  }
}

TEST(TTicketSet, BitmapOrHashTableAlike) {
  for (const std::uint64_t range : {std::uint64_t{1000}, std::uint64_t{1} << 62}) {
    TTicketSet set(range, 300);
    std::mt19937_64 random(5);
    std::vector<std::uint64_t> inserted;
    for (int i = 0; i < 300; ++i) {
      const std::uint64_t ticket = random() % range + 1;
      const bool fresh = std::find(inserted.begin(), inserted.end(), ticket) == inserted.end();
      EXPECT_EQ(set.Insert(ticket), fresh) << ticket;
      if (fresh) inserted.push_back(ticket);
      EXPECT_FALSE(set.Insert(inserted[static_cast<std::size_t>(i) % inserted.size()]));
    }
  }
}

}  // namespace
}  // namespace ticketgen
