// Tests of the generator: known answers of its refill and seeding, the
// hand-out of words across blocks, and the discard of any count of words
// against as many single steps.
#include "ISAACP/isaacp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tests/generator_fixtures.h"

namespace ticketgen {
namespace {

using testing::CountingState;
using testing::FillWithByte;

// One block is ready and none of it taken: Index is 0 and Counter is 1. Tests overwrite Index to
// start from a chosen position in this known block.
TIsaacState AfterOneRefill() {
  TIsaacState state = CountingState();
  IsaacRefill(state);
  return state;
}

// Writes every byte and still reports failure, so a test can check that seeding goes on with the
// bytes it was given and hands back the false.
bool FillPatternAndFail(void* buffer, std::int32_t length) {
  std::memset(buffer, 0xAB, static_cast<std::size_t>(length));
  return false;
}

// `n` must not exceed 256, the size of Results.
std::vector<std::uint32_t> Prefix(const TIsaacState& state, std::size_t n) {
  return {state.Results.begin(), state.Results.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(IsaacRefill, KnownAnswersOverThreeBlocks) {
  TIsaacState state = CountingState();
  IsaacRefill(state);
  EXPECT_EQ(Prefix(state, 8),
            (std::vector<std::uint32_t>{0x00000001, 0x00000185, 0x00000416, 0x05910657, 0x2553878D,
                                        0x8DC6C993, 0xBADDEF2F, 0x5506557A}));
  EXPECT_EQ(state.Results[255], 0x92C87317u);
  // Each step stores its `last` in Results[i], so after position 255 Last equals the block's final
  // word.
  EXPECT_EQ(state.Last, 0x92C87317u);
  EXPECT_EQ(state.Acc, 0x763B8C2Du);
  EXPECT_EQ(state.Counter, 1u);
  EXPECT_EQ(state.Index, 0);
  EXPECT_EQ((std::vector<std::uint32_t>{state.Mem[0], state.Mem[1], state.Mem[2], state.Mem[3]}),
            (std::vector<std::uint32_t>{0x00000081, 0x00000185, 0x00000797, 0x05910283}));

  // The later blocks also check what is carried over between refills: Mem, Acc, Last and Counter.
  IsaacRefill(state);
  EXPECT_EQ(Prefix(state, 4),
            (std::vector<std::uint32_t>{0xF71226A2, 0xDD4F38A1, 0x9F4E6F74, 0xE5A1B48E}));
  IsaacRefill(state);
  EXPECT_EQ(Prefix(state, 4),
            (std::vector<std::uint32_t>{0x3439DC70, 0xC11FBBF7, 0xC26679CB, 0x97119CD6}));
}

// Worked by hand: Counter and Last become 1 and acc stays 0, so y = (0 + 0) ^ 1 = 1 goes into
// Mem[0]. rotr(1, 10) & 255 is 0, so the second table read sees that new 1 and the word is 1.
// Reading before the store would give 0.
TEST(IsaacRefill, AllZeroStateFirstWord) {
  TIsaacState state;
  std::memset(&state, 0, sizeof state);
  IsaacRefill(state);
  EXPECT_EQ(state.Counter, 1u);
  EXPECT_EQ(state.Results[0], 1u);
}

TEST(IsaacAdvance, RefillsOnlyWhenTheBlockIsUsedUp) {
  // 256 is where taking the last word leaves Index; 65535 is the largest value the field holds.
  // Both must lead to the first word of the second block.
  for (const std::uint16_t exhausted : {std::uint16_t{256}, std::uint16_t{65535}}) {
    TIsaacState state = AfterOneRefill();
    state.Index = exhausted;
    IsaacAdvance(state);
    EXPECT_EQ(state.Current, 0xF71226A2u) << "Index " << exhausted;
    EXPECT_EQ(state.Counter, 2u);
    EXPECT_EQ(state.Index, 1);
  }
  TIsaacState state = AfterOneRefill();
  state.Index = 5;
  EXPECT_EQ(IsaacNextValue(state), 0x8DC6C993u);
  EXPECT_EQ(state.Index, 6);
  EXPECT_EQ(state.Counter, 1u);
  // The block's last word is handed out before the refill.
  state.Index = 255;
  EXPECT_EQ(IsaacNextValue(state), 0x92C87317u);
  EXPECT_EQ(state.Index, 256);
  EXPECT_EQ(state.Counter, 1u);
}

TEST(IsaacDiscard, CrossesABlockLikeSingleAdvances) {
  TIsaacState bulk = AfterOneRefill();
  // 300 = 256 + 44: the first block is used up, one refill follows, and Current is Results[43] of
  // the second block.
  IsaacDiscard(bulk, 300);
  EXPECT_EQ(bulk.Current, 0x8BF184DAu);
  EXPECT_EQ(bulk.Index, 44);
  EXPECT_EQ(bulk.Counter, 2u);

  TIsaacState single = AfterOneRefill();
  for (int i = 0; i < 300; ++i) IsaacAdvance(single);
  EXPECT_TRUE(bulk == single);
}

// From any position in a block, including its last word and its end,
// IsaacDiscard(n) leaves the state exactly as n calls of IsaacAdvance do.
TEST(IsaacDiscard, FromEveryKindOfPositionLikeSingleAdvances) {
  for (const int start : {0, 1, 128, 254, 255, 256}) {
    // The longest case, 600 words from Index 256, takes 256 + 256 + 88 words and needs three
    // refills.
    for (const std::int32_t count : {1, 2, 255, 256, 257, 600}) {
      TIsaacState bulk = AfterOneRefill();
      bulk.Index = static_cast<std::uint16_t>(start);
      TIsaacState single = bulk;
      IsaacDiscard(bulk, count);
      for (std::int32_t i = 0; i < count; ++i) IsaacAdvance(single);
      EXPECT_TRUE(bulk == single) << "from " << start << ", " << count << " words";
    }
  }
}

TEST(IsaacDiscard, ZeroOrNegativeCountChangesNothing) {
  // The last value is the smallest 32-bit integer. Converted to an unsigned size without the sign
  // check, a negative count would become a huge one.
  for (const std::int32_t count : {0, -1, -2147483647 - 1}) {
    const TIsaacState before = AfterOneRefill();
    TIsaacState state = before;
    IsaacDiscard(state, count);
    EXPECT_TRUE(state == before) << count;
  }
}

TEST(IsaacSeed, FromAllZeroBytesKnownAnswers) {
  TIsaacState state;
  EXPECT_TRUE(IsaacSeed(state, FillWithByte<0>));
  // 0xF43 is 3907: 1000000 = 3906 x 256 + 64, so the run ahead uses up 3906 blocks and takes 64
  // words of the next, which leaves Index at 64.
  EXPECT_EQ(state.Counter, 0x00000F43u);
  EXPECT_EQ(state.Index, 64);
  EXPECT_EQ(state.Acc, 0x8C692281u);
  EXPECT_EQ(state.Last, 0x26A6E757u);
  std::vector<std::uint32_t> next;
  for (int i = 0; i < 4; ++i) next.push_back(IsaacNextValue(state));
  EXPECT_EQ(next, (std::vector<std::uint32_t>{0x7B15AC75, 0xA0E9D0B2, 0xFE41C8B7, 0x2152AE90}));
}

TEST(IsaacSeed, PassesOnTheFillResultAndRunsAhead3907Blocks) {
  static_assert(kIsaacRunAheadBlocks == 3906 && kIsaacRunAhead % kIsaacBlockWords == 64);
  TIsaacState state;
  EXPECT_FALSE(IsaacSeed(state, FillPatternAndFail));
  EXPECT_EQ(state.Counter, 0xABABABABu + 3907u);
  EXPECT_EQ(state.Index, 64);
}

// Given bytes seed as a fill of those bytes does, with every word read least
// significant byte first, whatever the machine's byte order.
TEST(IsaacSeedFromBytes, ReadsWordsLittleEndianAndRunsAhead) {
  std::array<std::uint8_t, kIsaacSeedBytes> zeros{};
  TIsaacState from_zeros;
  IsaacSeedFromBytes(from_zeros, zeros);
  TIsaacState filled;
  ASSERT_TRUE(IsaacSeed(filled, FillWithByte<0>));
  EXPECT_EQ(from_zeros, filled);

  std::array<std::uint8_t, kIsaacSeedBytes> bytes{};
  // Neighbouring bytes differ, so a wrong byte order shows: the first four are 03, 0A, 11 and 18
  // hexadecimal, which makes Mem[0] 0x18110A03.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const auto word_at = [&](std::size_t offset) {
    return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
           std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
  };
  // Results, Index and Current can stay zero here: the refill overwrites the first two before
  // reading them, and the discard sets Current.
  TIsaacState expected{};
  for (std::size_t i = 0; i < expected.Mem.size(); ++i) {
    expected.Mem[i] = word_at(offsetof(TIsaacState, Mem) + 4 * i);
  }
  expected.Acc = word_at(offsetof(TIsaacState, Acc));
  expected.Last = word_at(offsetof(TIsaacState, Last));
  expected.Counter = word_at(offsetof(TIsaacState, Counter));
  IsaacRefill(expected);
  IsaacDiscard(expected, kIsaacRunAhead);
  TIsaacState seeded;
  IsaacSeedFromBytes(seeded, bytes);
  EXPECT_EQ(seeded, expected);
  EXPECT_EQ(seeded.Counter, word_at(offsetof(TIsaacState, Counter)) + 3907u);
}

TEST(IsaacSeedFromSystem, DeliversFromTheRealSource) {
  TIsaacState a;
  TIsaacState b;
  // Stops the test if the fallback did the seeding, since the comparison below is meant for the
  // real source.
  ASSERT_TRUE(IsaacSeedFromSystem(a));
  ASSERT_TRUE(IsaacSeedFromSystem(b));
  EXPECT_EQ(a.Index, 64);
  // Two seeds agreeing on a whole block would mean the source is not random.
  EXPECT_NE(a.Results, b.Results);
}

}  // namespace
}  // namespace ticketgen
