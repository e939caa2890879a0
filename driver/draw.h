// Drawing one ticket number without bias.
#pragma once

#include <cstdint>

#include "ISAACP/isaacp.h"

namespace ticketgen {

// Rejection sampling on the top 24 bits of each 32-bit output: v = word >> 8
// is uniform on 0..2^24-1; v is accepted if 1 <= v <= range, otherwise the
// next word is tried. No modulo reduction, so every ticket number from 1 to
// `range` is equally likely, and a word below 256 (v = 0) is never accepted.
// The acceptance odds per word are range / 2^24: 0.8335 for L (13983816),
// about 1.2 words per ticket, and 0.0507 for M (850668), about 19.7 words.
// `range` must lie in 1..2^24-1.
template <typename NextWord>
inline std::int32_t DrawFromWords(NextWord&& next_word, std::int32_t range) {
  const auto limit = static_cast<std::uint32_t>(range);
  for (;;) {
    const std::uint32_t v = next_word() >> 8;
    // v - 1 wraps to a huge value for v = 0, so one comparison checks both ends.
    if (v - 1u < limit) return static_cast<std::int32_t>(v);
  }
}

// One ticket number from 1 to `range`, drawn from the generator. The driver
// writes it as decimal text straight into the output buffer.
//
// The same as drawing from IsaacNextValue, with the block position kept in a
// register while the words are scanned: the state ends with Index past the
// accepted word and Current holding it, exactly as after those
// IsaacNextValue calls.
inline std::int32_t DrawTicketNumber(TIsaacState& state, std::int32_t range) {
  unsigned index = state.Index;
  const std::int32_t ticket = DrawFromWords(
      [&] {
        if (index > 255) {
          IsaacRefill(state);
          index = 0;
        }
        return state.Results[index++];
      },
      range);
  state.Index = static_cast<std::uint16_t>(index);
  state.Current = state.Results[index - 1];
  return ticket;
}

}  // namespace ticketgen
