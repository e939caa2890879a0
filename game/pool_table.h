// The tables that unrank one pool's draws, how they are built, and the
// unranking itself. The same code builds them at run time for any pool and
// at compile time for the built-in shapes, whose unranking then reads its
// levels' positions and shifts as constants.
//
// At level j (K down to 1: j numbers still to find) the candidates are
// m = j - 1 + e for e = 0..N - K, and C(m, j) = C(j - 1 + e, j) is counted
// at Counts[(K - j) x Stride + e], with one entry more past the last, which
// no r reaches. Level 1 needs no table: there C(m, 1) = m.
//
// At each level j >= 2, r's bucket r >> Shift holds a guess, e >> Scale of
// the smallest r in the bucket: the e of any r in it is the guess << Scale
// or a little more. Buckets are narrow where C(m, j) grows fast, which is
// where nearly all tickets are, so a guess is nearly always right.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/game.h"

namespace ticketgen::pool_table {

struct TLevel {
  std::uint32_t CountsAt = 0;   // where the level's counts start, e = 0
  std::uint32_t GuessesAt = 0;  // where its guesses start
  unsigned Shift = 0;
  int First = 0;  // the number of e = 0, N - (j - 1)
};

constexpr std::size_t Stride(TPool pool) {
  return static_cast<std::size_t>(pool.Size - pool.Drawn) + 2;
}
constexpr std::size_t CountsSize(TPool pool) {
  return static_cast<std::size_t>(pool.Drawn) * Stride(pool);
}
constexpr std::size_t LevelsSize(TPool pool) { return static_cast<std::size_t>(pool.Drawn) - 1; }

// C(j - 1 + e, j) for e = 0..N - K + 1, levels j = K first: 0 at e = 0,
// then by Pascal's rule C(j - 1 + e, j) = C(j - 2 + e, j - 1) + C(j - 2 + e, j),
// level j from level j - 1, C(e, 1) = e. Every count is at most C(N, K),
// so none overflows.
template <typename Count>
constexpr void FillCounts(TPool pool, std::span<Count> counts) {
  const auto k = static_cast<std::size_t>(pool.Drawn);
  const std::size_t stride = Stride(pool);
  for (std::size_t j = 1; j <= k; ++j) {
    const std::span<Count> level = counts.subspan((k - j) * stride, stride);
    level[0] = 0;
    for (std::size_t e = 1; e < stride; ++e) {
      level[e] = static_cast<Count>(j == 1 ? e : counts[(k - j + 1) * stride + e] + level[e - 1]);
    }
  }
}

// Up to 4096 buckets a level, fewer for a pool of many numbers, so that a
// pool's guesses stay below 64 KiB; the shift that gives level `at`
// (0 for j = K) that many.
template <typename Count>
constexpr unsigned BucketShift(TPool pool, std::span<const Count> counts, std::size_t at) {
  const std::uint64_t most =
      std::clamp<std::uint64_t>(65536 / static_cast<std::uint64_t>(pool.Drawn), 64, 4096);
  // Every r at this level lies below the last count.
  const std::uint64_t bound = counts[at * Stride(pool) + Stride(pool) - 1];
  unsigned shift = 0;
  while (((bound - 1) >> shift) >= most) ++shift;
  return shift;
}
template <typename Count>
constexpr std::size_t GuessesSize(TPool pool, std::span<const Count> counts) {
  std::size_t size = 0;
  for (std::size_t at = 0; at < LevelsSize(pool); ++at) {
    const std::uint64_t bound = counts[at * Stride(pool) + Stride(pool) - 1];
    size += static_cast<std::size_t>((bound - 1) >> BucketShift(pool, counts, at)) + 1;
  }
  return size;
}

// A pool's tables, in vectors for a pool known at run time or in arrays of
// the exact sizes for one known at compile time.
template <typename TCounts, typename TGuesses, typename TLevels>
struct TTables {
  TPool Pool;
  std::uint64_t Draws = 0;  // C(N, K)
  unsigned Scale = 0;       // 0 while every e fits a guess's byte
  TCounts Counts{};
  TGuesses Guesses{};
  TLevels Levels{};

  constexpr explicit TTables(TPool pool) : Pool(pool) {
    if constexpr (std::is_same_v<TCounts, std::vector<std::uint64_t>>) {
      this->Counts.resize(CountsSize(pool));
      this->Levels.resize(LevelsSize(pool));
    }
    using Count = typename TCounts::value_type;
    FillCounts(pool, std::span<Count>(this->Counts));
    if constexpr (std::is_same_v<TGuesses, std::vector<std::uint8_t>>) {
      this->Guesses.resize(GuessesSize(pool, std::span<const Count>(this->Counts)));
    }
    const std::size_t stride = Stride(pool);
    const std::size_t width = stride - 1;
    while (((width - 1) >> Scale) > 255) ++Scale;
    Draws = this->Counts[stride - 1];
    std::size_t guesses_at = 0;
    for (std::size_t at = 0; at < LevelsSize(pool); ++at) {
      TLevel& level = this->Levels[at];
      const std::span<const Count> counts(this->Counts.data() + at * stride, stride);
      level.CountsAt = static_cast<std::uint32_t>(at * stride);
      level.GuessesAt = static_cast<std::uint32_t>(guesses_at);
      level.First = pool.Size - static_cast<int>(LevelsSize(pool) - at);
      level.Shift = BucketShift(pool, std::span<const Count>(this->Counts), at);
      std::size_t e = 0;
      for (std::uint64_t bucket = 0; bucket <= (counts[stride - 1] - 1) >> level.Shift; ++bucket) {
        while (counts[e + 1] <= bucket << level.Shift) ++e;
        this->Guesses[guesses_at++] = static_cast<std::uint8_t>(e >> Scale);
      }
    }
  }
};

using TRuntimeTables =
    TTables<std::vector<std::uint64_t>, std::vector<std::uint8_t>, std::vector<TLevel>>;

// The tables of K out of N, made at compile time, for a pool of fewer
// than 2^32 draws: its counts in 32 bits, which halves the cache lines a
// ticket's unranking reads.
template <int K, int N>
inline constexpr std::size_t kFixedGuesses = [] {
  std::array<std::uint32_t, CountsSize({K, N})> counts{};
  FillCounts({K, N}, std::span<std::uint32_t>(counts));
  return GuessesSize({K, N}, std::span<const std::uint32_t>(counts));
}();
template <int K, int N>
using TFixedTables =
    TTables<std::array<std::uint32_t, CountsSize({K, N})>,
            std::array<std::uint8_t, kFixedGuesses<K, N>>, std::array<TLevel, LevelsSize({K, N})>>;

// The levels a table's type fixes, 0 when it fixes none.
template <typename Table>
constexpr std::size_t kFixedLevels = 0;
template <typename C, typename G, typename L, std::size_t kSize>
constexpr std::size_t kFixedLevels<TTables<C, G, std::array<L, kSize>>> = kSize;

// Writes the K numbers of the draw of `rank` (0..Draws - 1) in `table`,
// ascending, at `numbers`: r = Draws - 1 - rank in the combinatorial number
// system, level by level. Levels fixed by the table's type are unrolled, so
// that their positions and shifts are constants.
template <typename Table>
inline void Unrank(const Table& table, std::uint64_t rank, int* numbers) {
  std::uint64_t r = table.Draws - 1 - rank;
  const auto level = [&](std::size_t at) {
    const TLevel& l = table.Levels[at];
    const auto* const counts = table.Counts.data() + l.CountsAt;
    // Most guesses are right, and then the loop that corrects one is a
    // branch that is not taken.
    // A level has at most 4096 buckets, so r's fits a size_t.
    const auto bucket = static_cast<std::size_t>(r >> l.Shift);
    std::size_t e = std::size_t{table.Guesses[l.GuessesAt + bucket]} << table.Scale;
    while (counts[e + 1] <= r) ++e;
    r -= counts[e];
    numbers[at] = l.First - static_cast<int>(e);
  };
  constexpr std::size_t kLevels = kFixedLevels<Table>;
  std::size_t levels = kLevels;
  if constexpr (kLevels != 0) {
    [&]<std::size_t... kAt>(std::index_sequence<kAt...>) { (level(kAt), ...); }
    (std::make_index_sequence<kLevels>());
  } else {
    levels = table.Levels.size();
    for (std::size_t at = 0; at < levels; ++at) level(at);
  }
  // C(m, 1) = m: the last m is what is left.
  numbers[levels] = table.Pool.Size - static_cast<int>(r);
}

}  // namespace ticketgen::pool_table
