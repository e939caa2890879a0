// A 128-bit unsigned integer made of two 64-bit halves: the tests' exact
// arithmetic where a product can pass 2^64 (binomials of large games, cells
// of a range). Portable to 32-bit targets, which have no unsigned __int128;
// slow, and meant only for references.
#pragma once

#include <compare>
#include <cstdint>
#include <ostream>

namespace ticketgen::testing {

class TWide {
 public:
  constexpr TWide(std::uint64_t low = 0) : low_(low) {}  // NOLINT: converts as integers do

  [[nodiscard]] constexpr std::uint64_t High() const { return high_; }
  [[nodiscard]] constexpr std::uint64_t Low() const { return low_; }

  friend constexpr TWide operator+(TWide a, TWide b) {
    TWide sum;
    sum.low_ = a.low_ + b.low_;
    sum.high_ = a.high_ + b.high_ + (sum.low_ < a.low_ ? 1 : 0);
    return sum;
  }
  friend constexpr TWide operator-(TWide a, TWide b) {
    TWide difference;
    difference.low_ = a.low_ - b.low_;
    difference.high_ = a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0);
    return difference;
  }
  // Modulo 2^128.
  friend constexpr TWide operator*(TWide a, TWide b) {
    TWide product = Full(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  // The quotient rounded down, one bit at a time; `d` is not 0 and below
  // 2^127.
  friend constexpr TWide operator/(TWide a, TWide d) {
    TWide quotient;
    TWide remainder;
    for (int bit = 127; bit >= 0; --bit) {
      remainder = remainder.Doubled();
      remainder.low_ |= a.Bit(bit);
      quotient = quotient.Doubled();
      if (remainder >= d) {
        remainder = remainder - d;
        quotient.low_ |= 1;
      }
    }
    return quotient;
  }
  constexpr TWide& operator-=(TWide b) { return *this = *this - b; }
  constexpr TWide& operator*=(TWide b) { return *this = *this * b; }

  friend constexpr bool operator==(TWide a, TWide b) = default;
  friend constexpr std::strong_ordering operator<=>(TWide a, TWide b) {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }

  friend std::ostream& operator<<(std::ostream& out, TWide w) {
    return w.high_ == 0 ? out << w.low_ : out << "2^64 x " << w.high_ << " + " << w.low_;
  }

 private:
  // a x b in full, from products of 32-bit halves.
  static constexpr TWide Full(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
    const std::uint64_t low_low = (a & kHalf) * (b & kHalf);
    const std::uint64_t low_high = (a & kHalf) * (b >> 32);
    const std::uint64_t high_low = (a >> 32) * (b & kHalf);
    const std::uint64_t middle = (low_low >> 32) + (low_high & kHalf) + (high_low & kHalf);
    TWide product;
    product.low_ = middle << 32 | (low_low & kHalf);
    product.high_ = (a >> 32) * (b >> 32) + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
    return product;
  }
  [[nodiscard]] constexpr TWide Doubled() const {
    TWide doubled;
    doubled.high_ = high_ << 1 | low_ >> 63;
    doubled.low_ = low_ << 1;
    return doubled;
  }
  [[nodiscard]] constexpr std::uint64_t Bit(int bit) const {
    return (bit >= 64 ? high_ >> (bit - 64) : low_ >> bit) & 1;
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

// (2^64 - 1)^2 = 2^128 - 2^65 + 1, and back.
static_assert((TWide(~std::uint64_t{0}) * ~std::uint64_t{0}).High() == ~std::uint64_t{0} - 1);
static_assert((TWide(~std::uint64_t{0}) * ~std::uint64_t{0}).Low() == 1);
static_assert(TWide(~std::uint64_t{0}) * ~std::uint64_t{0} / ~std::uint64_t{0} ==
              TWide(~std::uint64_t{0}));
static_assert(TWide(1) - 2 + 3 == TWide(2) && TWide(5) > TWide(4));

}  // namespace ticketgen::testing
