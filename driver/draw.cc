#include "driver/draw.h"

namespace ticketgen {

void TAcceptedWords::Refill(TIsaacState& state, std::int32_t range) {
  const std::uint32_t first_previous = state.Current;
  // Beside the refill only the range test (AcceptsWord's first half, which
  // is all it takes for nearly every block): every position is stored, and
  // the count moves past it only where the word is in range.
  const std::uint32_t limit = static_cast<std::uint32_t>(range) << 8;
  std::size_t count = 0;
  IsaacRefill(state, [&](unsigned i, std::uint32_t word) {
    positions_[count] = static_cast<std::uint16_t>(i);
    count += word - 256u < limit ? 1u : 0u;
  });
  // The repeat skip afterwards: a pass over the new block that finds no
  // word equal to the one before it, in all but one block in some 256, and
  // that the compiler does four words at a time. Where it finds one, the
  // positions are noted again with the whole test.
  const auto& words = state.Results;
  std::uint32_t repeats = words[0] == first_previous ? 1u : 0u;
  for (std::size_t i = 1; i < kIsaacBlockWords; ++i) repeats += words[i] == words[i - 1] ? 1u : 0u;
  if (repeats != 0) [[unlikely]] {
    std::uint32_t previous = first_previous;
    count = 0;
    for (std::size_t i = 0; i < kIsaacBlockWords; ++i) {
      positions_[count] = static_cast<std::uint16_t>(i);
      count += AcceptsWord(words[i], previous, range) ? 1u : 0u;
      previous = words[i];
    }
  }
  positions_[count] = kIsaacBlockWords;
  range_ = range;
  counter_ = state.Counter;
  index_ = 0;
  next_ = 0;
}

}  // namespace ticketgen
