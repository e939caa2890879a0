#include "ISAACP/isaacp.h"

#include <algorithm>
#include <bit>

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
  // Same result as `count` calls of IsaacAdvance, taken a block at a time:
  // only the last word taken needs to land in Current.
  while (count > 0) {
    if (state.Index > 255) IsaacRefill(state);
    const auto take = static_cast<std::uint16_t>(std::min<std::int32_t>(count, 256 - state.Index));
    state.Index = static_cast<std::uint16_t>(state.Index + take);
    state.Current = state.Results[state.Index - 1u];
    count -= take;
  }
}

bool IsaacSeed(TIsaacState& state, TRandomFill fill) {
  const bool from_system = fill(&state, static_cast<std::int32_t>(sizeof state));
  IsaacRefill(state);
  IsaacDiscard(state, kIsaacRunAhead);
  return from_system;
}

}  // namespace ticketgen
