#include "ISAACP/isaacp.h"

#include <algorithm>
#include <bit>

#include "CryptAPI2/crypt_api2.h"

namespace ticketgen {
namespace {

// One step of the refill for position i. `Mix` is the accumulator mixing of
// i mod 4; the table reads use bits 2..9 of x and bits 10..17 of y.
template <typename Mix>
inline void RefillStep(TIsaacState& s, unsigned i, std::uint32_t& acc, std::uint32_t& last,
                       Mix mix) {
  acc = mix(acc);
  const std::uint32_t x = s.Mem[i];
  acc += s.Mem[(i + 128) & 255];
  // Read before Mem[i] is replaced: an index equal to i sees x.
  const std::uint32_t y = (s.Mem[std::rotr(x, 2) & 255] + acc) ^ last;
  s.Mem[i] = y;
  // Read after Mem[i] is replaced: an index equal to i sees y.
  last = s.Mem[std::rotr(y, 10) & 255] ^ (acc + x);
  s.Results[i] = last;
}

}  // namespace

void IsaacRefill(TIsaacState& state) {
  state.Counter += 1;
  state.Last += state.Counter;
  std::uint32_t acc = state.Acc;
  std::uint32_t last = state.Last;
  // Four steps per pass so that each step's mix is fixed at compile time.
  for (unsigned i = 0; i < 256; i += 4) {
    RefillStep(state, i, acc, last, [](std::uint32_t a) { return a ^ std::rotl(a, 13); });
    RefillStep(state, i + 1, acc, last, [](std::uint32_t a) { return a ^ std::rotr(a, 6); });
    RefillStep(state, i + 2, acc, last, [](std::uint32_t a) { return a ^ std::rotl(a, 2); });
    RefillStep(state, i + 3, acc, last, [](std::uint32_t a) { return a ^ std::rotr(a, 16); });
  }
  state.Acc = acc;
  state.Last = last;
  state.Index = 0;
}

void IsaacDiscard(TIsaacState& state, std::int32_t count) {
  // A block at a time: only the last word taken needs to land in Current.
  for (auto left = count > 0 ? static_cast<std::size_t>(count) : 0; left > 0;) {
    const std::size_t take = std::min(left, IsaacUntakenWords(state).size());
    IsaacTakeWords(state, take);
    left -= take;
  }
}

bool IsaacSeed(TIsaacState& state, TRandomFill fill) {
  const bool from_system = fill(&state, static_cast<std::int32_t>(sizeof state));
  IsaacRefill(state);
  IsaacDiscard(state, kIsaacRunAhead);
  return from_system;
}

bool IsaacSeedFromSystem(TIsaacState& state) {
  return IsaacSeed(
      state, [](void* buffer, std::int32_t length) { return FillSystemRandom(buffer, length); });
}

}  // namespace ticketgen
