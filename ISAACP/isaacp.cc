// The generator's seeding and its discarding of words: a seed read from
// bytes or from the system's source, then the run ahead of one million
// words before the first is used.
#include "ISAACP/isaacp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "CryptAPI2/crypt_api2.h"

namespace ticketgen {

// The refill with nothing watching its words. Kept a call of its own: it
// runs once a block, and each caller is the smaller for it.
[[gnu::noinline]] void IsaacRefill(TIsaacState& state) {
  IsaacRefill(state, [](unsigned /*i*/, std::uint32_t /*word*/) {});
}

void IsaacDiscard(TIsaacState& state, std::int32_t count) {
  // A block at a time: only the last word taken needs to land in Current.
  for (auto left = count > 0 ? static_cast<std::size_t>(count) : 0; left > 0;) {
    const std::size_t take = std::min(left, IsaacUntakenWords(state).size());
    IsaacTakeWords(state, take);
    left -= take;
  }
}

namespace {

// `value` with its bytes in the opposite order.
template <typename T>
T SwapBytes(T value) {
  auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
  std::reverse(bytes.begin(), bytes.end());
  return std::bit_cast<T>(bytes);
}

void RunAhead(TIsaacState& state) {
  IsaacRefill(state);
  IsaacDiscard(state, kIsaacRunAhead);
}

}  // namespace

bool IsaacSeed(TIsaacState& state, TRandomFill fill) {
  const bool from_system = fill(&state, static_cast<std::int32_t>(sizeof state));
  RunAhead(state);
  return from_system;
}

void IsaacSeedFromBytes(TIsaacState& state, std::span<const std::uint8_t, kIsaacSeedBytes> bytes) {
  std::memcpy(&state, bytes.data(), bytes.size());
  if constexpr (std::endian::native == std::endian::big) {
    for (auto& word : state.Mem) word = SwapBytes(word);
    for (auto& word : state.Results) word = SwapBytes(word);
    for (std::uint32_t* word : {&state.Acc, &state.Last, &state.Counter, &state.Current}) {
      *word = SwapBytes(*word);
    }
    state.Index = SwapBytes(state.Index);
  }
  RunAhead(state);
}

bool IsaacSeedFromSystem(TIsaacState& state) {
  return IsaacSeed(
      state, [](void* buffer, std::int32_t length) { return FillSystemRandom(buffer, length); });
}

}  // namespace ticketgen
