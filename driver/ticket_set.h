// The ticket numbers a run has written, for drawing no ticket twice.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace ticketgen {

// A set of ticket numbers from 1 to a range, for a run of `count` tickets,
// in whichever of two forms takes less memory, all of it allocated at once:
// one bit per ticket of the range (about 1.7 MiB for the 13983816 tickets
// of L), or a hash table of at least twice `count` slots of 8 bytes (16 to
// 32 bytes per ticket of the run), for a range much larger than the run.
class TTicketSet {
 public:
  // Without a count, the bitmap. Throws std::bad_alloc when the memory is
  // not there.
  explicit TTicketSet(std::uint64_t range, std::uint64_t count = 0) {
    const std::uint64_t slots = count == 0 ? 0 : std::bit_ceil(2 * count);
    hashed_ = count > 0 && slots < range / 64 + 1;
    if (hashed_) {
      words_.resize(Words(slots));
      mask_ = slots - 1;
      shift_ = static_cast<unsigned>(64 - std::countr_zero(slots));
    } else {
      words_.resize(Words(range / 64 + 1));
    }
  }

  // Adds `ticket` (1..range); false when it was in the set already.
  bool Insert(std::uint64_t ticket) { return hashed_ ? InsertHashed(ticket) : InsertBit(ticket); }

 private:
  // `n` words as a size; more than an address space can hold (a 32-bit
  // one, for a large game's set) is a lack of memory like any other.
  static std::size_t Words(std::uint64_t n) {
    if (n > std::vector<std::uint64_t>().max_size()) throw std::bad_alloc();
    return static_cast<std::size_t>(n);
  }

  bool InsertBit(std::uint64_t ticket) {
    std::uint64_t& word = words_[static_cast<std::size_t>(ticket / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (ticket % 64);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }

  // Open addressing with linear probing; 0, which is no ticket, marks an
  // empty slot. The table is at most half full, so a probe ends soon.
  bool InsertHashed(std::uint64_t ticket) {
    // Fibonacci hashing: the top bits of the product.
    std::uint64_t at = (ticket * 0x9E3779B97F4A7C15u) >> shift_;
    for (;; at = (at + 1) & mask_) {
      std::uint64_t& slot = words_[static_cast<std::size_t>(at)];
      if (slot == ticket) return false;
      if (slot == 0) {
        slot = ticket;
        return true;
      }
    }
  }

  bool hashed_ = false;
  std::uint64_t mask_ = 0;
  unsigned shift_ = 63;
  std::vector<std::uint64_t> words_;
};

}  // namespace ticketgen
