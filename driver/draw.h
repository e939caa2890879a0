// Drawing tickets from the generator, one at a time, by a game's word rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ISAACP/isaacp.h"
#include "game/game.h"

namespace ticketgen {

// Whether the word at `at` of the current block (at >= Index) repeats the
// word taken before it: the state's Current for the next word to be taken,
// else its neighbour in the block.
//
// The draw skips such a word. The generator repeats its previous word when,
// at step i of a refill, both table reads hit slot i (odds 2^-16): then
// y = (x + Acc) ^ Last and the new Last = y ^ (Acc + x) is the old Last
// again. Left in, that makes a ticket of L equal to the one before it some
// 200 times more often than chance. The skip also drops the repeats a
// uniform source would make (odds 2^-32), and that is its only effect on
// tickets: for a rule of one word, whose ticket owns 2^s words (s = Shift),
// equal neighbours come at 1 - a x 2^-s = 1 - Range / 2^32 of their chance,
// a the share of words accepted: 0.997 for L, 0.9998 for M, 0.40 for 8/60
// (any game of 2^31 <= R < 2^32: 0.5 to 0), which a test of equal
// neighbours needs some 10^11 tickets to see. For two words it is below
// 2^-32.
inline bool RepeatsWordBefore(const TIsaacState& state, std::size_t at) {
  // Both read and one picked, with no branch: where half the words are
  // accepted, whether the word before was taken is a coin toss. At
  // position 0 the neighbour read is the block's last word, never picked.
  const std::uint32_t neighbour = state.Results[(at - 1) % kIsaacBlockWords];
  return state.Results[at] == (at == state.Index ? state.Current : neighbour);
}

// The tickets of a game, drawn from `state`'s words: each is the first
// value the word rule accepts (TWordRule), of one word or of two, taking
// no word that repeats the one before it.
//
// Where fewer than half the words are accepted (M: one in 20), the draw
// keeps a record of the positions of each block's accepted words, made
// while the refill computes the block, so that a ticket is the next
// recorded position, with no scan of the rejected words between. The
// record serves only the state it was made for, and only where its last
// ticket left it: for any other block or position (the block seeding left,
// words taken some other way) the rest of the block is recorded first, by
// a scan. Where half or more are accepted (L, and every game: its words
// are the top b bits, b the bit length of its range), the words are
// scanned one by one; so are the two words of a ticket.
class TDraw {
 public:
  explicit TDraw(const TWordRule& words)
      : words_(words), way_(WayOf(words)), low_(OneWordLow(words)), span_(OneWordSpan(words)) {}

  // The next ticket, 1..Range: the same ticket, words taken and state
  // afterwards as taking words one by one with IsaacNextValue.
  std::uint64_t DrawTicketNumber(TIsaacState& state) {
    if (way_ == EWay::Scan) {
      for (;;) {
        const std::uint32_t word = NextFreshWord(state);
        if (Accepts(word)) return word >> words_.Shift;
      }
    }
    if (way_ == EWay::TwoWords) {
      for (;;) {
        const std::uint64_t first = NextFreshWord(state);
        if (const std::uint64_t ticket = words_.Ticket(first << 32 | NextFreshWord(state))) {
          return ticket;
        }
      }
    }
    if (state.Index != index_ || state.Counter != counter_) Record(state);
    for (;;) {
      const std::size_t at = positions_[next_];
      if (at == kIsaacBlockWords) {
        Refill(state);
        continue;
      }
      ++next_;
      if (!RepeatsWordBefore(state, at)) {
        IsaacTakeWords(state, at + 1 - state.Index);
        index_ = state.Index;
        return state.Current >> words_.Shift;
      }
    }
  }

  // The next word that does not repeat the one taken before it.
  static std::uint32_t NextFreshWord(TIsaacState& state) {
    for (;;) {
      const std::uint32_t before = state.Current;
      const std::uint32_t word = IsaacNextValue(state);
      if (word != before) return word;
    }
  }

 private:
  // Whether a word stands for a ticket, for a rule of one word: v = word >>
  // Shift in 1..Range is word in 2^Shift..(Range + 1) x 2^Shift - 1, one
  // subtraction and one comparison (both bounds fit 32 bits, since Range <
  // 2^(32 - Shift)).
  [[nodiscard]] bool Accepts(std::uint32_t word) const { return word - low_ < span_; }
  static std::uint32_t OneWordLow(const TWordRule& words) {
    return words.TwoWords ? 0 : std::uint32_t{1} << words.Shift;
  }
  static std::uint32_t OneWordSpan(const TWordRule& words) {
    return words.TwoWords ? 0 : static_cast<std::uint32_t>(words.Range << words.Shift);
  }

  // Records the accepted words of the rest of the current block, from the
  // state's Index on (refilling first when the block is used up).
  // Out of line, as Refill: they run once a block, and the run loop that
  // draws the tickets keeps more of its values in registers without them.
  [[gnu::noinline]] void Record(TIsaacState& state);
  // Takes the rest of the block, refills, and records the new block's
  // accepted words as the refill makes them.
  [[gnu::noinline]] void Refill(TIsaacState& state);

  // How the tickets are drawn: from two words, or from one, by a scan of
  // the words or from the record. The record pays where most words are
  // rejected; where half or more are accepted, a scan takes fewer
  // instructions a ticket.
  enum class EWay : std::uint8_t { TwoWords, Scan, Record };
  static EWay WayOf(const TWordRule& words) {
    if (words.TwoWords) return EWay::TwoWords;
    // Range / 2^(32 - Shift) of the words accepted, at least 1/2 (Shift is
    // 0 to 31).
    return 2 * words.Range >= (std::uint64_t{1} << (32 - words.Shift)) ? EWay::Scan : EWay::Record;
  }

  TWordRule words_;
  EWay way_;
  std::uint32_t low_;                         // for one word: the least word accepted
  std::uint32_t span_;                        // and how many are
  std::uint32_t counter_ = 0;                 // the state's Counter while the record serves
  std::size_t index_ = kIsaacBlockWords + 1;  // its Index then; none at first
  std::size_t next_ = 0;                      // the next position of the record
  // The accepted positions in ascending order, then kIsaacBlockWords.
  std::array<std::uint16_t, kIsaacBlockWords + 1> positions_{};
};

}  // namespace ticketgen
