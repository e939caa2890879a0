// The ISAAC-variant generator: a 32-bit generator of the ISAAC family that
// produces 256 words per block. It differs from the published ISAAC in two
// ways that change every output: the accumulator is mixed with rotations
// where ISAAC shifts, and two of ISAAC's additions are exclusive-ors.
//
// Everything here but IsaacSeedFromSystem is pure computation on a
// caller-owned state; seeding takes its bytes from a fill function.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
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
  std::uint32_t Current;                   // the word most recently taken
  std::uint16_t Index;                     // next word of Results to hand out (0..256)

  friend bool operator==(const TIsaacState&, const TIsaacState&) = default;
};
static_assert(std::is_trivially_copyable_v<TIsaacState>);

inline constexpr std::size_t kIsaacBlockWords = std::tuple_size_v<decltype(TIsaacState::Results)>;

// How far seeding runs ahead before the first value is handed out.
inline constexpr std::int32_t kIsaacRunAhead = 1000000;
// That is this many whole blocks plus kIsaacRunAhead % kIsaacBlockWords words;
// counting the refill that starts it, seeding performs one refill more.
inline constexpr std::int32_t kIsaacRunAheadBlocks = kIsaacRunAhead / kIsaacBlockWords;

// Computes the next block of 256 words into Results and resets Index to 0.
void IsaacRefill(TIsaacState& state);

namespace isaac_detail {

// One step of the refill for position i, whose partner in the other half
// of the block is `other` (i + 128 mod 256). `Mix` is the accumulator
// mixing of i mod 4; the table reads use bits 2..9 of x and bits 10..17 of y.
template <typename Mix, typename Visit>
inline void RefillStep(TIsaacState& s, unsigned i, unsigned other, std::uint32_t& acc,
                       std::uint32_t& last, Mix mix, Visit& visit) {
  acc = mix(acc);
  const std::uint32_t x = s.Mem[i];
  acc += s.Mem[other];
  // Read before Mem[i] is replaced: an index equal to i sees x.
  const std::uint32_t y = (s.Mem[std::rotr(x, 2) & 255] + acc) ^ last;
  s.Mem[i] = y;
  // Read after Mem[i] is replaced: an index equal to i sees y.
  last = s.Mem[std::rotr(y, 10) & 255] ^ (acc + x);
  s.Results[i] = last;
  visit(i, last);
}

}  // namespace isaac_detail

// IsaacRefill that also hands each word it writes to `visit(i, word)`, in
// ascending order of i, as soon as Results[i] holds it. The refill is one
// long dependency chain (each word picks the table slot the next step
// reads), so work that a caller does on each word in `visit`, inlined, runs
// beside that chain instead of after it. `visit` must not touch the state.
template <typename Visit>
inline void IsaacRefill(TIsaacState& state, Visit&& visit) {
  state.Counter += 1;
  state.Last += state.Counter;
  std::uint32_t acc = state.Acc;
  std::uint32_t last = state.Last;
  // Four steps at a time, so that each step's mix is fixed at compile
  // time; each half of the block in a loop of its own, so that the partner
  // of position i is i + 128 in the first and i - 128 in the second, with
  // no wrap to compute.
  const auto four_steps = [&](unsigned i, unsigned other) {
    using isaac_detail::RefillStep;
    RefillStep(
        state, i, other, acc, last, [](std::uint32_t a) { return a ^ std::rotl(a, 13); }, visit);
    RefillStep(
        state, i + 1, other + 1, acc, last, [](std::uint32_t a) { return a ^ std::rotr(a, 6); },
        visit);
    RefillStep(
        state, i + 2, other + 2, acc, last, [](std::uint32_t a) { return a ^ std::rotl(a, 2); },
        visit);
    RefillStep(
        state, i + 3, other + 3, acc, last, [](std::uint32_t a) { return a ^ std::rotr(a, 16); },
        visit);
  };
  constexpr unsigned kHalf = kIsaacBlockWords / 2;
  for (unsigned i = 0; i < kHalf; i += 4) four_steps(i, i + kHalf);
  for (unsigned i = kHalf; i < kIsaacBlockWords; i += 4) four_steps(i, i - kHalf);
  state.Acc = acc;
  state.Last = last;
  state.Index = 0;
}

// Taking words. Every way of taking words goes through these two: the
// words still to be taken from the current block, refilling first when it
// is used up (Index above 255), and the taking of the first `count` of them.
// A caller can thus scan a block with its position in a register and pay
// for the state's bookkeeping once.
inline std::span<const std::uint32_t> IsaacUntakenWords(TIsaacState& state) {
  if (state.Index > kIsaacBlockWords - 1) IsaacRefill(state);
  return std::span<const std::uint32_t>(state.Results).subspan(state.Index);
}
// `count` must lie in 1..IsaacUntakenWords(state).size().
inline void IsaacTakeWords(TIsaacState& state, std::size_t count) {
  state.Current = state.Results[state.Index + count - 1];
  state.Index = static_cast<std::uint16_t>(state.Index + count);
}

// Takes the next output word into Current, refilling first when the block
// is used up.
inline void IsaacAdvance(TIsaacState& state) {
  (void)IsaacUntakenWords(state);
  IsaacTakeWords(state, 1);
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

// The bytes one seed takes: the whole record.
inline constexpr std::size_t kIsaacSeedBytes = sizeof(TIsaacState);

// Seeds from given bytes, as IsaacSeed with a fill that hands out exactly
// these bytes does on a little-endian machine: each word of the record is
// read from its bytes least significant first, so that the same bytes seed
// the same state on every machine. For runs that must be repeated.
void IsaacSeedFromBytes(TIsaacState& state, std::span<const std::uint8_t, kIsaacSeedBytes> bytes);

// IsaacSeed from the operating system's cryptographic source (FillSystemRandom).
// Returns false when that source did not deliver; the state is then seeded
// from the weak fallback and must not be used for tickets.
bool IsaacSeedFromSystem(TIsaacState& state);

}  // namespace ticketgen
