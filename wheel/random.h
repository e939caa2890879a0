// The wheel's randomness: whole numbers uniform on 0..n-1, drawn from the
// tool's generator by rejection, never by a modulo reduction, so that the
// same seed makes the same choices on every machine.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <utility>

#include "ISAACP/isaacp.h"
#include "driver/draw.h"

namespace ticketgen {

class TWheelRandom {
 public:
  explicit TWheelRandom(TIsaacState& state) : state_(state) {}

  // Uniform on 0..n-1 (n >= 1): the top bits of a word, as many as n - 1
  // takes, tried until they are below n; at least half of all words pass.
  // Words that repeat the one before are skipped, as the ticket draw skips
  // them.
  std::uint32_t Below(std::uint32_t n) {
    if (n <= 1) return 0;
    const unsigned shift = 32u - static_cast<unsigned>(std::bit_width(n - 1));
    for (;;) {
      const std::uint32_t value = TDraw::NextFreshWord(state_) >> shift;
      if (value < n) return value;
    }
  }

  // Puts `items` in a uniformly random order (Fisher and Yates).
  template <typename T>
  void Shuffle(std::span<T> items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      const std::size_t j = Below(static_cast<std::uint32_t>(i));
      std::swap(items[i - 1], items[j]);
    }
  }

  // True with probability threshold / 2^32.
  bool Chance(std::uint32_t threshold) { return TDraw::NextFreshWord(state_) < threshold; }

 private:
  TIsaacState& state_;
};

}  // namespace ticketgen
