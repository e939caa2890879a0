// Counting and numbering sets of points: binomial coefficients, every
// r-subset of 0..n-1 in turn, and the colex numbering of the p-subsets of
// 0..n-1 that the wheel's search keys its tables by. Pure computation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace ticketgen {

// C(n, r), or 2^64 - 1 when it is larger; 0 when r > n.
inline std::uint64_t Binomial(std::size_t n, std::size_t r) {
  if (r > n) return 0;
  if (r > n - r) r = n - r;
  std::uint64_t value = 1;
  for (std::size_t i = 1; i <= r; ++i) {
    // value * (n - r + i) / i, exact at every step; saturated on overflow.
    const std::uint64_t factor = n - r + i;
    if (value > std::numeric_limits<std::uint64_t>::max() / factor) {
      // value * factor / i may still fit: divide first where it divides.
      const std::uint64_t whole = value / i;
      const std::uint64_t part = value % i;
      if (whole > std::numeric_limits<std::uint64_t>::max() / factor) {
        return std::numeric_limits<std::uint64_t>::max();
      }
      const std::uint64_t rest = part * factor / i;
      if (whole * factor > std::numeric_limits<std::uint64_t>::max() - rest) {
        return std::numeric_limits<std::uint64_t>::max();
      }
      value = whole * factor + rest;
      continue;
    }
    value = value * factor / i;
  }
  return value;
}

// Calls `visit(indexes)` with each r-subset of 0..n-1, its indexes
// ascending, in lexicographic order; once with none for r = 0, never for
// r > n.
template <typename Visit>
void ForEachCombination(std::size_t n, std::size_t r, Visit&& visit) {
  if (r > n) return;
  std::array<std::size_t, 64> index{};
  if (r > index.size()) return;
  for (std::size_t i = 0; i < r; ++i) index[i] = i;
  for (;;) {
    visit(std::span<const std::size_t>(index.data(), r));
    // The last index that can still move right.
    std::size_t i = r;
    while (i > 0 && index[i - 1] == n - r + i - 1) --i;
    if (i == 0) return;
    ++index[i - 1];
    for (std::size_t j = i; j < r; ++j) index[j] = index[j - 1] + 1;
  }
}

// The p-subsets of 0..n-1 numbered 0..C(n, p) - 1 in colex order: the set
// s1 < s2 < ... < sp is sum C(si, i). C(n, p) must fit 32 bits.
class TSetRanks {
 public:
  TSetRanks(int n, int p) : n_(n), p_(p) {
    table_.resize(static_cast<std::size_t>(p + 2) * static_cast<std::size_t>(n + 1));
    for (int r = 0; r <= p + 1; ++r) {
      for (int m = 0; m <= n; ++m) {
        table_[Index(r, m)] = static_cast<std::uint32_t>(
            Binomial(static_cast<std::size_t>(m), static_cast<std::size_t>(r)));
      }
    }
  }

  [[nodiscard]] std::uint64_t Count() const {
    return Binomial(static_cast<std::size_t>(n_), static_cast<std::size_t>(p_));
  }

  // The number of the set `points` (p points, ascending).
  [[nodiscard]] std::uint32_t Rank(const int* points) const {
    std::uint32_t rank = 0;
    for (int i = 0; i < p_; ++i) rank += C(i + 1, points[i]);
    return rank;
  }

  // The number of the set `points` (p - 1 points, ascending) with `extra`,
  // a point not among them.
  [[nodiscard]] std::uint32_t RankWith(const int* points, int extra) const {
    std::uint32_t rank = 0;
    int i = 0;
    for (; i < p_ - 1 && points[i] < extra; ++i) rank += C(i + 1, points[i]);
    rank += C(i + 1, extra);
    for (; i < p_ - 1; ++i) rank += C(i + 2, points[i]);
    return rank;
  }

  // The set of number `rank`, ascending, into `points` (room for p).
  void Unrank(std::uint32_t rank, int* points) const {
    int m = n_;
    for (int i = p_; i >= 1; --i) {
      // The largest m with C(m, i) <= rank.
      do {
        --m;
      } while (C(i, m) > rank);
      points[i - 1] = m;
      rank -= C(i, m);
    }
  }

 private:
  [[nodiscard]] std::size_t Index(int r, int m) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(n_ + 1) +
           static_cast<std::size_t>(m);
  }
  [[nodiscard]] std::uint32_t C(int r, int m) const { return table_[Index(r, m)]; }

  int n_;
  int p_;
  std::vector<std::uint32_t> table_;  // C(m, r) by r, then m
};

}  // namespace ticketgen
