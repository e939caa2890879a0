#include "driver/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "driver/arguments.h"
#include "driver/game.h"
#include "tests/generator_fixtures.h"

namespace ticketgen {
namespace {

using testing::CountingState;
using testing::SeededWithByte;

// Hands out a fixed list of words and counts how many were taken.
class TScriptedWords {
 public:
  explicit TScriptedWords(std::vector<std::uint32_t> words) : words_(std::move(words)) {}
  std::uint32_t operator()() {
    EXPECT_LT(taken_, words_.size()) << "the draw took more words than scripted";
    return taken_ < words_.size() ? words_[taken_++] : 0;
  }
  std::size_t Taken() const { return taken_; }

 private:
  std::vector<std::uint32_t> words_;
  std::size_t taken_ = 0;
};

TEST(DrawFromWords, RejectsOutsideOneToRangeAtBothEnds) {
  for (const std::int32_t range : {kRangeL, kRangeM}) {
    const auto top = static_cast<std::uint32_t>(range);
    struct Case {
      std::vector<std::uint32_t> words;
      std::int32_t drawn;
      std::size_t taken;
    };
    const Case cases[] = {
        {{0x00000000, 0x000000FF, 0x00000100}, 1, 3},  // below 256 means v = 0
        {{(top + 1) << 8, 0xFFFFFFFF, top << 8}, range, 3},
        {{(top << 8) | 0xFF}, range, 1},  // the low 8 bits are ignored
        {{0x000001FF}, 1, 1},
    };
    for (const Case& c : cases) {
      TScriptedWords words(c.words);
      std::uint32_t previous = 0x12345678;
      EXPECT_EQ(DrawFromWords(words, previous, range), c.drawn) << "range " << range;
      EXPECT_EQ(words.Taken(), c.taken);
      EXPECT_EQ(previous, c.words[c.taken - 1]);
    }
  }
}

// A ticket must not repeat the one before it more often than chance: a
// word equal to the word taken just before it is skipped, wherever that
// word came from.
TEST(DrawFromWords, SkipsAWordEqualToTheWordBeforeIt) {
  constexpr std::uint32_t kFive = 5u << 8;
  constexpr std::uint32_t kSeven = 7u << 8;
  constexpr std::uint32_t kRejected = 0xFFFFFFFF;
  struct Case {
    const char* what;
    std::uint32_t previous;  // the word taken before the first draw
    std::vector<std::uint32_t> words;
    std::vector<std::int32_t> tickets;
  };
  const Case cases[] = {
      {"a pair spanning two tickets", 0, {kFive, kFive, kSeven}, {5, 7}},
      {"the first word against the one taken before the draw", kFive, {kFive, kSeven}, {7}},
      {"three equal words give one", 0, {kFive, kFive, kFive, kSeven}, {5, 7}},
      {"a pair of rejected words", 0, {kRejected, kRejected, kFive}, {5}},
      {"a rejected word in between ends the repeat", 0, {kFive, kRejected, kFive}, {5, 5}},
      {"equal tickets from words that differ in their low bits", 0, {kFive, kFive | 1}, {5, 5}},
  };
  for (const Case& c : cases) {
    TScriptedWords words(c.words);
    std::uint32_t previous = c.previous;
    std::vector<std::int32_t> tickets;
    while (words.Taken() < c.words.size()) {
      tickets.push_back(DrawFromWords(words, previous, kRangeM));
    }
    EXPECT_EQ(tickets, c.tickets) << c.what;
  }
}

std::vector<std::int32_t> DrawFourTickets(TIsaacState state, std::int32_t range) {
  std::vector<std::int32_t> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(DrawTicketNumber(state, range));
  return drawn;
}

TEST(DrawTicketNumber, KnownAnswersAfterOneRefillOfTheCountingState) {
  TIsaacState state = CountingState();
  IsaacRefill(state);
  EXPECT_EQ(DrawFourTickets(state, kRangeM), (std::vector<std::int32_t>{1, 4, 364806, 86541}));
  EXPECT_EQ(DrawFourTickets(state, kRangeL), (std::vector<std::int32_t>{1, 4, 364806, 2446215}));

  // The fourth M ticket comes after 29 rejected words: 4 + 29 + 1 taken.
  for (int i = 0; i < 4; ++i) DrawTicketNumber(state, kRangeM);
  EXPECT_EQ(state.Index, 34);
}

TEST(DrawTicketNumber, KnownAnswersAfterSeedingFromZeroBytes) {
  const TIsaacState state = SeededWithByte<0>();
  EXPECT_EQ(DrawFourTickets(state, kRangeM),
            (std::vector<std::int32_t>{235879, 730042, 289401, 529357}));
  EXPECT_EQ(DrawFourTickets(state, kRangeL),
            (std::vector<std::int32_t>{8066476, 10545616, 2183854, 4310449}));
}

TEST(DrawTicketNumber, LeavesTheStateAsDrawingFromIsaacNextValueDoes) {
  TIsaacState state = SeededWithByte<0x3C>();
  TIsaacState reference = state;
  // Enough M tickets to cross many block ends (about 20 words each).
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t range = i % 3 == 0 ? kRangeL : kRangeM;
    std::uint32_t previous = reference.Current;
    ASSERT_EQ(DrawTicketNumber(state, range),
              DrawFromWords([&reference] { return IsaacNextValue(reference); }, previous, range));
    ASSERT_TRUE(state == reference) << "after ticket " << i;
  }
}

// The generator itself repeats a word now and then; the draw must skip the
// repeat even when it is the first word of a block or the first word after
// seeding. A state is forced into that shape here: Current equal to the
// next word to be handed out.
TEST(DrawTicketNumber, SkipsARepeatAtABlockStart) {
  TIsaacState state = SeededWithByte<0>();
  state.Index = 256;
  TIsaacState refilled = state;
  IsaacRefill(refilled);
  state.Current = refilled.Results[0];
  const std::int32_t ticket = DrawTicketNumber(state, kRangeL);
  EXPECT_GE(state.Index, 2) << "the repeated first word was taken as a ticket";
  EXPECT_NE(static_cast<std::uint32_t>(ticket), refilled.Results[0] >> 8);
}

// The draws the run loop uses, which skip rejected words through a record
// made while the refill runs and take up to a block's tickets at once,
// against taking words one by one: the same tickets and the same state
// after every draw, whatever the range, however many tickets a draw may
// take, and whatever happens to the state between draws.
TEST(DrawTicketsWithAcceptedWords, LeaveTheStateAsDrawingFromIsaacNextValueDoes) {
  const TWordRange l = LotteryWords(kRangeL);
  const TWordRange m = LotteryWords(kRangeM);
  // A range that half of all words pass the test of, so that the
  // generator's own repeats often fall in range.
  const TWordRange half = LotteryWords((1 << 23) - 1);
  // Games' draws on their own widths: 5/50+2/12 (28 bits), a range of all
  // 32 bits, and 1/1 (one bit).
  const TWordRange game = TGameDraw(139838160).Words();
  const TWordRange widest = TGameDraw(0xFFFFFFFFu).Words();
  const TWordRange one = TGameDraw(1).Words();
  struct Case {
    const char* what;
    std::vector<TWordRange> ranges;  // used in turn, draw by draw
    int draws;
    // Every so many draws (0: never) the state is changed between them.
    int take_a_word_every;     // a word is taken with IsaacAdvance
    int force_a_repeat_every;  // Current becomes the next word to be taken
    int repeats_in_range;      // at least this many met (the seed is fixed)
  };
  const Case cases[] = {
      {"M", {m}, 20000, 0, 0, 0},
      {"L", {l}, 20000, 0, 0, 0},
      {"repeats of words in range", {half}, 100000, 0, 0, 3},
      {"ranges taking turns", {l, m, m, half, game}, 20000, 0, 0, 0},
      {"games", {game, widest, one}, 20000, 0, 0, 0},
      {"a word taken some other way now and then", {m, game}, 20000, 7, 0, 0},
      {"a repeat forced now and then", {half}, 20000, 0, 5, 1000},
      {"a repeat forced now and then, a game", {game}, 20000, 0, 5, 1000},
  };
  // The most tickets each draw may take, in turn: one, a few, and a whole
  // block.
  constexpr std::size_t kMost[] = {1, 1, 2, 7, kIsaacBlockWords};
  for (const Case& c : cases) {
    TIsaacState state = SeededWithByte<0x5A>();
    TIsaacState reference = state;
    TAcceptedWords accepted;
    int repeats_in_range = 0;
    for (int i = 0; i < c.draws; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const TWordRange& words = c.ranges[at % c.ranges.size()];
      const std::size_t most = kMost[at % std::size(kMost)];
      std::array<std::uint32_t, kIsaacBlockWords> tickets{};
      const std::size_t drawn =
          DrawRecordedTickets(state, words, accepted, tickets.data(), most, [] {});
      ASSERT_GE(drawn, 1u) << c.what << ", draw " << i;
      ASSERT_LE(drawn, most) << c.what << ", draw " << i;
      for (std::size_t t = 0; t < drawn; ++t) {
        std::uint32_t previous = reference.Current;
        const std::uint32_t expected = DrawFromWords(
            [&] {
              const std::uint32_t before = reference.Current;
              const std::uint32_t word = IsaacNextValue(reference);
              if (word == before && AcceptsWord(word, word + 1, words)) ++repeats_in_range;
              return word;
            },
            previous, words);
        ASSERT_EQ(tickets[t], expected) << c.what << ", draw " << i << ", ticket " << t;
      }
      ASSERT_TRUE(state == reference) << c.what << ", after draw " << i;
      if (c.take_a_word_every != 0 && i % c.take_a_word_every == 0) {
        IsaacAdvance(state);
        IsaacAdvance(reference);
      }
      if (c.force_a_repeat_every != 0 && i % c.force_a_repeat_every == 0 && state.Index < 256) {
        state.Current = reference.Current = state.Results[state.Index];
      }
    }
    EXPECT_GE(repeats_in_range, c.repeats_in_range) << c.what;
  }
}

// A draw takes its tickets from one block only: as many as the block
// holds when it may take a whole block's worth, and it writes its tickets
// during the refill that starts that block, as it goes.
TEST(DrawTicketsWithAcceptedWords, TakeOneBlockAndRunBesideTheRefill) {
  TIsaacState state = SeededWithByte<0x5A>();
  state.Index = kIsaacBlockWords;
  TAcceptedWords accepted;
  std::array<std::int32_t, kIsaacBlockWords> tickets{};
  for (int block = 0; block < 100; ++block) {
    std::size_t besides = 0;
    const std::size_t drawn =
        DrawTickets(state, kRangeM, accepted, tickets.data(), kIsaacBlockWords, [&] { ++besides; });
    EXPECT_EQ(besides, kIsaacBlockWords / TAcceptedWords::kBesideEvery) << "block " << block;
    std::size_t in_range = 0;
    for (const std::uint32_t word : state.Results) in_range += InRange(word, kRangeM) ? 1u : 0u;
    // No repeat is met with this seed. The rest of the block holds no
    // ticket, so each draw refills.
    EXPECT_EQ(drawn, in_range) << "block " << block;
  }
}

// As SkipsARepeatAtABlockStart, for the refill that makes the record: the
// first word of its block against the word taken before it.
TEST(DrawTicketNumberWithAcceptedWords, SkipsARepeatAtABlockStart) {
  for (const std::int32_t range : {kRangeM, (1 << 23) - 1, kRangeL}) {
    TIsaacState state = SeededWithByte<0>();
    state.Index = 256;
    TIsaacState refilled = state;
    IsaacRefill(refilled);
    // A block whose first word the draw would take, were it no repeat.
    for (std::uint32_t shift = 0; !AcceptsWord(refilled.Results[0], 0, range); ++shift) {
      IsaacRefill(state);
      state.Index = 256;
      refilled = state;
      IsaacRefill(refilled);
      ASSERT_LT(shift, 1000u);
    }
    state.Current = refilled.Results[0];
    TAcceptedWords accepted;
    const std::int32_t ticket = DrawTicketNumber(state, range, accepted);
    EXPECT_GE(state.Index, 2) << "the repeated first word was taken as a ticket";
    EXPECT_NE(static_cast<std::uint32_t>(ticket), refilled.Results[0] >> 8);
  }
}

}  // namespace
}  // namespace ticketgen
