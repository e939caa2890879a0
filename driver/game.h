// Games of any shape: one or more pools, each drawing K numbers out of
// 1..N, their ticket numbers, the text of a ticket's draw, and the draw of a
// ticket from the generator's words.
//
// Numbering. Within a pool a draw is its numbers in ascending order, and the
// C(N, K) draws are ranked 0..C(N, K) - 1 in lexicographic order. Across
// pools the ranks form a mixed-radix number, the first pool's the most
// significant: ticket t = 1 + sum over pools of rank_i x the product of the
// later pools' C(N, K). So a game of one pool numbers its tickets as the
// built-in lotteries do, and for 5/50+2/12 ticket 1 is 1 2 3 4 5 + 1 2, 66
// is 1 2 3 4 5 + 11 12 and 67 is 1 2 3 4 6 + 1 2.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ISAACP/isaacp.h"
#include "driver/decode.h"
#include "driver/draw.h"
#include "driver/lottery.h"

namespace ticketgen {

// The largest N of a pool.
inline constexpr int kMaxPoolSize = 999;

// K numbers drawn out of 1..N.
struct TPool {
  int Drawn = 0;  // K, 1..Size
  int Size = 0;   // N, 1..kMaxPoolSize
};

class TGame {
 public:
  // A game of the given pools, each valid, whose tickets number at most
  // 2^64 - 1; `name` is how diagnostics show it.
  TGame(std::string name, std::vector<TPool> pools);

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::vector<TPool>& Pools() const { return pools_; }
  // R, the count of tickets: the product of C(N, K) over the pools.
  [[nodiscard]] std::uint64_t Range() const { return range_; }

  // The numbers of ticket `ticket` (1..Range()), pool after pool, each
  // pool's ascending, written to `numbers` (room for every pool's K).
  void Unrank(std::uint64_t ticket, int* numbers) const;
  // The ticket of the draw `numbers` (as Unrank writes them, valid).
  [[nodiscard]] std::uint64_t Rank(const int* numbers) const;

  // The longest text of a draw with a line end of at most two bytes, and a
  // little room for a writer that stores in whole words.
  [[nodiscard]] std::size_t MaxLine() const { return max_line_; }

  // The built-in lottery of the same shape, if any (6/49 or 5/42 alone).
  [[nodiscard]] const TLottery* SameAs() const { return same_as_; }

  // Writes the draw of `ticket` at `out`: each pool's numbers ascending,
  // one blank apart, pools separated by " + ", then `line_end` (one or two
  // bytes); `out` has room for MaxLine() bytes. Returns the end.
  char* WriteDrawLine(std::uint64_t ticket, std::string_view line_end, char* out) const;

 private:
  struct TPoolTable {
    TPool Pool;
    std::uint64_t Draws = 0;   // C(N, K)
    std::uint64_t Weight = 1;  // the product of the later pools' Draws
    // C(j + d, j) at At(j, d), for 0 <= j <= K and 0 <= d <= N - K:
    // every binomial ranking needs, none above C(N, K).
    std::vector<std::uint64_t> Binomials;
    std::size_t Width = 0;  // N - K + 1
    [[nodiscard]] std::size_t At(int j, int d) const;
    // C(m, j), 0 when m < j.
    [[nodiscard]] std::uint64_t Binomial(int m, int j) const;
    // Calls `put(c)` with each number of the draw of rank `rank`, ascending.
    template <typename Put>
    void Unrank(std::uint64_t rank, Put&& put) const;
  };

  std::string name_;
  std::vector<TPool> pools_;
  std::vector<TPoolTable> tables_;
  std::uint64_t range_ = 1;
  std::size_t max_line_ = 0;
  // The built-in lottery of the same shape, whose decoder is faster.
  const TLottery* same_as_ = nullptr;
};

// Reads GAME: one or more pools K/N joined by '+', K and N decimal (leading
// zeros allowed), 1 <= K <= N <= kMaxPoolSize, and at most 2^64 - 1 tickets
// in all. Either the game or the diagnostic that refuses it, naming the
// rule it breaks.
std::variant<TGame, std::string> ParseGame(std::string_view text);

// The game of a built-in lottery, named by its letter: the same numbering.
TGame GameOfLottery(const TLottery& lottery);

// C(n, k), or nothing when it is above 2^64 - 1 (k <= n).
std::uint64_t CountOfDraws(int k, int n, bool* too_many);

// The lines of the draws of a game's tickets: Range(), MaxLine() and
// Write(ticket, line_end, out) as TGame has them.
//
// Those of a built-in lottery, from its decoder.
template <typename Decoder>
struct TLotteryLines {
  const Decoder& decoder;
  static constexpr std::uint64_t Range() { return Decoder::kRange; }
  static constexpr std::size_t MaxLine() { return Decoder::kMaxLine + 3; }
  char* Write(std::uint64_t ticket, std::string_view line_end, char* out) const {
    return WriteDrawLine(decoder.Decode(static_cast<std::int32_t>(ticket)), line_end, out,
                         decoder.NumberTexts());
  }
};

// The draw lines of any other game.
struct TGameLines {
  const TGame& game;
  [[nodiscard]] std::uint64_t Range() const { return game.Range(); }
  [[nodiscard]] std::size_t MaxLine() const { return game.MaxLine(); }
  char* Write(std::uint64_t ticket, std::string_view line_end, char* out) const {
    return game.WriteDrawLine(ticket, line_end, out);
  }
};

template <typename Decoder>
TLotteryLines(const Decoder&) -> TLotteryLines<Decoder>;

// Calls `f` with the draw lines of `game`.
template <typename F>
decltype(auto) WithDrawLines(const TGame& game, F&& f) {
  if (const TLottery* const same = game.SameAs()) {
    return WithDecoder(*same, [&](const auto& decoder) { return f(TLotteryLines{decoder}); });
  }
  return f(TGameLines{game});
}

// --- The draw of a ticket ----------------------------------------------------
//
// Uniform on 1..R by rejection, never by a modulo reduction, on the top b
// bits, b being the bit length of R (2^(b-1) <= R < 2^b): for b <= 32,
// v = word >> (32 - b); for b > 32, two words, the first the high one,
// v = (first << 32 | second) >> (64 - b). v is the ticket when 1 <= v <= R;
// otherwise the draw takes more words. At least half of all v are accepted
// for every R. As everywhere in the tool, a word equal to the word taken
// just before it is skipped, across tickets and within a pair.
//
// For 2^23 <= R < 2^24, as for L, this is exactly the draw of the built-in
// lotteries.
class TGameDraw {
 public:
  explicit TGameDraw(std::uint64_t range)
      : range_(range),
        bits_(static_cast<unsigned>(std::bit_width(range))),
        shift_(bits_ <= 32 ? 32 - bits_ : 64 - bits_),
        words_(bits_ <= 32 ? TWordRange{std::uint32_t{1} << shift_,
                                        static_cast<std::uint32_t>(range << shift_), shift_}
                           : TWordRange{}) {}

  [[nodiscard]] bool TwoWords() const { return bits_ > 32; }

  // Which words stand for a ticket of a one-word game: 1 <= word >> shift
  // <= R, that is 2^shift <= word < (R + 1) 2^shift.
  [[nodiscard]] const TWordRange& Words() const { return words_; }

  // One ticket, drawn from `state`'s words.
  [[nodiscard]] std::uint64_t Draw(TIsaacState& state) const {
    return TwoWords() ? DrawTwoWords(state) : DrawOneWord(state);
  }

  // One ticket of a game of one word a try: each block is scanned in place.
  [[nodiscard]] std::uint64_t DrawOneWord(TIsaacState& state) const {
    return DrawTicket(state, words_);
  }

  // One ticket of a game of two words a try.
  [[nodiscard]] std::uint64_t DrawTwoWords(TIsaacState& state) const {
    for (;;) {
      const std::uint64_t first = NextFreshWord(state);
      const std::uint64_t second = NextFreshWord(state);
      const std::uint64_t value = (first << 32 | second) >> shift_;
      // 1 <= value <= R; value 0 wraps round to the largest.
      if (value - 1 < range_) return value;
    }
  }

  // Tickets of a game of two words a try, drawn into `out`: the same
  // tickets, words taken and state afterwards as that many calls of
  // DrawTwoWords. Draws at most `most` (at least 1) tickets and returns how
  // many, at least 1. Once it has a ticket it stops at the end of the
  // block, or before a pair that would need the next one, and takes the
  // words up to its last ticket only: the refill that starts a block is
  // thus made by the next call, before its first ticket. Each refill calls
  // `beside()` as it goes, as TAcceptedWords::Refill does.
  //
  // The block is read in place, two words a step. Only where one of them
  // repeats the word before it (odds about 2^-15 a pair), or the block
  // ends inside the pair, is the pair taken word by word.
  template <typename Beside>
  std::size_t DrawTwoWordTickets(TIsaacState& state, std::uint64_t* out, std::size_t most,
                                 Beside&& beside) const {
    // Where the state's Index and Current will be, in registers; the words
    // are taken once before each refill and once at the end.
    std::size_t index = state.Index;
    std::uint32_t current = state.Current;
    std::size_t taken = 0;
    // Where the last ticket's words end. A refill comes only before the
    // first ticket, so that all lie in the block at hand.
    std::size_t ticket_end = index;
    const auto take_words = [&] {
      if (index > state.Index) IsaacTakeWords(state, index - state.Index);
    };
    for (;;) {
      while (index + 2 <= kIsaacBlockWords) {
        const std::uint32_t first = state.Results[index];
        const std::uint32_t second = state.Results[index + 1];
        if (first == current || second == first) [[unlikely]] {
          break;
        }
        index += 2;
        current = second;
        // Stored whatever it is, and counted only if it is a ticket, with
        // no branch: up to half of the pairs are rejected (a quarter for
        // 20/80), at random, and a branch on it would be mispredicted
        // each time.
        const std::uint64_t value = (std::uint64_t{first} << 32 | second) >> shift_;
        const bool ticket = value - 1 < range_;
        out[taken] = value;
        taken += ticket ? 1u : 0u;
        ticket_end = ticket ? index : ticket_end;
        if (taken == most) {
          take_words();
          return taken;
        }
      }
      if (taken > 0 && !PairInBlock(state, index, current)) break;
      // The pair word by word, refilling where the block is used up (in
      // one place only: each copy of the refill carries the writing).
      std::array<std::uint64_t, 2> pair{};
      for (std::size_t fresh = 0; fresh < 2;) {
        if (index == kIsaacBlockWords) {
          take_words();
          IsaacRefill(state, [&](unsigned i, std::uint32_t) {
            if (i % TAcceptedWords::kBesideEvery == TAcceptedWords::kBesideEvery - 1) beside();
          });
          index = 0;
        }
        const std::uint32_t word = state.Results[index++];
        if (word != current) pair[fresh++] = word;
        current = word;
      }
      const std::uint64_t value = (pair[0] << 32 | pair[1]) >> shift_;
      if (value - 1 < range_) {
        out[taken++] = value;
        ticket_end = index;
        if (taken == most) break;
      }
    }
    index = ticket_end;
    take_words();
    return taken;
  }

  // Whether the words of `state`'s block from `index` on hold two that are
  // no repeat of the word before them, `current` being the word before the
  // first of them.
  static bool PairInBlock(const TIsaacState& state, std::size_t index, std::uint32_t current) {
    unsigned fresh = 0;
    for (; index < kIsaacBlockWords; ++index) {
      fresh += state.Results[index] != current ? 1u : 0u;
      current = state.Results[index];
      if (fresh == 2) return true;
    }
    return false;
  }

  // The next word that is not a repeat of the one taken before it.
  static std::uint32_t NextFreshWord(TIsaacState& state) {
    for (;;) {
      const std::uint32_t before = state.Current;
      const std::uint32_t word = IsaacNextValue(state);
      if (word != before) return word;
    }
  }

  std::uint64_t range_;
  unsigned bits_;
  unsigned shift_;
  TWordRange words_;  // one-word games; no range for two-word ones
};

}  // namespace ticketgen
