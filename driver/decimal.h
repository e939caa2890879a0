// Ticket numbers in decimal, made in the lanes of 64-bit words and stored
// in whole words: no table, no division loop, no branch on the number of
// digits.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ticketgen {
namespace decimal_detail {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
static_assert(kLittleEndian || std::endian::native == std::endian::big);
constexpr std::uint64_t kChunk = 100000000;

inline void Store(char* at, std::uint64_t word) { std::memcpy(at, &word, sizeof word); }

// A word's bytes, as they lie in memory, moved `bits` / 8 places towards
// its first byte or its last; bytes moved out are lost, zeros come in.
constexpr std::uint64_t TowardsFirst(std::uint64_t word, unsigned bits) {
  return kLittleEndian ? word >> bits : word << bits;
}
constexpr std::uint64_t TowardsLast(std::uint64_t word, unsigned bits) {
  return kLittleEndian ? word << bits : word >> bits;
}

// `value`, below 10^8, as eight decimal digits with leading zeros, in one
// word as the characters lie in memory: the two halves of four digits go
// in two 32-bit lanes, each splits into two 16-bit lanes of two digits and
// those into bytes of one, the quotient by 100 or 10 of every lane at once
// by a multiplication and a shift (for a lane below 10^4, x / 100 is
// x * 10486 >> 20; below 100, x / 10 is x * 103 >> 10; neither product
// reaches the next lane).
inline std::uint64_t PaddedDigits(std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t low = value % 10000;
  // The digits that come first go where memory comes first: the low lanes
  // on a little-endian machine, the high ones on a big-endian one.
  const auto join = [](std::uint64_t first, std::uint64_t then, unsigned bits) {
    return kLittleEndian ? first | then << bits : then | first << bits;
  };
  std::uint64_t lanes = join(high, low, 32);
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
  lanes = join(hundreds, lanes - hundreds * 100, 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
  lanes = join(tens, lanes - tens * 10, 8);
  return lanes | 0x3030303030303030u;
}

// The leading zeros of PaddedDigits' word, as bits: the '0' bytes before
// the first other digit, at most seven, so that 0 is written as "0".
inline unsigned LeadingZeroBits(std::uint64_t padded) {
  const std::uint64_t values = padded ^ 0x3030303030303030u;
  return static_cast<unsigned>((kLittleEndian ? std::countr_zero(values | std::uint64_t{1} << 56)
                                              : std::countl_zero(values | std::uint64_t{1} << 7)) &
                               ~7);
}

}  // namespace decimal_detail

// Writes `value` in decimal at `out` and returns the end of its digits;
// the stores reach up to 24 bytes past `out`. Without `wide`, `value` is
// below 10^8 (every ticket of L and M) and takes one word; with it, any
// value, in up to three words of eight digits, the parts of every length
// made and the right ones chosen, since a game's tickets come with eight
// digits or nine, say, in no order a processor could predict. `wide` is
// the same for a whole run, so the branch on it is always predicted.
inline char* WriteDecimal(std::uint64_t value, bool wide, char* out) {
  using namespace decimal_detail;
  if (!wide) {
    const std::uint64_t padded = PaddedDigits(static_cast<std::uint32_t>(value));
    const unsigned zeros = LeadingZeroBits(padded);
    Store(out, TowardsFirst(padded, zeros));
    return out + 8 - zeros / 8;
  }
  const std::uint64_t high = value / kChunk;
  const std::array<std::uint64_t, 3> padded = {
      PaddedDigits(static_cast<std::uint32_t>(high / kChunk)),
      PaddedDigits(static_cast<std::uint32_t>(high % kChunk)),
      PaddedDigits(static_cast<std::uint32_t>(value % kChunk))};
  // How many whole parts of eight digits follow the first, 0..2.
  const unsigned more = (value >= kChunk ? 1u : 0u) + (high >= kChunk ? 1u : 0u);
  std::array<std::uint64_t, 4> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t from = 2 - more + i;
    parts[i] = from < 3 ? padded[from] : 0;
  }
  const unsigned zeros = LeadingZeroBits(parts[0]);
  // Every word moved towards the start by the leading zeros, each taking
  // the head of the one after it; two shifts where one would do, so that
  // no shift reaches 64 bits.
  for (std::size_t i = 0; i < 3; ++i) {
    Store(out + 8 * i, TowardsFirst(parts[i], zeros) |
                           TowardsLast(TowardsLast(parts[i + 1], 8), 56 - zeros));
  }
  return out + 8 - zeros / 8 + 8 * more;
}

}  // namespace ticketgen
