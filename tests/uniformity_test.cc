// Evidence that tickets are uniform: an exhaustive check of the draw's
// acceptance rule, and chi-square tests of drawn tickets from a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/arguments.h"
#include "driver/draw.h"
#include "game/game.h"
#include "tests/wide_integer.h"

namespace ticketgen {
namespace {

// Every top-24-bit value v, with varying low bits: accepted as ticket v
// exactly when 1 <= v <= range, otherwise rejected, and the draw takes the
// next word. So each ticket has exactly one accepted value out of 2^24, the
// same odds for all.
TEST(Uniformity, EveryTopValueMapsToOneTicketOrIsRejected) {
  for (const TLottery* lottery : {&kLotteryL, &kLotteryM}) {
    const TWordRule words = GameOfLottery(*lottery).Words();
    const auto range = static_cast<std::uint32_t>(lottery->Range);
    std::uint32_t accepted = 0;
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
      const std::uint64_t ticket = words.Ticket((v << 8) | (v & 0xFF));
      if (v >= 1 && v <= range) {
        ++accepted;
        ASSERT_EQ(ticket, v);
      } else {
        ASSERT_EQ(ticket, 0u) << "value " << v << " was not rejected";
      }
    }
    EXPECT_EQ(accepted, range);
  }
  // And in the draw itself: a rejected word is passed over for the next.
  TIsaacState state;
  IsaacSeed(state, [](void* buffer, std::int32_t length) {
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    return true;
  });
  IsaacRefill(state);
  state.Results[0] = 0xFF;                                             // v = 0
  state.Results[1] = (kRangeM + 1u) << 8;                              // v = R + 1
  state.Results[2] = static_cast<std::uint32_t>(kRangeM) << 8 | 0x7F;  // v = R
  state.Current = 1;
  TDraw draw(GameOfLottery(kLotteryM).Words());
  EXPECT_EQ(draw.DrawTicketNumber(state), static_cast<std::uint64_t>(kRangeM));
  EXPECT_EQ(state.Index, 3);
}

// A fixed seed, so the test gives the same answer on every run.
bool FixedSeed(void* buffer, std::int32_t length) {
  std::uint64_t x = 0x7469636B65746765ull;  // splitmix64 over a constant
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::int32_t i = 0; i < length; ++i) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    bytes[i] = static_cast<unsigned char>(z ^ (z >> 31));
  }
  return true;
}

// Chi-square over 1024 cells of consecutive ticket numbers (their sizes
// differ by one at most; each cell's expectation uses its exact size).
// The bound is the chi-square quantile for 1023 degrees of freedom at
// upper-tail probability 1e-6 (Wilson-Hilferty approximation, 1252.6): a
// correct generator fails it for one seed in a million, and this seed is
// fixed, so the test cannot flake.
TEST(Uniformity, ChiSquareOfTicketsFromAFixedSeed) {
  constexpr int kCells = 1024;
  constexpr int kTickets = 2000000;
  const double df = kCells - 1;
  const double z = 4.7534;  // standard normal upper 1e-6 point
  const double bound = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);

  for (const std::int32_t range : {kRangeL, kRangeM}) {
    const auto cell_of = [range](std::int32_t ticket) {
      return static_cast<int>(std::int64_t{ticket - 1} * kCells / range);
    };
    std::vector<double> cell_size(kCells);
    for (std::int32_t t = 1; t <= range; ++t) cell_size[static_cast<std::size_t>(cell_of(t))]++;

    TIsaacState state;
    IsaacSeed(state, FixedSeed);
    TDraw draw(TWordRule{static_cast<std::uint64_t>(range), 8, false});
    std::vector<double> observed(kCells);
    for (int i = 0; i < kTickets; ++i) {
      const auto ticket = static_cast<std::int32_t>(draw.DrawTicketNumber(state));
      ASSERT_TRUE(ticket >= 1 && ticket <= range);
      observed[static_cast<std::size_t>(cell_of(ticket))]++;
    }
    double chi_square = 0;
    for (std::size_t c = 0; c < kCells; ++c) {
      const double expected = kTickets * cell_size[c] / range;
      chi_square += (observed[c] - expected) * (observed[c] - expected) / expected;
    }
    RecordProperty("chi_square_" + std::to_string(range), std::to_string(chi_square));
    std::ostringstream histogram;
    for (std::size_t c = 0; c < kCells; ++c)
      histogram << observed[c] << (c % 16 == 15 ? "\n" : " ");
    EXPECT_LT(chi_square, bound) << "range " << range << ", histogram of " << kCells << " cells:\n"
                                 << histogram.str();
    // A value far below the mean would mean the tickets are too even to be random.
    EXPECT_GT(chi_square, df / 2) << "range " << range;
  }
}

// The draw of games, one word (3/10+1/4, 480 tickets, each its own cell)
// and two words (20/80, 1024 cells of consecutive tickets whose sizes
// differ by one at most), from the fixed seed. The bound is the upper-tail
// 1e-6 quantile of chi-square for the cells less one (Wilson-Hilferty), as
// above: a correct draw fails it for one seed in a million.
TEST(Uniformity, ChiSquareOfGameTicketsFromAFixedSeed) {
  constexpr int kTickets = 1000000;
  for (const std::string_view text : {"3/10+1/4", "20/80"}) {
    const TGame game = std::get<TGame>(ParseGame(text));
    const std::uint64_t range = game.Range();
    const auto cells = static_cast<std::size_t>(std::min<std::uint64_t>(range, 1024));
    // The cell of a ticket, exact in 128 bits.
    using testing::TWide;
    const auto cell_of = [&](std::uint64_t ticket) {
      return static_cast<std::size_t>((TWide{ticket - 1} * cells / range).Low());
    };
    // Cell c holds the tickets t - 1 in [ceil(c R / cells), ceil((c + 1) R / cells)).
    std::vector<double> cell_size(cells);
    for (std::size_t c = 0; c < cells; ++c) {
      const auto start = [&](std::uint64_t k) {
        return ((TWide{k} * range + cells - 1u) / cells).Low();
      };
      cell_size[c] = static_cast<double>(start(c + 1) - start(c));
    }
    const double df = static_cast<double>(cells) - 1;
    const double z = 4.7534;
    const double bound = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
    TIsaacState state;
    IsaacSeed(state, FixedSeed);
    TDraw draw(game.Words());
    std::vector<double> observed(cells);
    for (int i = 0; i < kTickets; ++i) {
      const std::uint64_t ticket = draw.DrawTicketNumber(state);
      ASSERT_TRUE(ticket >= 1 && ticket <= range);
      observed[cell_of(ticket)]++;
    }
    double chi_square = 0;
    for (std::size_t c = 0; c < cells; ++c) {
      const double expected = kTickets * cell_size[c] / static_cast<double>(range);
      chi_square += (observed[c] - expected) * (observed[c] - expected) / expected;
    }
    std::ostringstream histogram;
    for (std::size_t c = 0; c < cells; ++c) histogram << observed[c] << (c % 16 == 15 ? "\n" : " ");
    EXPECT_LT(chi_square, bound) << text << ", histogram:\n" << histogram.str();
    EXPECT_GT(chi_square, df / 2) << text;
  }
}

// What a user counting equal neighbouring lines would see. A ticket equals
// the one before it with odds 1/range, so the count is Poisson with mean
// tickets/range: 1.20 for 2^24 L tickets, 2.47 for 2^21 M tickets. The bounds
// are the Poisson upper tails at odds below 1e-6 (P(X >= 10 | 1.20) = 5.8e-7,
// P(X >= 14 | 2.47) = 3.6e-7); the seed is fixed, so the test cannot flake.
// Without the draw's skip of repeated generator words the counts are about
// 256 and 31.
TEST(Uniformity, EqualNeighbouringTicketsAsOftenAsChance) {
  struct Case {
    std::int32_t range;
    std::int32_t tickets;
    int bound;  // fails at this count or more
  };
  for (const Case& c : {Case{kRangeL, 1 << 24, 10}, Case{kRangeM, 1 << 21, 14}}) {
    TIsaacState state;
    IsaacSeed(state, FixedSeed);
    TDraw draw(TWordRule{static_cast<std::uint64_t>(c.range), 8, false});
    int equal = 0;
    std::int32_t before = 0;
    for (std::int32_t i = 0; i < c.tickets; ++i) {
      const auto ticket = static_cast<std::int32_t>(draw.DrawTicketNumber(state));
      equal += ticket == before ? 1 : 0;
      before = ticket;
    }
    RecordProperty("equal_neighbours_" + std::to_string(c.range), equal);
    EXPECT_LT(equal, c.bound) << c.tickets << " tickets of range " << c.range << " gave " << equal
                              << " equal neighbours; chance expects "
                              << static_cast<double>(c.tickets) / c.range;
  }
}

}  // namespace
}  // namespace ticketgen
