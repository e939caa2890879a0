// Checking tickets against a draw: the text of a draw of a game, how many
// numbers of a ticket match in each pool, the tiers of a game (each pool's
// count of matches) and how many of a number of uniformly random tickets
// fall in each tier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/game.h"

namespace ticketgen {

// Reads a draw of `game`: each pool's numbers in any order, separated by
// blanks (spaces and tabs) and/or commas, the pools separated by '+'
// ("3 11 17 25 38 44", "6,18,25,30,45 + 2,4"). Either the numbers, pool
// after pool, each pool's ascending (as TGame::Rank takes them), or the
// rule the text breaks.
std::variant<std::vector<int>, std::string> ParseDraw(const TGame& game, std::string_view text);

// The count of matches in each pool, as one index: the first pool's count
// the most significant digit, each pool's digit in 0..K.
class TMatcher {
 public:
  // Against the winning numbers `winning`, as ParseDraw gives them.
  TMatcher(const TGame& game, const std::vector<int>& winning);

  // The tier of the ticket of numbers `numbers` (as Unrank writes them).
  [[nodiscard]] std::size_t Tier(const int* numbers) const {
    std::size_t tier = 0;
    const int* number = numbers;
    for (const TPoolMatch& pool : pools_) {
      unsigned matched = 0;
      for (const int* end = number + pool.Drawn; number != end; ++number) {
        matched += pool.Winning[static_cast<std::size_t>(*number)];
      }
      tier = tier * pool.Radix + matched;
    }
    return tier;
  }

  // 1 at each winning number of the pool `pool`, 0 at the others (0..N).
  [[nodiscard]] const std::vector<std::uint8_t>& Winning(std::size_t pool) const {
    return pools_[pool].Winning;
  }

  // How many tier indexes there are: the product of K + 1 over the pools.
  [[nodiscard]] std::size_t Tiers() const { return tiers_; }

  // Each pool's count of matches of the tier `tier`, in pool order.
  [[nodiscard]] std::vector<int> Matches(std::size_t tier) const;

 private:
  struct TPoolMatch {
    int Drawn = 0;
    std::size_t Radix = 1;              // K + 1
    std::vector<std::uint8_t> Winning;  // 1 at each winning number, 0..N
  };
  std::vector<TPoolMatch> pools_;
  std::size_t tiers_ = 1;
};

// A pool's matches, written "5", and a game's, joined by '+': "5+2".
std::string MatchesText(const std::vector<int>& matches);

// The tiers a ticket of `game` can reach, highest first (the first pool's
// matches counting most): in each pool, K down to the fewest matches any
// ticket has, max(0, 2K - N).
std::vector<std::vector<int>> TiersOf(const TGame& game);

// How many of `tickets` uniformly random tickets of `game` are expected to
// have `matches` (the hypergeometric odds, multiplied over the pools), as
// text: an integer when it is one exactly, else 3 significant figures.
std::string ExpectedText(const TGame& game, const std::vector<int>& matches, std::uint64_t tickets);

// The tier table: a header line "matched tickets expected", a line for
// each of TiersOf(game) with its count of tickets (`counts`, by TMatcher's
// tier index) and the count expected, and a last line for all tickets;
// every column right-aligned, each line ended by `line_end`.
std::string TierTable(const TGame& game, const std::vector<std::uint64_t>& counts,
                      std::string_view line_end);

}  // namespace ticketgen
