#include "driver/draw.h"

namespace ticketgen {

void TAcceptedWords::Refill(TIsaacState& state, std::int32_t range) {
  // Beside the refill only the range test (the repeat skip is left to
  // Take, for the few words taken): every position is stored, and the count
  // moves past it only where the word is in range.
  std::size_t count = 0;
  IsaacRefill(state, [&](unsigned i, std::uint32_t word) {
    positions_[count] = static_cast<std::uint16_t>(i);
    count += InRange(word, range) ? 1u : 0u;
  });
  positions_[count] = kIsaacBlockWords;
  range_ = range;
  counter_ = state.Counter;
  index_ = 0;
  next_ = 0;
}

}  // namespace ticketgen
