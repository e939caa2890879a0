// The ISAAC-variant generator: a 32-bit generator of the ISAAC family that
// produces 256 words per block. It differs from the published ISAAC in two
// ways that change every output: the accumulator is mixed with rotations
// where ISAAC shifts, and two of ISAAC's additions are exclusive-ors.
//
// Everything here is pure computation on a caller-owned state; seeding goes
// through a fill callback so that the generator itself makes no system call.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace ticketgen {

// The whole generator. Seeding fills every byte of this record at random,
// padding included, so nothing here has a fixed starting value.
struct TIsaacState {
  std::array<std::uint32_t, 256> Mem;      // internal state
  std::array<std::uint32_t, 256> Results;  // the current block of outputs
  std::uint32_t Acc;                       // accumulator, mixed at every step
  std::uint32_t Last;                      // the previous output word, carried across blocks
  std::uint32_t Counter;                   // block counter, one more per refill
  std::uint32_t Current;                   // the word most recently taken by IsaacAdvance
  std::uint16_t Index;                     // next word of Results to hand out (0..256)

  friend bool operator==(const TIsaacState&, const TIsaacState&) = default;
};
static_assert(std::is_trivially_copyable_v<TIsaacState>);

// How far seeding runs ahead before the first value is handed out:
// 3906 blocks of 256 plus 64 words, so 3907 refills in all.
inline constexpr std::int32_t kIsaacRunAhead = 1000000;

// Computes the next block of 256 words into Results and resets Index to 0.
void IsaacRefill(TIsaacState& state);

// Takes the next output word into Current, refilling first when the block
// is used up (Index above 255).
inline void IsaacAdvance(TIsaacState& state) {
  if (state.Index > 255) IsaacRefill(state);
  state.Current = state.Results[state.Index];
  ++state.Index;
}

// IsaacAdvance, then the word taken.
inline std::uint32_t IsaacNextValue(TIsaacState& state) {
  IsaacAdvance(state);
  return state.Current;
}

// Performs IsaacAdvance `count` times; zero or a negative count does nothing.
void IsaacDiscard(TIsaacState& state, std::int32_t count);

// Fills `length` bytes at `buffer`; true only if the bytes came from a
// cryptographic source.
using TRandomFill = bool (*)(void* buffer, std::int32_t length);

// Fills the whole record with one call of `fill`, refills, discards
// kIsaacRunAhead words and returns what `fill` returned.
bool IsaacSeed(TIsaacState& state, TRandomFill fill);

// IsaacSeed from the operating system's cryptographic source (FillSystemRandom).
// Returns false when that source did not deliver; the state is then seeded
// from the weak fallback and must not be used for tickets.
bool IsaacSeedFromSystem(TIsaacState& state);

}  // namespace ticketgen
