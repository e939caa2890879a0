// Exact fractions of counts of tickets, written as decimals: the odds of a
// tier and the count of tickets expected in it are quotients of products of
// binomials, whose numerators can pass 2^64. Pure computation: no I/O, no
// floating point.
#pragma once

#include <cstdint>
#include <string>

namespace ticketgen {

// An unsigned integer below 2^128, in two 64-bit halves, with only what a
// quotient of 64-bit counts needs. Plain code for any target: 32-bit ones
// have no 128-bit type.
class TUint128 {
 public:
  constexpr explicit TUint128(std::uint64_t low = 0) : low_(low) {}

  // a x b in full.
  static constexpr TUint128 Product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
    const std::uint64_t low_low = (a & kHalf) * (b & kHalf);
    const std::uint64_t low_high = (a & kHalf) * (b >> 32);
    const std::uint64_t high_low = (a >> 32) * (b & kHalf);
    const std::uint64_t middle = (low_low >> 32) + (low_high & kHalf) + (high_low & kHalf);
    TUint128 product;
    product.low_ = middle << 32 | (low_low & kHalf);
    product.high_ = (a >> 32) * (b >> 32) + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
    return product;
  }

  [[nodiscard]] constexpr std::uint64_t High() const { return high_; }
  [[nodiscard]] constexpr std::uint64_t Low() const { return low_; }

  // The quotient by `divisor` (not 0), which must be below 2^64, and the
  // remainder: long division, one bit at a time.
  constexpr std::uint64_t DivideBy(std::uint64_t divisor, std::uint64_t* remainder) const {
    std::uint64_t quotient = 0;
    std::uint64_t rest = 0;
    for (int bit = 127; bit >= 0; --bit) {
      // rest < divisor, so 2 x rest + 1 passes 2^64 only when it is at least
      // the divisor.
      const bool carry = rest >> 63 != 0;
      rest = rest << 1 | ((bit >= 64 ? high_ >> (bit - 64) : low_ >> bit) & 1);
      const bool subtract = carry || rest >= divisor;
      if (subtract) rest -= divisor;
      if (bit < 64) quotient |= std::uint64_t{subtract} << bit;
    }
    *remainder = rest;
    return quotient;
  }

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

// numerator / denominator (not 0), whose quotient is below 2^64, as a
// decimal: all its digits when it is an integer; otherwise rounded to three
// significant figures, an exact half upwards, its trailing zeros kept
// ("1.20", "0.0000143"), and no point after a number of three digits or
// more ("872", "54200"). Integer digits are grouped in thousands by
// `separator` when it is not 0 ("139,838,160").
std::string DecimalOfFraction(TUint128 numerator, std::uint64_t denominator, char separator = 0);

}  // namespace ticketgen
