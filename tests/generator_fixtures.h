// Generator states shared by the unit tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "ISAACP/isaacp.h"
#include "game/game.h"

namespace ticketgen::testing {

// Mem[i] = i, every other field zero: the state of the refill's known answers.
inline TIsaacState CountingState() {
  TIsaacState state;
  std::memset(&state, 0, sizeof state);
  for (std::uint32_t i = 0; i < 256; ++i) state.Mem[i] = i;
  return state;
}

// A fill that writes `Byte` everywhere and reports a cryptographic source.
template <unsigned char Byte>
bool FillWithByte(void* buffer, std::int32_t length) {
  std::memset(buffer, Byte, static_cast<std::size_t>(length));
  return true;
}

// The state seeding leaves behind when every seed byte is `Byte`.
template <unsigned char Byte>
TIsaacState SeededWithByte() {
  TIsaacState state;
  IsaacSeed(state, FillWithByte<Byte>);
  return state;
}

// The draw, plainly: words taken one by one with IsaacNextValue, a word
// equal to the one taken before it skipped, until the rule accepts a value.
inline std::uint64_t PlainDraw(TIsaacState& state, const TWordRule& words) {
  const auto fresh = [&] {
    for (;;) {
      const std::uint32_t before = state.Current;
      const std::uint32_t word = IsaacNextValue(state);
      if (word != before) return std::uint64_t{word};
    }
  };
  for (;;) {
    const std::uint64_t bits = words.TwoWords ? fresh() << 32 | fresh() : fresh();
    if (const std::uint64_t ticket = words.Ticket(bits)) return ticket;
  }
}

}  // namespace ticketgen::testing
