// Checking tickets against a draw: the text of a draw of a game (with the
// extra numbers some games draw from a pool after its main ones), the tiers
// a ticket can reach (each pool's matches of the main numbers and of the
// extras), which tier a ticket is in, the tiers' prize order and odds, and
// how many of a number of uniformly random tickets fall in each. Pure
// computation: no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/game.h"

namespace ticketgen {

// The rule the text of a draw breaks, and the values its diagnostic shows.
struct TDrawRule {
  enum class EBreak : std::uint8_t { None, Pools, Character, Range, Count, Extras, Slash, Twice };
  EBreak Broken = EBreak::None;
  std::size_t Pool = 0;   // the pool it breaks in, from 0
  std::size_t Count = 0;  // what the text has: pools, main numbers or extras
  bool Extras = false;    // whether the text may give extras
  bool operator==(const TDrawRule&) const = default;
};

// A draw of a game as text, read in pieces of any size in constant memory:
// each pool's numbers in any order, separated by blanks (spaces and tabs)
// and/or commas, the pools separated by '+' ("3 11 17 25 38 44",
// "6,18,25,30,45 + 2,4"). Where `extras` allows them, a pool's main numbers
// may be followed by a '/' and its extra numbers, drawn from the same pool
// after them ("3 11 17 25 38 44 / 7"). The rule a text breaks is the first
// one of the first pool that breaks any, in this order: the count of pools;
// a character that is no number, separator or single '/' and a number out
// of 1..N, wherever it stands first; the count of main numbers; the count
// of extras; a number twice.
class TDrawText {
 public:
  TDrawText(const TGame& game, bool extras);

  // Starts a new text.
  void Clear();
  // Adds the next bytes of the text.
  void Add(std::string_view bytes);
  // Whether no bytes added can make the text a draw, while it is within
  // the game's pools: it has broken a rule of a pool, or a number is past
  // its pool. (A text past the game's pools may still gain pools, which
  // its rule counts, so it is never hopeless.)
  [[nodiscard]] bool Hopeless() const;
  // The text is complete, or, when not `whole`, cut short where it became
  // hopeless: whether it is a draw of the game. A text cut short breaks
  // the first rule it broke.
  bool End(bool whole = true);

  // After End, for a draw: the main numbers, pool after pool, each pool's
  // ascending (as TGame::Rank takes them), and each pool's extras,
  // ascending (none where the pool has none).
  [[nodiscard]] const std::vector<int>& Numbers() const { return numbers_; }
  [[nodiscard]] const std::vector<std::vector<int>>& Extras() const { return extras_; }
  // After End, for a text that is none: the rule it breaks.
  [[nodiscard]] TDrawRule Rule() const {
    return {broken_, broken_pool_, broken_count_, extras_allowed_};
  }

 private:
  using EBreak = TDrawRule::EBreak;

  void Number(char digit);
  void EndNumber();
  void EndPool();
  void Break(EBreak rule);

  const TGame& game_;
  bool extras_allowed_;
  std::size_t pool_ = 0;  // the pool the text is in: the count of '+' so far
  EBreak broken_ = EBreak::None;
  std::size_t broken_pool_ = 0;
  std::size_t broken_count_ = 0;
  // The pool's numbers so far: its main numbers, the first K kept, and its
  // extras, the first N - K kept; each count in full.
  std::size_t main_count_ = 0;
  std::size_t extra_count_ = 0;
  bool in_extras_ = false;
  bool in_number_ = false;
  int value_ = 0;  // the number being read, at most kMaxPoolSize + 1
  std::vector<int> numbers_;
  std::vector<std::vector<int>> extras_;
  std::size_t pool_start_ = 0;  // where the pool's main numbers start in numbers_
};

// Reads a ticket's draw of `game` (TDrawText without extras): the numbers,
// or the rule the text breaks.
std::variant<std::vector<int>, TDrawRule> ParseDraw(const TGame& game, std::string_view text);

// A winning draw: each pool's main numbers and its extras.
struct TWinningDraw {
  std::vector<int> Numbers;              // as ParseDraw gives them
  std::vector<std::vector<int>> Extras;  // by pool; empty for a pool without
};

// Reads a winning draw of `game` (TDrawText with extras).
std::variant<TWinningDraw, TDrawRule> ParseWinningDraw(const TGame& game, std::string_view text);

// The tiers a ticket of a game can reach against a winning draw. In a pool
// without extras a ticket's tier is its count of matches m; in a pool with
// E extras, the pair m/e, e the count of its other numbers among the extras.
// A tier of the game is one of each pool's, and holds the product over the
// pools of C(K, m) C(E, e) C(N - K - E, K - m - e) tickets.
class TTiers {
 public:
  // The most tiers a game may have to be checked: its tier table lists
  // every one, and the check keeps a count for each.
  static constexpr std::size_t kMost = 10000;

  TTiers(const TGame& game, const TWinningDraw& winning);

  // The game has more than kMost tiers, and nothing else is set.
  [[nodiscard]] bool TooMany() const { return too_many_; }

  // How many tiers there are.
  [[nodiscard]] std::size_t Size() const { return texts_.size(); }

  // The tier of the ticket of numbers `numbers` (as Unrank writes them):
  // an index below Size(), the tiers ordered from the most matches down,
  // the first pool's counting most, then its extras, then the next pool.
  [[nodiscard]] std::size_t Tier(const int* numbers) const {
    std::size_t tier = 0;
    const int* number = numbers;
    for (const TPoolTiers& pool : pools_) {
      std::uint32_t matched = 0;
      for (const int* end = number + pool.Drawn; number != end; ++number) {
        matched += pool.Weight[static_cast<std::size_t>(*number)];
      }
      // The main matches in the low 16 bits, the extras' above them.
      tier = tier * pool.Tiers + pool.Base[matched & 0xFFFF] - (matched >> 16);
    }
    return tier;
  }

  // Each pool's matches, joined by '+': "5+2", "5/1" (five main numbers
  // and the extra), "3/0+1".
  [[nodiscard]] const std::string& Text(std::size_t tier) const { return texts_[tier]; }
  // The tier of a text as Text writes it, if the game has it.
  [[nodiscard]] std::optional<std::size_t> Find(std::string_view text) const;

  // The count of tickets of the game in the tier (its odds are that count
  // over the game's range).
  [[nodiscard]] std::uint64_t Tickets(std::size_t tier) const { return tickets_[tier]; }

  // The tiers in prize order: the rarest first (the fewest tickets), ties
  // broken by more matches, as the tier indexes order them.
  [[nodiscard]] const std::vector<std::size_t>& PrizeOrder() const { return prize_order_; }
  // The place of each tier in the prize order, from 0.
  [[nodiscard]] std::size_t Rank(std::size_t tier) const { return ranks_[tier]; }

 private:
  struct TPoolTiers {
    int Drawn = 0;
    std::size_t Tiers = 0;  // the pool's reachable tiers
    // 1 at each main number, 1 << 16 at each extra, 0 at the others (0..N).
    std::vector<std::uint32_t> Weight;
    // By main matches m: the index of the pool's tier m/e plus e (the
    // tiers of m main matches come by e descending).
    std::vector<std::size_t> Base;
  };
  std::vector<TPoolTiers> pools_;
  bool too_many_ = false;
  std::vector<std::string> texts_;
  std::vector<std::uint64_t> tickets_;
  std::vector<std::size_t> prize_order_;
  std::vector<std::size_t> ranks_;
};

// The odds of a tier of `tickets` tickets out of a game of `range`, as text:
// "1 in N", N the range over the tier's tickets, exact and grouped in
// thousands when it is an integer ("1 in 139,838,160"), else to three
// significant figures ("1 in 8.06", "1 in 54,200").
std::string OddsText(std::uint64_t tickets, std::uint64_t range);

// How many of `checked` uniformly random tickets of a game of `range` are
// expected in a tier of `tickets` tickets, as text: an integer when it is one
// exactly, else a plain decimal of three significant figures ("0.0000143",
// "1.20"), an exact half rounded upwards.
std::string ExpectedText(std::uint64_t tickets, std::uint64_t range, std::uint64_t checked);

// The tier table: a header line "matched tickets expected odds", a line for
// each tier in prize order with its count of tickets (`counts`, by tier
// index), the count expected and its odds, and a last line for all tickets;
// every column right-aligned, each line ended by `line_end`.
std::string TierTable(const TGame& game, const TTiers& tiers,
                      const std::vector<std::uint64_t>& counts, std::string_view line_end);

}  // namespace ticketgen
