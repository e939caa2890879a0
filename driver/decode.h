// The numbers a ticket stands for.
//
// Ticket t of a lottery that draws k numbers out of 1..n stands for the t-th
// draw when all C(n, k) draws, each written as its k numbers in ascending
// order, are listed in lexicographic order: ticket 1 is 1 2 ... k, ticket
// C(n, k) is n-k+1 ... n. For the draw c1 < c2 < ... < ck,
//
//     t = C(n, k) - [C(n - c1, k) + C(n - c2, k - 1) + ... + C(n - ck, 1)].
//
// Decoding inverts this in the combinatorial number system: r = C(n, k) - t,
// from 0 to C(n, k) - 1, is written in exactly one way as
//
//     r = C(m1, k) + C(m2, k - 1) + ... + C(mk, 1),  n > m1 > m2 > ... > mk >= 0,
//
// each mj being the largest m with C(m, k + 1 - j) <= what is left of r, and
// then cj = n - mj. (After mj is taken, less than C(mj + 1, i) - C(mj, i) =
// C(mj, i - 1) is left, so the next m is below mj.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "driver/lottery.h"

namespace ticketgen {

// C(m, j) for the small values a lottery needs, by Pascal's triangle.
constexpr std::uint32_t Binomial(std::size_t m, std::size_t j) {
  if (m < j) return 0;
  std::array<std::uint32_t, 100> row{};  // row[i] = C(the current m, i)
  row[0] = 1;
  for (std::size_t at = 1; at <= m; ++at) {
    for (std::size_t i = at; i > 0; --i) row[i] += row[i - 1];
  }
  return row[j];
}

// Each number 0..99 as its digits and a blank, in four bytes, and the
// length of that text, for writing a number with one fixed-size copy.
struct TNumberTexts {
  std::array<std::array<char, 4>, 100> Text{};
  std::array<std::uint8_t, 100> Length{};
  constexpr TNumberTexts() {
    for (std::size_t i = 0; i < 100; ++i) {
      const bool two = i >= 10;
      Text[i] = {static_cast<char>('0' + (two ? i / 10 : i)),
                 two ? static_cast<char>('0' + i % 10) : ' ', two ? ' ' : '\0', '\0'};
      Length[i] = two ? 3 : 2;
    }
  }
};
inline constexpr TNumberTexts kNumberTexts;

// The decoder's tables lie together on as few pages as they can: a run
// that decodes each ticket it writes (--draws) reads every level's guesses,
// the triangle and the numbers' texts between two write calls, and on a
// machine whose write calls empty the processor's address cache each page
// touched costs a page walk after every one of them. For L that is four
// pages, where the tables laid out level by level, and the texts apart,
// took seven.
template <std::size_t Drawn, std::size_t Pool>
class alignas(4096) TDrawDecoder {
  static_assert(Drawn >= 1 && Drawn < Pool && Pool <= 99, "numbers of at most two digits");

 public:
  static constexpr std::int32_t kRange = static_cast<std::int32_t>(Binomial(Pool, Drawn));
  // The numbers of a draw, ascending, each from 1 to Pool.
  using TDraw = std::array<std::uint8_t, Drawn>;
  // The longest line: every number of two digits, a blank after each but
  // the last, and a line end of at most two bytes.
  static constexpr std::size_t kMaxLine = 3 * Drawn + 1;

  constexpr TDrawDecoder() {
    // Pascal's triangle: C(m, 0) = 1, C(m, j) = C(m - 1, j - 1) + C(m - 1, j).
    for (std::size_t m = 0; m <= Pool; ++m) binomial_[0][m] = 1;
    for (std::size_t j = 1; j <= Drawn; ++j) {
      for (std::size_t m = 1; m <= Pool; ++m) {
        binomial_[j][m] = binomial_[j - 1][m - 1] + binomial_[j][m - 1];
      }
    }
    // At level j >= 2, r lies below C(Pool, j). A bucket holds the values
    // of r that agree above bit kShift[j]; its guess is the m of the
    // smallest of them, so the m of any r in it is the guess or a little
    // more. Buckets are narrow where C(m, j) grows fast, which is where
    // nearly all tickets are, so a guess is nearly always right.
    for (std::size_t j = 2; j <= Drawn; ++j) {
      std::size_t m = j - 1;
      for (std::uint32_t bucket = 0; bucket < kLevelBuckets[j]; ++bucket) {
        while (m + 1 < Pool && binomial_[j][m + 1] <= (bucket << kShift[j])) ++m;
        guess_[kLevelStart[j] + bucket] = static_cast<std::uint8_t>(m);
      }
    }
  }

  // The draw ticket `ticket` (1..kRange) stands for.
  [[nodiscard]] TDraw Decode(std::int32_t ticket) const {
    TDraw draw{};
    auto r = static_cast<std::uint32_t>(kRange - ticket);
    // Levels Drawn down to 2, unrolled. Most guesses are right, and then
    // the loop that corrects one is a branch that is not taken.
    [&]<std::size_t... Step>(std::index_sequence<Step...>) {
      const auto level = [&](std::size_t j) {
        std::size_t m = guess_[kLevelStart[j] + (r >> kShift[j])];
        while (binomial_[j][m + 1] <= r) ++m;
        r -= binomial_[j][m];
        draw[Drawn - j] = static_cast<std::uint8_t>(Pool - m);
      };
      (level(Drawn - Step), ...);
    }
    (std::make_index_sequence<Drawn - 1>());
    // C(m, 1) = m: the last m is what is left.
    draw[Drawn - 1] = static_cast<std::uint8_t>(Pool - r);
    return draw;
  }

  // The texts of the numbers, for writing a draw.
  [[nodiscard]] const TNumberTexts& NumberTexts() const { return texts_; }

 private:
  // Up to kBuckets buckets a level. A guess is m alone, one byte, and
  // C(m, j) is read from the triangle, so a level's guesses fill at most a
  // page, and the levels follow each other with no gap. Fewer buckets
  // would save pages but cost wrong guesses: at 2048, the decode form was
  // 4% slower.
  static constexpr std::uint32_t kBuckets = 4096;
  // The shift that makes r's bucket at each level j >= 2: the least that
  // leaves every r below C(Pool, j) fewer than kBuckets buckets.
  static constexpr auto kShift = [] {
    std::array<unsigned, Drawn + 1> shift{};
    for (std::size_t j = 2; j <= Drawn; ++j) {
      while (((Binomial(Pool, j) - 1) >> shift[j]) >= kBuckets) ++shift[j];
    }
    return shift;
  }();
  // The buckets level j uses, and where its guesses start.
  static constexpr auto kLevelBuckets = [] {
    std::array<std::uint32_t, Drawn + 1> buckets{};
    for (std::size_t j = 2; j <= Drawn; ++j)
      buckets[j] = ((Binomial(Pool, j) - 1) >> kShift[j]) + 1;
    return buckets;
  }();
  static constexpr auto kLevelStart = [] {
    std::array<std::size_t, Drawn + 2> start{};
    for (std::size_t j = 2; j <= Drawn; ++j) start[j + 1] = start[j] + kLevelBuckets[j];
    return start;
  }();
  std::array<std::array<std::uint32_t, Pool + 1>, Drawn + 1> binomial_{};
  std::array<std::uint8_t, kLevelStart[Drawn + 1]> guess_{};
  TNumberTexts texts_;
};

inline constexpr TDrawDecoder<6, 49> kDecoderL;
inline constexpr TDrawDecoder<5, 42> kDecoderM;
static_assert(TDrawDecoder<6, 49>::kRange == kLotteryL.Range &&
              TDrawDecoder<5, 42>::kRange == kLotteryM.Range);

// Calls `f` with the decoder of `lottery`.
template <typename F>
decltype(auto) WithDecoder(const TLottery& lottery, F&& f) {
  return lottery.Drawn == 6 ? f(kDecoderL) : f(kDecoderM);
}

// Writes `draw` as its numbers in decimal, one blank between them, then
// `line_end` ("\n" or "\r\n"), at `out`, which must have room for the
// longest line and three bytes more; returns the end of what was written.
// The numbers' texts come from `texts`, a decoder's own where it has one.
template <std::size_t Drawn>
char* WriteDrawLine(const std::array<std::uint8_t, Drawn>& draw, std::string_view line_end,
                    char* out, const TNumberTexts& texts = kNumberTexts) {
  for (const std::uint8_t number : draw) {
    std::memcpy(out, texts.Text[number].data(), 4);
    out += texts.Length[number];
  }
  // The blank after the last number becomes the line end.
  out[-1] = line_end[0];
  if (line_end.size() > 1) *out++ = line_end[1];
  return out;
}

}  // namespace ticketgen
