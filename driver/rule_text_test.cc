// Tests of the diagnostics' wording of the rules a game or a draw breaks.
#include "driver/rule_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <variant>

namespace ticketgen {
namespace {

// Checks the exact wording of both message functions. The game messages get their rule handed in
// directly, while the draw messages run from a table: each row's game text is parsed here, its
// draw is parsed as a ticket's or as a winning one, and the rule that comes back is put into words
// and compared whole. The rows therefore pin down which rule the parsers report as well as its
// text. A game text that does not parse makes std::get throw, so every game in the table must be
// valid.
TGame Game(std::string_view text) { return std::get<TGame>(ParseGame(text)); }

TEST(InvalidGame, NamesTheGameAndTheRule) {
  // The rule is passed by hand and nothing is parsed here, so these checks cover the quoting and
  // the choice of words alone.
  EXPECT_EQ(InvalidGame("6/49+", EGameRule::Shape),
            "invalid game '6/49+': a game is one or more pools K/N joined by '+', such as 6/49 "
            "or 5/50+2/12");
  EXPECT_EQ(InvalidGame("7/6", EGameRule::Bounds),
            "invalid game '7/6': a pool K/N needs 1 <= K <= N <= 999");
  EXPECT_EQ(InvalidGame("40/80", EGameRule::Tickets),
            "invalid game '40/80': a game has at most 18446744073709551615 (2^64 - 1) tickets");
}

// The rule a ticket's draw or a winning draw breaks, in words. A winning
// draw may give each pool's extras after '/'; a ticket has none.
TEST(DrawRuleText, NamesTheRuleBroken) {
  struct Case {
    std::string_view game;
    // Chooses the parser: true for ParseWinningDraw, false for ParseDraw. The same '/' is thus a
    // wrong character in a ticket and a separator in a winning draw.
    bool winning;
    std::string_view text;
    std::string_view rule;
  };
  // Several rows fix which rule wins where more than one could apply. In 3/5 the extras "4 5 1"
  // are one too many and also repeat the drawn 1, and the count is reported. In the row ending "/
  // 0" the repeats in pool 1 are reported before the 0 in pool 2. The twenty nines exceed 2^64 - 1
  // and must still be reported as out of range, not wrap into it.
  const Case cases[] = {
      {"6/49", false, "", "a draw has 6 numbers, this one 0"},
      {"6/49", false, "1 2 3 4 5", "a draw has 6 numbers, this one 5"},
      {"6/49", false, "1 2 3 4 5 6 7", "a draw has 6 numbers, this one 7"},
      {"6/49", false, "1 2 3 4 5 5", "no number is drawn twice"},
      {"6/49", false, "1 2 3 4 5 50", "each number lies in 1..49"},
      {"6/49", false, "0 1 2 3 4 5", "each number lies in 1..49"},
      {"6/49", false, "1 2 3 4 5 99999999999999999999", "each number lies in 1..49"},
      {"6/49", false, "1 2 3 4 5 x",
       "a draw is numbers separated by blanks or commas, pools by '+'"},
      {"6/49", false, "1 2 3 4 5 -6",
       "a draw is numbers separated by blanks or commas, pools by '+'"},
      {"6/49", false, "1;2;3;4;5;6",
       "a draw is numbers separated by blanks or commas, pools by '+'"},
      {"6/49", false, "1 2 3 + 4 5 6", "a draw has 1 pool, this one 2"},
      {"5/50+2/12", false, "1 2 3 4 5", "a draw has 2 pools joined by '+', this one 1"},
      {"5/50+2/12", false, "1 2 3 4 5 + 1 2 + 3", "a draw has 2 pools joined by '+', this one 3"},
      {"5/50+2/12", false, "1 2 3 4 + 1 2", "a draw has 5 numbers in pool 1, this one 4"},
      {"5/50+2/12", false, "1 2 3 4 5 + 1 13", "each number lies in 1..12 in pool 2"},
      {"5/50+2/12", false, "1 2 3 4 5 + 7 7", "no number is drawn twice in pool 2"},
      {"6/49", true, "1 2 3 4 5 6 / 6", "no number is drawn twice"},
      {"6/49", true, "1 2 3 4 5 6 / 7 7", "no number is drawn twice"},
      {"6/49", true, "1 2 3 4 5 6 / 50", "each number lies in 1..49"},
      {"6/49", true, "1 2 3 4 5 6 /", "a draw has 1 to 43 extra numbers after '/', this one 0"},
      {"3/5", true, "1 2 3 / 4 5 1", "a draw has 1 to 2 extra numbers after '/', this one 3"},
      {"3/3", true, "1 2 3 / 1", "a draw has no extra numbers: all 3 are drawn"},
      {"6/49", true, "1 2 3 4 5 / 6", "a draw has 6 numbers, this one 5"},
      {"6/49", true, "1 2 3 4 5 6 / 7 / 8", "the extra numbers follow a single '/'"},
      {"6/49", true, "1 2 3 4 5 6 ; 7",
       "a draw is numbers separated by blanks or commas, pools by '+', extras after '/'"},
      {"5/50+2/12", true, "1 2 3 4 5 + 1 2 / 2", "no number is drawn twice in pool 2"},
      {"5/50+2/12", true, "1 2 3 4 5 / 1 2 3 4 5 6 7 + 1 2 / 0",
       "no number is drawn twice in pool 1"},
      {"6/49", false, "1 2 3 4 5 6 / 7",
       "a draw is numbers separated by blanks or commas, pools by '+'"},
  };
  for (const Case& c : cases) {
    const TGame game = Game(c.game);
    // Declared outside the branches because each parser's result lives only inside its own; the
    // broken rule is copied out before that result goes away.
    std::optional<TDrawRule> rule;
    if (c.winning) {
      const auto parsed = ParseWinningDraw(game, c.text);
      if (const auto* broken = std::get_if<TDrawRule>(&parsed)) rule = *broken;
    } else {
      const auto parsed = ParseDraw(game, c.text);
      if (const auto* broken = std::get_if<TDrawRule>(&parsed)) rule = *broken;
    }
    // ASSERT and not EXPECT: an accepted draw leaves the optional empty, and the next line would
    // dereference it.
    ASSERT_TRUE(rule) << c.text << " was accepted";
    EXPECT_EQ(DrawRuleText(game, *rule), c.rule) << c.text;
  }
}

}  // namespace
}  // namespace ticketgen
