// The ticket numbers a run has written, for drawing no ticket twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ticketgen {

// A set of ticket numbers from 1 to a range, one bit each: about 1.7 MiB
// for the 13983816 tickets of L.
class TTicketSet {
 public:
  explicit TTicketSet(std::int32_t range) : bits_(static_cast<std::size_t>(range) / 64 + 1) {}

  // Adds `ticket` (1..range); false when it was in the set already.
  bool Insert(std::int32_t ticket) {
    const auto at = static_cast<std::uint32_t>(ticket);
    std::uint64_t& word = bits_[at / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }

 private:
  std::vector<std::uint64_t> bits_;
};

}  // namespace ticketgen
