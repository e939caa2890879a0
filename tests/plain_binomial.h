// C(m, j), computed plainly: the tests' own yardstick for the ticket
// numbering, apart from the decoder's tables.
#pragma once

#include <cstdint>

namespace ticketgen::testing {

inline std::int64_t PlainBinomial(std::int64_t m, std::int64_t j) {
  if (j < 0 || m < j) return 0;
  std::int64_t value = 1;
  for (std::int64_t i = 1; i <= j; ++i) value = value * (m - j + i) / i;
  return value;
}

}  // namespace ticketgen::testing
