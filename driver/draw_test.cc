#include "driver/draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/arguments.h"

namespace ticketgen {
namespace {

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
      EXPECT_EQ(DrawFromWords(words, range), c.drawn) << "range " << range;
      EXPECT_EQ(words.Taken(), c.taken);
    }
  }
}

std::vector<std::int32_t> Draw4(TIsaacState state, std::int32_t range) {
  std::vector<std::int32_t> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(DrawTicketNumber(state, range));
  return drawn;
}

TEST(DrawTicketNumber, KnownAnswersAfterOneRefillOfTheCountingState) {
  TIsaacState state;
  std::memset(&state, 0, sizeof state);
  for (std::uint32_t i = 0; i < 256; ++i) state.Mem[i] = i;
  IsaacRefill(state);
  EXPECT_EQ(Draw4(state, kRangeM), (std::vector<std::int32_t>{1, 4, 364806, 86541}));
  EXPECT_EQ(Draw4(state, kRangeL), (std::vector<std::int32_t>{1, 4, 364806, 2446215}));

  // The fourth M ticket comes after 29 rejected words: 4 + 29 + 1 taken.
  for (int i = 0; i < 4; ++i) DrawTicketNumber(state, kRangeM);
  EXPECT_EQ(state.Index, 34);
}

TEST(DrawTicketNumber, LeavesTheStateAsDrawingFromIsaacNextValueDoes) {
  TIsaacState state;
  IsaacSeed(state, [](void* buffer, std::int32_t length) {
    std::memset(buffer, 0x3C, static_cast<std::size_t>(length));
    return true;
  });
  TIsaacState reference = state;
  // Enough M tickets to cross many block ends (about 20 words each).
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t range = i % 3 == 0 ? kRangeL : kRangeM;
    ASSERT_EQ(DrawTicketNumber(state, range),
              DrawFromWords([&reference] { return IsaacNextValue(reference); }, range));
    ASSERT_TRUE(state == reference) << "after ticket " << i;
  }
}

TEST(DrawTicketNumber, KnownAnswersAfterSeedingFromZeroBytes) {
  TIsaacState state;
  IsaacSeed(state, [](void* buffer, std::int32_t length) {
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    return true;
  });
  EXPECT_EQ(Draw4(state, kRangeM), (std::vector<std::int32_t>{235879, 730042, 289401, 529357}));
  EXPECT_EQ(Draw4(state, kRangeL),
            (std::vector<std::int32_t>{8066476, 10545616, 2183854, 4310449}));
}

}  // namespace
}  // namespace ticketgen
