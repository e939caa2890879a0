// Generator states shared by the unit tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "ISAACP/isaacp.h"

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

}  // namespace ticketgen::testing
