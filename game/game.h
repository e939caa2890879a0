// Games: one or more pools, each drawing K numbers out of 1..N; the
// numbering of their draws; which generator words stand for which ticket;
// and the text of a draw. Pure computation: no I/O.
//
// Numbering. Within a pool a draw is its numbers in ascending order, and
// the C(N, K) draws are ranked 0..C(N, K) - 1 in lexicographic order. Across
// pools the ranks form a mixed-radix number, the first pool's the most
// significant: ticket t = 1 + sum over pools of rank_i x the product of the
// later pools' C(N, K). So a game of one pool numbers its tickets as the
// built-in lotteries do, and for 5/50+2/12 ticket 1 is 1 2 3 4 5 + 1 2, 66
// is 1 2 3 4 5 + 11 12 and 67 is 1 2 3 4 6 + 1 2.
//
// Within a pool of K out of N, the draw c1 < c2 < ... < cK of rank q is
// found in the combinatorial number system: r = C(N, K) - 1 - q is written
// in exactly one way as
//
//     r = C(m1, K) + C(m2, K - 1) + ... + C(mK, 1),  N > m1 > m2 > ... > mK >= 0,
//
// each mi the largest m with C(m, K + 1 - i) <= what is left of r, and
// ci = N - mi.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/lottery.h"

namespace ticketgen {

// The largest N of a pool.
inline constexpr int kMaxPoolSize = 999;

// K numbers drawn out of 1..N.
struct TPool {
  int Drawn = 0;  // K, 1..Size
  int Size = 0;   // N, 1..kMaxPoolSize
};

// Which generator words stand for which ticket, uniformly on 1..Range by
// rejection, never by a modulo reduction: v is the top bits of one word
// (v = word >> Shift) or, when TwoWords, of two, the first the high one
// (v = (first << 32 | second) >> Shift). v is the ticket when
// 1 <= v <= Range; otherwise the draw takes more words.
struct TWordRule {
  std::uint64_t Range = 1;
  unsigned Shift = 31;
  bool TwoWords = false;

  // The ticket `bits` stand for, or 0 when they are rejected.
  [[nodiscard]] std::uint64_t Ticket(std::uint64_t bits) const {
    const std::uint64_t value = bits >> Shift;
    // value 0 wraps round to the largest.
    return value - 1 < Range ? value : 0;
  }
};

class TGame {
 public:
  // A game of the given pools, each valid, whose tickets number at most
  // 2^64 - 1; `name` is how diagnostics show it. Its words are the top b
  // bits, b being the bit length of the range (2^(b-1) <= R < 2^b): one
  // word for b <= 32, two above. At least half of all values are accepted.
  TGame(std::string name, std::vector<TPool> pools);
  // Moved, never copied.
  TGame(TGame&&) noexcept;
  TGame& operator=(TGame&&) noexcept;
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;
  ~TGame();

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::vector<TPool>& Pools() const { return pools_; }
  // R, the count of tickets: the product of C(N, K) over the pools.
  [[nodiscard]] std::uint64_t Range() const { return range_; }
  [[nodiscard]] const TWordRule& Words() const { return words_; }

  // The numbers of ticket `ticket` (1..Range()), pool after pool, each
  // pool's ascending, written to `numbers` (room for every pool's K).
  void Unrank(std::uint64_t ticket, int* numbers) const;
  // The ticket of the draw `numbers` (as Unrank writes them, valid).
  [[nodiscard]] std::uint64_t Rank(const int* numbers) const;

  // Room for the text of a draw: its longest line with a line end of at
  // most two bytes, and the few bytes more that WriteDraw's fixed-size
  // copies store past the end.
  [[nodiscard]] std::size_t MaxLine() const { return max_line_; }

  // Writes the draw of `ticket` at `out`: each pool's numbers ascending,
  // one blank apart, pools separated by " + ", then `line_end` (one or two
  // bytes); `out` has room for MaxLine() bytes. Returns the end.
  char* WriteDraw(std::uint64_t ticket, std::string_view line_end, char* out) const;
  // The same with a blank in place of the line end, and the numbers
  // written to `numbers` as Unrank writes them.
  char* WriteNumbers(std::uint64_t ticket, int* numbers, char* out) const;

 private:
  friend TGame GameOfLottery(const TLottery& lottery);

  // A pool and the tables of its unranking (pool_table.h); the tables of
  // the built-in shapes 6/49 and 5/42 are made at compile time.
  struct TPoolTable;
  enum class EShape : std::uint8_t { Any, SixOf49, FiveOf42 };
  // Calls `pool(table, rank)` with each pool's table and its draw's rank.
  template <typename Pool>
  void UnrankTicket(std::uint64_t ticket, Pool&& pool) const;
  // The text of one pool's draw of `rank` at `out`, each number followed
  // by a blank; returns the end.
  template <typename Table>
  static char* WritePool(const Table& table, std::uint64_t rank, char* out);
  // The text of `numbers` at `out`, each followed by a blank; returns the
  // end.
  static char* WriteNumberTexts(std::span<const int> numbers, char* out);

  std::string name_;
  std::vector<TPool> pools_;
  std::vector<TPoolTable> tables_;
  EShape shape_ = EShape::Any;
  std::uint64_t range_ = 1;
  TWordRule words_;
  std::size_t max_line_ = 0;
};

// The rule the text of a game breaks.
enum class EGameRule : std::uint8_t {
  Shape,    // one or more pools K/N joined by '+'
  Bounds,   // 1 <= K <= N <= kMaxPoolSize in each pool
  Tickets,  // at most 2^64 - 1 tickets in all
};

// Reads GAME: one or more pools K/N joined by '+', K and N decimal (leading
// zeros allowed), 1 <= K <= N <= kMaxPoolSize, and at most 2^64 - 1 tickets
// in all. Either the game or the first rule it breaks.
std::variant<TGame, EGameRule> ParseGame(std::string_view text);

// The game of a built-in lottery, named by its letter: the same numbering,
// and the lottery's own words, the top 24 bits of one (v = word >> 8).
TGame GameOfLottery(const TLottery& lottery);

// C(n, k), or nothing when it is above 2^64 - 1 (k <= n).
std::uint64_t CountOfDraws(int k, int n, bool* too_many);

}  // namespace ticketgen
