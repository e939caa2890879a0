// The published ISAAC refill (shifts and additions), a yardstick for the
// cost of the variant's rotations and exclusive-ors and for its statistics.
#pragma once

#include <array>
#include <cstdint>

namespace ticketgen::testing {

struct TPlainIsaac {
  std::array<std::uint32_t, 256> mm{};
  std::array<std::uint32_t, 256> results{};
  std::uint32_t aa = 0;
  std::uint32_t bb = 0;
  std::uint32_t cc = 0;
};

void PlainIsaacRefill(TPlainIsaac& state);

}  // namespace ticketgen::testing
