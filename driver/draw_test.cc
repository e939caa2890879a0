// Tests of the draw: known answers, the skip of a repeated word, and its
// tickets and state against a plain draw.
#include "driver/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <vector>

#include "game/game.h"
#include "tests/generator_fixtures.h"

namespace ticketgen {
namespace {

using testing::CountingState;
using testing::PlainDraw;
using testing::SeededWithByte;

// The word rules of L and M, and a game's for any range (the top b bits of
// one word or two, b being the bit length of the range).
constexpr TWordRule kWordsL{kRangeL, 8, false};
constexpr TWordRule kWordsM{kRangeM, 8, false};
TWordRule GameWords(std::uint64_t range) {
  const auto bits = static_cast<unsigned>(std::bit_width(range));
  return {range, bits <= 32 ? 32 - bits : 64 - bits, bits > 32};
}

// A generator whose next words are `words`, taken from Results in order
// from Index 0, the word taken before them being `before`.
TIsaacState StateWithWords(std::initializer_list<std::uint32_t> words, std::uint32_t before) {
  TIsaacState state = SeededWithByte<0>();
  IsaacRefill(state);
  std::copy(words.begin(), words.end(), state.Results.begin());
  state.Current = before;
  return state;
}

// The draw on words placed in the generator's results: the tickets and
// the words they took.
TEST(TDraw, WordsGiveTheExpectedTickets) {
  const TWordRule small = GameWords(480);  // 3/10+1/4: b = 9, v = word >> 23
  constexpr std::uint64_t kLarge = 3535316142212174320u;
  const TWordRule large = GameWords(kLarge);  // 20/80: b = 62, v = pair >> 2
  const auto high = [](std::uint64_t v) { return static_cast<std::uint32_t>((v << 2) >> 32); };
  const auto low = [](std::uint64_t v) { return static_cast<std::uint32_t>(v << 2); };
  const auto top_m = static_cast<std::uint32_t>(kRangeM);
  constexpr std::uint32_t kFive = 5u << 8;
  constexpr std::uint32_t kSeven = 7u << 8;
  constexpr std::uint32_t kRejected = 0xFFFFFFFF;
  constexpr std::uint32_t kOther = 0x12345678;
  struct Case {
    const char* what;
    TWordRule words;
    std::uint32_t before;  // the word taken before the first
    std::initializer_list<std::uint32_t> words_given;
    std::vector<std::uint64_t> tickets;
    std::size_t taken;
  };
  const Case cases[] = {
      {"below 256 means v = 0", kWordsM, kOther, {0x00000000, 0x000000FF, 0x00000100}, {1}, 3},
      {"above the range",
       kWordsM,
       kOther,
       {(top_m + 1) << 8, 0xFFFFFFFF, top_m << 8},
       {kRangeM},
       3},
      {"the low 8 bits are ignored",
       kWordsL,
       kOther,
       {static_cast<std::uint32_t>(kRangeL) << 8 | 0xFF, 0x1FF},
       {kRangeL, 1},
       2},
      {"a pair spanning two tickets", kWordsM, 0, {kFive, kFive, kSeven}, {5, 7}, 3},
      {"the first word against the one taken before", kWordsM, kFive, {kFive, kSeven}, {7}, 2},
      {"three equal words give one", kWordsM, 0, {kFive, kFive, kFive, kSeven}, {5, 7}, 4},
      {"a pair of rejected words", kWordsM, 0, {kRejected, kRejected, kFive}, {5}, 3},
      {"a rejected word in between ends the repeat",
       kWordsM,
       0,
       {kFive, kRejected, kFive},
       {5, 5},
       3},
      {"equal tickets from words that differ", kWordsM, 0, {kFive, kFive | 1}, {5, 5}, 2},
      {"a game: v = 0 and R + 1 rejected, R taken",
       small,
       kOther,
       {0x007FFFFF, 481u << 23, (480u << 23) | 0x7FFFFF},
       {480},
       3},
      {"a game: v = 1", small, kOther, {1u << 23}, {1}, 1},
      {"two words: the first the high one", large, kOther, {high(1), low(1)}, {1}, 2},
      {"two words: v = 0, then R + 1 rejected, then R",
       large,
       kOther,
       {0, 3, high(kLarge + 1), low(kLarge + 1), high(kLarge), low(kLarge)},
       {kLarge},
       6},
      {"two words: a repeat inside the pair is skipped",
       large,
       kOther,
       {high(1234567890123), high(1234567890123), low(1234567890123)},
       {1234567890123},
       3},
      {"two words: the low 2 bits are dropped", large, kOther, {0, 7}, {1}, 2},
  };
  for (const Case& c : cases) {
    TIsaacState state = StateWithWords(c.words_given, c.before);
    state.Index = 0;
    TDraw draw(c.words);
    std::vector<std::uint64_t> tickets;
    for (std::size_t i = 0; i < c.tickets.size(); ++i)
      tickets.push_back(draw.DrawTicketNumber(state));
    EXPECT_EQ(tickets, c.tickets) << c.what;
    EXPECT_EQ(state.Index, c.taken) << c.what;
    EXPECT_EQ(state.Current, *(c.words_given.begin() + (c.taken - 1))) << c.what;
  }
}

std::vector<std::uint64_t> DrawFourTickets(TIsaacState state, const TWordRule& words) {
  TDraw draw(words);
  std::vector<std::uint64_t> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(draw.DrawTicketNumber(state));
  return drawn;
}

TEST(TDraw, KnownAnswersAfterOneRefillOfTheCountingState) {
  TIsaacState state = CountingState();
  IsaacRefill(state);
  EXPECT_EQ(DrawFourTickets(state, kWordsM), (std::vector<std::uint64_t>{1, 4, 364806, 86541}));
  EXPECT_EQ(DrawFourTickets(state, kWordsL), (std::vector<std::uint64_t>{1, 4, 364806, 2446215}));

  // The fourth M ticket comes after 29 rejected words: 4 + 29 + 1 taken.
  TDraw draw(kWordsM);
  for (int i = 0; i < 4; ++i) draw.DrawTicketNumber(state);
  EXPECT_EQ(state.Index, 34);
}

TEST(TDraw, KnownAnswersAfterSeedingFromZeroBytes) {
  const TIsaacState state = SeededWithByte<0>();
  EXPECT_EQ(DrawFourTickets(state, kWordsM),
            (std::vector<std::uint64_t>{235879, 730042, 289401, 529357}));
  EXPECT_EQ(DrawFourTickets(state, kWordsL),
            (std::vector<std::uint64_t>{8066476, 10545616, 2183854, 4310449}));
}

// The draw, which skips rejected words through a record made while the
// refill runs, against the plain draw: the same tickets and the same state
// after every ticket, whatever the rule, however the draws of several
// rules take turns on one state, and whatever happens to the state between
// tickets.
TEST(TDraw, LeavesTheStateAsThePlainDrawDoes) {
  // A range that half of all words pass, so that the generator's own
  // repeats often fall in range.
  const TWordRule half{(1 << 23) - 1, 8, false};
  // Games: 5/50+2/12 (28 bits), all 32 bits, 1/1 (one bit), and two words:
  // 20/80, every pair but v = 0, half of all pairs.
  const TWordRule game = GameWords(139838160);
  const TWordRule widest = GameWords(0xFFFFFFFF);
  const TWordRule one = GameWords(1);
  const TWordRule two = GameWords(3535316142212174320u);
  const TWordRule every_pair = GameWords(0xFFFFFFFFFFFFFFFF);
  const TWordRule half_pairs = GameWords(0x100000000);
  struct Case {
    const char* what;
    std::vector<TWordRule> rules;  // each a draw of its own, used in turn
    int tickets;
    // Every so many tickets (0: never) the state is changed between them.
    int take_a_word_every;     // a word is taken with IsaacAdvance
    int force_a_repeat_every;  // Current becomes the next word to be taken
    int repeats_in_range;      // at least this many met (the seed is fixed)
  };
  const Case cases[] = {
      {"M", {kWordsM}, 20000, 0, 0, 0},
      {"L", {kWordsL}, 20000, 0, 0, 0},
      {"repeats of words in range", {half}, 100000, 0, 0, 3},
      {"rules taking turns", {kWordsL, kWordsM, kWordsM, half, game, two}, 20000, 0, 0, 0},
      {"games", {game, widest, one, two, every_pair, half_pairs}, 20000, 0, 0, 0},
      {"a word taken some other way now and then", {kWordsM, game, two}, 20000, 7, 0, 0},
      {"a repeat forced now and then", {half}, 20000, 0, 5, 1000},
      {"a repeat forced now and then, a game", {game}, 20000, 0, 5, 1000},
      {"a repeat forced now and then, two words", {every_pair}, 20000, 0, 3, 1000},
  };
  for (const Case& c : cases) {
    TIsaacState state = SeededWithByte<0x5A>();
    TIsaacState reference = state;
    std::vector<TDraw> draws(c.rules.begin(), c.rules.end());
    int repeats_in_range = 0;
    for (int i = 0; i < c.tickets; ++i) {
      const auto at = static_cast<std::size_t>(i) % c.rules.size();
      const TWordRule& words = c.rules[at];
      if (state.Index < kIsaacBlockWords && state.Results[state.Index] == state.Current &&
          words.Ticket(state.Current) != 0) {
        ++repeats_in_range;
      }
      const std::uint64_t ticket = draws[at].DrawTicketNumber(state);
      ASSERT_EQ(ticket, PlainDraw(reference, words)) << c.what << ", ticket " << i;
      ASSERT_TRUE(state == reference) << c.what << ", after ticket " << i;
      if (c.take_a_word_every != 0 && i % c.take_a_word_every == 0) {
        IsaacAdvance(state);
        IsaacAdvance(reference);
      }
      if (c.force_a_repeat_every != 0 && i % c.force_a_repeat_every == 0 &&
          state.Index < kIsaacBlockWords) {
        state.Current = reference.Current = state.Results[state.Index];
      }
    }
    EXPECT_GE(repeats_in_range, c.repeats_in_range) << c.what;
  }
}

// The generator itself repeats a word now and then; the draw must skip the
// repeat even when it is the first word of a block, the first word the
// record of a refill holds. A state is forced into that shape here:
// Current equal to the next block's first word.
TEST(TDraw, SkipsARepeatAtABlockStart) {
  for (const TWordRule& words :
       {kWordsM, TWordRule{(1 << 23) - 1, 8, false}, kWordsL, GameWords(0xFFFFFFFFFFFFFFFF)}) {
    TIsaacState state = SeededWithByte<0>();
    state.Index = 256;
    TIsaacState refilled = state;
    IsaacRefill(refilled);
    // A block whose first word the draw would take, were it no repeat.
    for (std::uint32_t tries = 0;
         words.Ticket(std::uint64_t{refilled.Results[0]} << (words.TwoWords ? 32 : 0)) == 0;
         ++tries) {
      IsaacRefill(state);
      state.Index = 256;
      refilled = state;
      IsaacRefill(refilled);
      ASSERT_LT(tries, 1000u);
    }
    state.Current = refilled.Results[0];
    TIsaacState reference = state;
    TDraw draw(words);
    const std::uint64_t ticket = draw.DrawTicketNumber(state);
    EXPECT_GE(state.Index, words.TwoWords ? 3 : 2) << "the repeated first word was taken";
    EXPECT_EQ(ticket, PlainDraw(reference, words));
    EXPECT_TRUE(state == reference);
  }
}

// The word before a block's first is the last word of the block before,
// whether the draw took it or not. Here the block's last ticket is
// followed by rejected words, and the next block's first word equals that
// ticket's word: it is no repeat, and is the next ticket.
TEST(TDraw, ABlocksFirstWordFollowsTheLastWordOfTheBlockBefore) {
  TIsaacState state = SeededWithByte<0>();
  TIsaacState next = state;
  IsaacRefill(next);
  for (int tries = 0; kWordsM.Ticket(next.Results[0]) == 0; ++tries) {
    ASSERT_LT(tries, 1000);
    IsaacRefill(state);
    next = state;
    IsaacRefill(next);
  }
  state.Index = 250;
  state.Current = 0;
  state.Results[250] = next.Results[0];
  std::fill(state.Results.begin() + 251, state.Results.end(), 0xFFFFFFFF);  // rejected
  TIsaacState reference = state;
  TDraw draw(kWordsM);
  const std::uint64_t first = draw.DrawTicketNumber(state);
  EXPECT_EQ(first, PlainDraw(reference, kWordsM));
  const std::uint64_t second = draw.DrawTicketNumber(state);
  EXPECT_EQ(second, PlainDraw(reference, kWordsM));
  EXPECT_EQ(second, first);
  EXPECT_EQ(state.Index, 1);
  EXPECT_TRUE(state == reference);
}

// Every draw lies in 1..R, for ranges at the edges of each bit length and
// of one and two words.
TEST(TDraw, TicketsStayInRange) {
  TIsaacState state = SeededWithByte<7>();
  for (const std::uint64_t range :
       {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{480},
        std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x100000000}, std::uint64_t{0x100000001},
        std::uint64_t{0x8000000000000000}, std::uint64_t{0xFFFFFFFFFFFFFFFF}}) {
    TDraw draw(GameWords(range));
    std::uint64_t lowest = range;
    std::uint64_t highest = 0;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t ticket = draw.DrawTicketNumber(state);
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

}  // namespace
}  // namespace ticketgen
