// The draw's record of a block's accepted words: made by a scan of the
// rest of a block, or while the refill computes the next.
#include "driver/draw.h"

namespace ticketgen {

void TDraw::Record(TIsaacState& state) {
  const auto untaken = IsaacUntakenWords(state);
  std::size_t count = 0;
  for (std::size_t i = state.Index; i < kIsaacBlockWords; ++i) {
    positions_[count] = static_cast<std::uint16_t>(i);
    count += Accepts(untaken[i - state.Index]) ? 1u : 0u;
  }
  positions_[count] = kIsaacBlockWords;
  next_ = 0;
  counter_ = state.Counter;
  index_ = state.Index;
}

void TDraw::Refill(TIsaacState& state) {
  // The last word of the block is the one the next block's first is
  // compared with.
  if (state.Index < kIsaacBlockWords) IsaacTakeWords(state, kIsaacBlockWords - state.Index);
  // Every position is stored, and the count moves past it only where the
  // word is accepted: no branch beside the refill's own dependency chain.
  std::size_t count = 0;
  IsaacRefill(state, [&](unsigned i, std::uint32_t word) {
    positions_[count] = static_cast<std::uint16_t>(i);
    count += Accepts(word) ? 1u : 0u;
  });
  positions_[count] = kIsaacBlockWords;
  next_ = 0;
  counter_ = state.Counter;
  index_ = 0;
}

}  // namespace ticketgen
