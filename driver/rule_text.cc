// The words of the rules of a game's text and of a draw's.
#include "driver/rule_text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "driver/quote.h"

namespace ticketgen {
namespace {

// " in pool 2" where the game has more pools than one, else nothing.
std::string InPool(const TGame& game, std::size_t pool) {
  // rule.Pool counts from 0 and the message from 1, so index 1 reads as pool 2. With a single pool
  // the number would tell the reader nothing.
  if (game.Pools().size() == 1) return {};
  return " in pool " + std::to_string(pool + 1);
}

}  // namespace

// Quotes the refused text in front of the words for its rule. Shape leaves the switch for the
// final return, so a value outside the enumerators still yields a full message.
std::string InvalidGame(std::string_view text, EGameRule rule) {
  const std::string invalid = "invalid game " + Quoted(text) + ": ";
  switch (rule) {
    case EGameRule::Shape:
      break;
    case EGameRule::Bounds:
      return invalid + "a pool K/N needs 1 <= K <= N <= 999";
    case EGameRule::Tickets:
      return invalid + "a game has at most 18446744073709551615 (2^64 - 1) tickets";
  }
  return invalid + "a game is one or more pools K/N joined by '+', such as 6/49 or 5/50+2/12";
}

std::string DrawRuleText(const TGame& game, const TDrawRule& rule) {
  using EBreak = TDrawRule::EBreak;
  const std::vector<TPool>& pools = game.Pools();
  const std::string in_pool = InPool(game, rule.Pool);
  // Only this lookup is clamped: a rule.Pool of 2 in a game of two pools reads pools[1] and not
  // past the end. The game must have at least one pool, or size() - 1 wraps around.
  const TPool& pool = pools[std::min(rule.Pool, pools.size() - 1)];
  switch (rule.Broken) {
    case EBreak::None:
      break;
    case EBreak::Pools:
      // Here rule.Count is a number of pools, while under Count and Extras it is a number of
      // numbers.
      return "a draw has " + std::to_string(pools.size()) +
             (pools.size() == 1 ? " pool" : " pools joined by '+'") + ", this one " +
             std::to_string(rule.Count);
    case EBreak::Character:
      return rule.Extras
                 ? "a draw is numbers separated by blanks or commas, pools by '+', extras after '/'"
                 : "a draw is numbers separated by blanks or commas, pools by '+'";
    case EBreak::Range:
      return "each number lies in 1.." + std::to_string(pool.Size) + in_pool;
    case EBreak::Count:
      return "a draw has " + std::to_string(pool.Drawn) + " numbers" + in_pool + ", this one " +
             std::to_string(rule.Count);
    case EBreak::Extras:
      // With K equal to N nothing is left to be an extra, and the general wording below would give
      // the range 1 to 0.
      if (pool.Size == pool.Drawn) {
        return "a draw has no extra numbers" + in_pool + ": all " + std::to_string(pool.Size) +
               " are drawn";
      }
      // The upper bound is what the draw leaves over: 49 - 6 = 43 for 6/49.
      return "a draw has 1 to " + std::to_string(pool.Size - pool.Drawn) +
             " extra numbers after '/'" + in_pool + ", this one " + std::to_string(rule.Count);
    case EBreak::Slash:
      return "the extra numbers follow a single '/'" + in_pool;
    case EBreak::Twice:
      return "no number is drawn twice" + in_pool;
  }
  return {};
}

}  // namespace ticketgen
