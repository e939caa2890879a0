#include "ISAACP/isaacp.h"

#include <algorithm>

#include "CryptAPI2/crypt_api2.h"

namespace ticketgen {

// The refill with nothing watching its words.
void IsaacRefill(TIsaacState& state) {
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
