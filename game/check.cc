#include "game/check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace ticketgen {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// " in pool 2" where the game has more pools than one, else nothing.
std::string InPool(const TGame& game, std::size_t pool) {
  if (game.Pools().size() == 1) return {};
  return " in pool " + std::to_string(pool + 1);
}

}  // namespace

std::variant<std::vector<int>, std::string> ParseDraw(const TGame& game, std::string_view text) {
  const std::vector<TPool>& pools = game.Pools();
  const auto pieces = static_cast<std::size_t>(std::count(text.begin(), text.end(), '+')) + 1;
  if (pieces != pools.size()) {
    return "a draw has " + std::to_string(pools.size()) + (pools.size() == 1 ? " pool" : " pools") +
           (pools.size() == 1 ? "" : " joined by '+'") + ", this one " + std::to_string(pieces);
  }
  std::vector<int> numbers;
  std::string_view rest = text;
  for (std::size_t pool = 0; pool < pools.size(); ++pool) {
    const std::size_t plus = rest.find('+');
    const std::string_view piece = rest.substr(0, plus);
    rest.remove_prefix(plus == std::string_view::npos ? rest.size() : plus + 1);
    const auto first = numbers.size();
    for (std::size_t at = 0; at < piece.size();) {
      if (IsSeparator(piece[at])) {
        ++at;
        continue;
      }
      if (piece[at] < '0' || piece[at] > '9') {
        return "a draw is numbers separated by blanks or commas, pools by '+'";
      }
      int value = 0;
      for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
        value = std::min(value * 10 + (piece[at] - '0'), kMaxPoolSize + 1);
      }
      if (value < 1 || value > pools[pool].Size) {
        return "each number lies in 1.." + std::to_string(pools[pool].Size) + InPool(game, pool);
      }
      numbers.push_back(value);
    }
    const auto drawn = numbers.size() - first;
    if (drawn != static_cast<std::size_t>(pools[pool].Drawn)) {
      return "a draw has " + std::to_string(pools[pool].Drawn) + " numbers" + InPool(game, pool) +
             ", this one " + std::to_string(drawn);
    }
    const auto begin = numbers.begin() + static_cast<std::ptrdiff_t>(first);
    std::sort(begin, numbers.end());
    if (std::adjacent_find(begin, numbers.end()) != numbers.end()) {
      return "no number is drawn twice" + InPool(game, pool);
    }
  }
  return numbers;
}

TMatcher::TMatcher(const TGame& game, const std::vector<int>& winning) {
  const int* number = winning.data();
  for (const TPool& pool : game.Pools()) {
    TPoolMatch& match = pools_.emplace_back();
    match.Drawn = pool.Drawn;
    match.Radix = static_cast<std::size_t>(pool.Drawn) + 1;
    match.Winning.assign(static_cast<std::size_t>(pool.Size) + 1, 0);
    for (const int* end = number + pool.Drawn; number != end; ++number) {
      match.Winning[static_cast<std::size_t>(*number)] = 1;
    }
    tiers_ *= match.Radix;
  }
}

std::vector<int> TMatcher::Matches(std::size_t tier) const {
  std::vector<int> matches(pools_.size());
  for (std::size_t pool = pools_.size(); pool-- > 0;) {
    matches[pool] = static_cast<int>(tier % pools_[pool].Radix);
    tier /= pools_[pool].Radix;
  }
  return matches;
}

std::string MatchesText(const std::vector<int>& matches) {
  std::string text;
  for (const int matched : matches) {
    if (!text.empty()) text += '+';
    text += std::to_string(matched);
  }
  return text;
}

std::vector<std::vector<int>> TiersOf(const TGame& game) {
  std::vector<std::vector<int>> tiers{{}};
  for (const TPool& pool : game.Pools()) {
    std::vector<std::vector<int>> longer;
    for (const std::vector<int>& tier : tiers) {
      for (int matched = pool.Drawn; matched >= std::max(0, 2 * pool.Drawn - pool.Size);
           --matched) {
        longer.push_back(tier);
        longer.back().push_back(matched);
      }
    }
    tiers = std::move(longer);
  }
  return tiers;
}

std::string ExpectedText(const TGame& game, const std::vector<int>& matches,
                         std::uint64_t tickets) {
  // The odds are A / R: A the product over the pools of
  // C(K, m) C(N - K, K - m), the tickets of that tier, and R the game's
  // range. With g = gcd(A, R), tickets x A / R is an integer exactly when
  // R / g divides the tickets, and then at most the tickets.
  std::uint64_t tier_tickets = 1;
  bool too_many = false;
  for (std::size_t pool = 0; pool < matches.size(); ++pool) {
    const TPool& shape = game.Pools()[pool];
    tier_tickets *= CountOfDraws(matches[pool], shape.Drawn, &too_many) *
                    CountOfDraws(shape.Drawn - matches[pool], shape.Size - shape.Drawn, &too_many);
  }
  // A game has at least one ticket, so g and R / g are at least 1.
  const std::uint64_t range = std::max(game.Range(), std::uint64_t{1});
  const std::uint64_t common = std::gcd(tier_tickets, range);
  const std::uint64_t denominator = range / common;
  if (tickets % denominator == 0) {
    return std::to_string(tickets / denominator * (tier_tickets / common));
  }
  const long double expected = static_cast<long double>(tickets) *
                               static_cast<long double>(tier_tickets) /
                               static_cast<long double>(range);
  // Three significant figures with their trailing zeros kept ("1.20",
  // "2.00"), so that a count that is not exact never reads as an integer;
  // only a point that nothing follows ("870.") is dropped.
  std::array<char, 64> text{};
  const int size = std::snprintf(text.data(), text.size(), "%#.3Lg", expected);
  std::string shown(text.data(), static_cast<std::size_t>(std::max(size, 0)));
  if (shown.ends_with('.')) shown.pop_back();
  return shown;
}

std::string TierTable(const TGame& game, const std::vector<std::uint64_t>& counts,
                      std::string_view line_end) {
  std::vector<std::array<std::string, 3>> rows{{"matched", "tickets", "expected"}};
  const std::uint64_t all = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
  for (const std::vector<int>& tier : TiersOf(game)) {
    std::size_t index = 0;
    for (std::size_t pool = 0; pool < tier.size(); ++pool) {
      index = index * (static_cast<std::size_t>(game.Pools()[pool].Drawn) + 1) +
              static_cast<std::size_t>(tier[pool]);
    }
    rows.push_back(
        {MatchesText(tier), std::to_string(counts[index]), ExpectedText(game, tier, all)});
  }
  rows.push_back({"all", std::to_string(all), std::to_string(all)});
  std::array<std::size_t, 3> widths{};
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  std::string table;
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      if (column > 0) table += "  ";
      table.append(widths[column] - row[column].size(), ' ');
      table += row[column];
    }
    table += line_end;
  }
  return table;
}

}  // namespace ticketgen
