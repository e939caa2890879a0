// Drawing one ticket number without bias.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ISAACP/isaacp.h"

namespace ticketgen {

// The ticket number `word` stands for, or 0 when the draw must take another
// word. `previous` is the word taken just before this one; it becomes `word`.
//
// Range reduction by rejection on the top 24 bits: v = word >> 8 is uniform
// on 0..2^24-1 and is the ticket if 1 <= v <= range. No modulo reduction, so
// every ticket from 1 to `range` is equally likely, and a word below 256
// (v = 0) is never a ticket. A word is accepted with odds range / 2^24:
// 0.8335 for L (13983816), about 1.2 words per ticket, and 0.0507 for M
// (850668), about 19.7 words per ticket. `range` must lie in 1..2^24-1.
//
// A word equal to the one before it is skipped. The generator repeats its
// previous word when, at step i of a refill, both table reads hit slot i
// (odds 2^-16): then y = (x + Acc) ^ Last and the new Last = y ^ (Acc + x)
// is the old Last again. Left in, that makes a ticket equal to the one
// before it some 150 times more often than chance. A uniform 32-bit source
// repeats a word with odds 2^-32 only, so skipping repeats biases nothing a
// ticket can show.
inline std::int32_t TicketOfWord(std::uint32_t word, std::uint32_t& previous, std::int32_t range) {
  const bool repeat = word == previous;
  previous = word;
  const std::uint32_t v = word >> 8;
  // v - 1 wraps to a huge value for v = 0, so one comparison checks both ends.
  const bool in_range = v - 1u < static_cast<std::uint32_t>(range);
  return in_range && !repeat ? static_cast<std::int32_t>(v) : 0;
}

// Draws from the words `next_word` hands out, `previous` being the word
// taken before the first of them.
template <typename NextWord>
inline std::int32_t DrawFromWords(NextWord&& next_word, std::uint32_t& previous,
                                  std::int32_t range) {
  for (;;) {
    if (const std::int32_t ticket = TicketOfWord(next_word(), previous, range)) return ticket;
  }
}

// One ticket number from 1 to `range`, drawn from the generator's words:
// the same as DrawFromWords over IsaacNextValue, whose previous word is the
// state's Current, with each block scanned in place.
inline std::int32_t DrawTicketNumber(TIsaacState& state, std::int32_t range) {
  std::uint32_t previous = state.Current;
  for (;;) {
    const auto words = IsaacUntakenWords(state);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (const std::int32_t ticket = TicketOfWord(words[i], previous, range)) {
        IsaacTakeWords(state, i + 1);
        return ticket;
      }
    }
    IsaacTakeWords(state, words.size());
  }
}

}  // namespace ticketgen
