// Drawing one ticket number without bias.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ISAACP/isaacp.h"

namespace ticketgen {

// Which words stand for a ticket, and which ticket: v = word >> Shift is
// the ticket when 1 <= v <= R, that is when Low <= word < Low + Span, with
// Low = 2^Shift and Span = R x 2^Shift. word - Low wraps round to a huge
// value below Low, so one comparison checks both ends. No modulo
// reduction, so every ticket from 1 to R is equally likely.
struct TWordRange {
  std::uint32_t Low = 0;
  std::uint32_t Span = 0;  // 0 for no range at all: no word stands for a ticket
  unsigned Shift = 0;

  [[nodiscard]] bool Accepts(std::uint32_t word) const { return word - Low < Span; }
  [[nodiscard]] std::uint32_t Ticket(std::uint32_t word) const { return word >> Shift; }
  bool operator==(const TWordRange&) const = default;
};

// The words of a range of L and M, on the top 24 bits: v = word >> 8 is
// uniform on 0..2^24-1 and is the ticket if 1 <= v <= range, so a word
// below 256 (v = 0) is never a ticket. A word is in range with odds
// range / 2^24: 0.8335 for L (13983816), about 1.2 words per ticket, and
// 0.0507 for M (850668), about 19.7 words per ticket. `range` must lie in
// 1..2^24-1.
constexpr TWordRange LotteryWords(std::int32_t range) {
  return {256, static_cast<std::uint32_t>(range) << 8, 8};
}

// Whether `word` stands for a ticket from 1 to `range` (L's and M's draw).
inline bool InRange(std::uint32_t word, std::int32_t range) {
  return LotteryWords(range).Accepts(word);
}

// Whether the draw takes `word` as a ticket, `previous` being the word
// taken just before it: in range, and no repeat.
//
// A word equal to the one before it is skipped. The generator repeats its
// previous word when, at step i of a refill, both table reads hit slot i
// (odds 2^-16): then y = (x + Acc) ^ Last and the new Last = y ^ (Acc + x)
// is the old Last again. Left in, that makes a ticket equal to the one
// before it some 150 times more often than chance. A uniform 32-bit source
// repeats a word with odds 2^-32 only, so skipping repeats biases nothing a
// ticket can show.
inline bool AcceptsWord(std::uint32_t word, std::uint32_t previous, const TWordRange& words) {
  return words.Accepts(word) && word != previous;
}
inline bool AcceptsWord(std::uint32_t word, std::uint32_t previous, std::int32_t range) {
  return AcceptsWord(word, previous, LotteryWords(range));
}

// The ticket number `word` stands for, or 0 when the draw must take another
// word. `previous` is the word taken just before this one; it becomes `word`.
inline std::uint32_t TicketOfWord(std::uint32_t word, std::uint32_t& previous,
                                  const TWordRange& words) {
  const bool accepted = AcceptsWord(word, previous, words);
  previous = word;
  return accepted ? words.Ticket(word) : 0;
}

// Draws from the words `next_word` hands out, `previous` being the word
// taken before the first of them.
template <typename NextWord>
inline std::uint32_t DrawFromWords(NextWord&& next_word, std::uint32_t& previous,
                                   const TWordRange& words) {
  for (;;) {
    if (const std::uint32_t ticket = TicketOfWord(next_word(), previous, words)) return ticket;
  }
}
template <typename NextWord>
inline std::int32_t DrawFromWords(NextWord&& next_word, std::uint32_t& previous,
                                  std::int32_t range) {
  return static_cast<std::int32_t>(DrawFromWords(next_word, previous, LotteryWords(range)));
}

// The scan of the words still to be taken from the current block,
// refilling first when it is used up: the ticket of the first word the draw
// accepts, taking the words up to it, or 0 after taking the whole block.
inline std::uint32_t DrawFromBlock(TIsaacState& state, const TWordRange& words) {
  std::uint32_t previous = state.Current;
  const auto untaken = IsaacUntakenWords(state);
  for (std::size_t i = 0; i < untaken.size(); ++i) {
    if (const std::uint32_t ticket = TicketOfWord(untaken[i], previous, words)) {
      IsaacTakeWords(state, i + 1);
      return ticket;
    }
  }
  IsaacTakeWords(state, untaken.size());
  return 0;
}

// One ticket drawn from the generator's words: the same as drawing from
// IsaacNextValue, whose previous word is the state's Current, with each
// block scanned in place. (After a block is taken whole, Current is its
// last word, the one the next block's first is compared with.)
inline std::uint32_t DrawTicket(TIsaacState& state, const TWordRange& words) {
  for (;;) {
    if (const std::uint32_t ticket = DrawFromBlock(state, words)) return ticket;
  }
}

// One ticket number from 1 to `range` (L's and M's draw).
inline std::int32_t DrawTicketNumber(TIsaacState& state, std::int32_t range) {
  return static_cast<std::int32_t>(DrawTicket(state, LotteryWords(range)));
}

// The words of one generator block that stand for a ticket of one range, found
// while the refill computes the block: for each word the refill hands over,
// the range test runs beside the refill's dependency chain and notes the
// word's position when it passes. A ticket is then the next noted position,
// with no scan of the rejected words in between; only the repeat skip is
// left to the draw, one comparison for the word it takes.
//
// A record serves the draws from the state it refilled that follow the
// refill: it knows the block, the range and where the last of those draws
// left the state, and only while the state is exactly there does the draw
// trust it. Any other block, range or position (the block seeding left, a
// draw with another range, words taken some other way) gets the plain scan,
// until the next refill.
class TAcceptedWords {
 public:
  // How often a refill calls its `beside`: after every eighth word, 32 times
  // a block. Any more often and the work placed there starts to crowd the
  // refill's own.
  static constexpr unsigned kBesideEvery = 8;

  // Refills `state` (whose block must be used up) and notes which words of
  // the new block stand for a ticket of `words`. After every kBesideEvery-th
  // word it calls `beside()`: work that leaves the state alone and needs
  // nothing of the new block (writing the tickets drawn before it, say)
  // runs there in the idle time of the refill's dependency chain, where it
  // costs next to nothing, instead of after it.
  template <typename Beside>
  void Refill(TIsaacState& state, const TWordRange& words, Beside&& beside) {
    // Beside the refill only the range test (the repeat skip is left to
    // TakeTickets, for the few words taken): every position is stored, and
    // the count moves past it only where the word is in range.
    std::size_t count = 0;
    IsaacRefill(state, [&](unsigned i, std::uint32_t word) {
      positions_[count] = static_cast<std::uint16_t>(i);
      count += words.Accepts(word) ? 1u : 0u;
      if (i % kBesideEvery == kBesideEvery - 1) beside();
    });
    positions_[count] = kIsaacBlockWords;
    words_ = words;
    counter_ = state.Counter;
    index_ = 0;
    next_ = 0;
  }

  // Whether the record is of `state`'s block and range and the state is
  // where the last draw from the record left it.
  [[nodiscard]] bool Serves(const TIsaacState& state, const TWordRange& words) const {
    return state.Index == index_ && state.Counter == counter_ && words == words_;
  }

  // Takes the words up to each of the next tickets in the record, at most
  // `most` (at least 1) of them, and writes the tickets to `out`: the same
  // tickets, words taken and state afterwards as drawing them one at a time
  // (AcceptsWord on each word). Returns how many; 0 after taking the rest of
  // the block when it holds no ticket more. Only right after Refill or
  // where Serves holds.
  template <typename Ticket>
  std::size_t TakeTickets(TIsaacState& state, Ticket* out, std::size_t most) {
    // Where the state's Index and Current will be, in registers; the words
    // are taken once, at the end.
    std::size_t index = state.Index;
    std::uint32_t current = state.Current;
    std::size_t taken = 0;
    for (std::size_t next = next_;; ++next) {
      const std::size_t at = positions_[next];
      if (at == kIsaacBlockWords) {
        next_ = next;
        if (taken == 0) {
          IsaacTakeWords(state, kIsaacBlockWords - index);
          return 0;
        }
        break;
      }
      // The repeat skip, as in AcceptsWord: the word before the first one
      // not yet taken is the one taken last (at a block's start, the last
      // word of the block before), the word before any other is its
      // neighbour in the block. Both are read and one is picked, with no
      // branch: where half the words are accepted, whether the word before
      // was taken is a coin toss, and a branch on it would be mispredicted
      // on every other ticket. (At position 0 the neighbour read is the
      // block's last word, in bounds and never picked.)
      const std::uint32_t word = state.Results[at];
      const std::uint32_t neighbour = state.Results[(at - 1) % kIsaacBlockWords];
      const std::uint32_t before = at == index ? current : neighbour;
      if (word != before) [[likely]] {
        out[taken++] = static_cast<Ticket>(words_.Ticket(word));
        index = at + 1;
        current = word;
        if (taken == most) {
          next_ = next + 1;
          break;
        }
      }
    }
    IsaacTakeWords(state, index - state.Index);
    index_ = state.Index;
    return taken;
  }

 private:
  TWordRange words_;  // no range at all: a new record serves nothing
  std::uint32_t counter_ = 0;
  std::uint16_t index_ = 0;  // the state's Index after the last ticket taken
  std::size_t next_ = 0;     // the next accepted position in positions_
  // The accepted positions in ascending order, then kIsaacBlockWords.
  std::array<std::uint16_t, kIsaacBlockWords + 1> positions_{};
};

// Tickets of `words`, drawn into `out`: the same tickets, the same words
// taken and the same state afterwards as that many calls of
// DrawTicket(state, words), with the rejected words skipped by `accepted`
// where it serves. Draws at most `most` (at least 1) tickets, and only from
// one block: the current one, or the next when the current one holds no
// ticket more. Returns how many, at least 1.
//
// Where `accepted` does not serve (the block seeding left, or after a draw
// with another range) one ticket is drawn by the plain scan. Each refill
// made here renews the record and calls `beside()` as it goes (see
// TAcceptedWords::Refill).
template <typename Ticket, typename Beside>
inline std::size_t DrawRecordedTickets(TIsaacState& state, const TWordRange& words,
                                       TAcceptedWords& accepted, Ticket* out, std::size_t most,
                                       Beside&& beside) {
  for (;;) {
    if (state.Index > kIsaacBlockWords - 1) {
      accepted.Refill(state, words, beside);
    } else if (!accepted.Serves(state, words)) {
      if (const std::uint32_t ticket = DrawFromBlock(state, words)) {
        out[0] = static_cast<Ticket>(ticket);
        return 1;
      }
      continue;
    }
    if (const std::size_t taken = accepted.TakeTickets(state, out, most)) return taken;
  }
}

// DrawRecordedTickets for a range of L and M, 1 to `range`.
template <typename Beside>
inline std::size_t DrawTickets(TIsaacState& state, std::int32_t range, TAcceptedWords& accepted,
                               std::int32_t* out, std::size_t most, Beside&& beside) {
  return DrawRecordedTickets(state, LotteryWords(range), accepted, out, most, beside);
}

// One ticket number from 1 to `range`: DrawTickets for one ticket.
inline std::int32_t DrawTicketNumber(TIsaacState& state, std::int32_t range,
                                     TAcceptedWords& accepted) {
  std::int32_t ticket = 0;
  DrawTickets(state, range, accepted, &ticket, 1, [] {});
  return ticket;
}

}  // namespace ticketgen
