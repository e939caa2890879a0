// The words of the rules that the text of a game or of a draw breaks, for
// the diagnostics that refuse them.
#pragma once

#include <string>
#include <string_view>

#include "game/check.h"
#include "game/game.h"

namespace ticketgen {

// "invalid game '6/49+': a game is one or more pools K/N joined by '+', ...".
std::string InvalidGame(std::string_view text, EGameRule rule);

// The rule a draw of `game` breaks, in words: "a draw has 6 numbers, this
// one 5", "each number lies in 1..12 in pool 2".
std::string DrawRuleText(const TGame& game, const TDrawRule& rule);

}  // namespace ticketgen
