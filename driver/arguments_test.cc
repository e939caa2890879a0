// Tests of the command line's check: counts, modes, options and each
// form's operands, and the order of its refusals.
#include "driver/arguments.h"

#include <gtest/gtest.h>

#include <array>

namespace ticketgen {
namespace {

// Feeds tables of command lines and single arguments to the parsers and compares what comes back
// with the expected value beside each input. The checks go from the inside out: a count, a mode
// letter and the raw argument list first, then the three arguments of the main form, then a whole
// command line. For the last, a lambda turns the command or its refusal into one string, so
// accepted and refused lines share one table. The tests share no state and can run in any order. A
// new rule is normally covered by a new row, and by a change to the lambda when the command gains
// a field.
TEST(ParseCount, AcceptedAndRefusedText) {
  struct Case {
    // A view is enough here because each row is built from a string literal, which lives as long
    // as the program. A row built from a temporary std::string would leave the view dangling.
    std::string_view text;
    // The optional keeps a refusal apart from the number zero: "0" must give 0, while "" and "-"
    // must give nothing.
    std::optional<std::int32_t> value;  // nothing: the text is refused
  };
  // The rows sit on both sides of each limit. "$FFFFFFFF" is the bit pattern of -1, so
  // "-$FFFFFFFF" negates it to 1, and "$80000000" is the smallest value, which a minus sign in
  // front of decimal digits also reaches. That value is written -2147483647 - 1 because 2147483648
  // does not fit a 32-bit int literal. "99999999999999999999" is above even the unsigned 64-bit
  // range, so it catches a parser that adds up digits and tests the limit after the loop. "$0x10"
  // and "00x10" show that one prefix is read, and just at the start of the digits.
  const Case cases[] = {
      {"5", 5},
      {"+5", 5},
      {"007", 7},
      {"$10", 16},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      // Every hexadecimal digit, in both cases, and the characters just
      // outside each digit range.
      {"$9", 9},
      {"$12345678", 0x12345678},
      {"x9ABCDEF", 0x9ABCDEF},
      {"0x9abcdef", 0x9ABCDEF},
      {"$0F0e0D0c", 0x0F0E0D0C},
      {"$/", std::nullopt},
      {"$:", std::nullopt},
      {"$@", std::nullopt},
      {"$`", std::nullopt},
      {"$g", std::nullopt},
      {"1999", 1999},  // the decimal digit 9
      {"-$FFFFFFFF", 1},
      {"2147483647", 2147483647},
      {"$7FFFFFFF", 2147483647},
      {"$7fffffff", 2147483647},
      {"$0000000000007FFFFFFF", 2147483647},  // leading zeros do not count
      {"  12", 12},                           // leading blanks are skipped
      {"0", 0},
      {"-5", -5},
      {"-2147483648", -2147483647 - 1},
      {"$80000000", -2147483647 - 1},  // a two's-complement pattern
      {"$FFFFFFFF", -1},
      {"-0x10", -16},
      {"000000000000000000002147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},  // a ninth significant digit
      {"5a", std::nullopt},
      {"5 ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$0x10", std::nullopt},
      {"00x10", std::nullopt},
      {"1e3", std::nullopt},
      {"/5", std::nullopt},
      {"5:", std::nullopt},
      {"\t5", std::nullopt},  // only 0x20 is a leading blank
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"$G", std::nullopt},
      {"５", std::nullopt},  // a full-width digit is not a digit
  };
  for (const Case& c : cases) {
    // Two optionals are equal when both are empty or both hold the same number, so one comparison
    // covers accepted and refused rows. The expectation does not stop the loop, and the text is
    // added to the message because a failure would otherwise not say which row it came from.
    EXPECT_EQ(ParseCount(c.text), c.value) << "text '" << c.text << "'";
  }
}

// The range serves as the sign of which lottery was picked. "LM" and "ml" hold both letters, so
// they pass when the first character decides and the rest is ignored.
TEST(LotteryRange, FirstCharacterOnly) {
  struct Case {
    std::string_view mode;
    std::optional<std::int32_t> range;
  };
  // "\xCC" is the letter L (0x4C) with the top bit set, so a lookup that masked that bit would
  // wrongly accept it, and it is negative where char is signed. " L" is refused because a mode
  // skips no leading blank, unlike a count. The empty mode has no first character to read and must
  // still give nothing.
  const Case cases[] = {
      {"L", kRangeL},      {"l", kRangeL},         {"Lotto", kRangeL}, {"LM", kRangeL},
      {"M", kRangeM},      {"m", kRangeM},         {"ml", kRangeM},    {"K", std::nullopt},
      {"1", std::nullopt}, {"\xCC", std::nullopt}, {"", std::nullopt}, {" L", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LotteryRange(c.mode), c.range) << "mode '" << c.mode << "'";
}

TEST(NonEmptyArguments, DropsEmptyOnesAndTheProgramName) {
  // Laid out as main receives it: six arguments with the program's name first, then a null pointer
  // at index argc. The 6 passed below leaves the null out of the count, and a larger number would
  // make the function read it as a string.
  const char* argv[] = {"ticketgen", "L", "", "3", "", "out.txt", nullptr};
  const auto arguments = NonEmptyArguments(6, argv);
  // The program's name goes because of its position, the two empty strings because of their
  // content, and the remaining arguments keep their order.
  EXPECT_EQ(arguments, (std::vector<std::string>{"L", "3", "out.txt"}));
}

TEST(CheckArguments, ChecksCountThenCountArgumentThenMode) {
  struct Case {
    std::vector<std::string> arguments;
    // A refusal is compared by its beginning, so the rows fix which check refused and which value
    // it quotes, while the explanation after that may change without touching this table.
    std::string refusal_start;  // empty: accepted
  };
  // The row with "K" and "0" breaks two rules at once, and that is what pins the order: the count
  // must be the one reported. Rows with a single fault would pass in either order. The rows with
  // two, four and no arguments show that the number of arguments is tested before their content.
  const Case cases[] = {
      {{"L", "3", "f"}, ""},
      {{"L", "3"}, "expected 3 arguments (mode, count, file), got 2"},
      {{"L", "3", "f", "g"}, "expected 3 arguments (mode, count, file), got 4"},
      {{}, "expected 3 arguments (mode, count, file), got 0"},
      {{"K", "0", "f"}, "invalid count '0'"},  // the count is checked before the mode
      {{"L", "-5", "f"}, "invalid count '-5'"},
      {{"K", "3", "f"}, "invalid mode 'K'"},
  };
  for (const Case& c : cases) {
    const TCheckedArguments check = CheckArguments(c.arguments);
    if (c.refusal_start.empty()) {
      // This has to be an ASSERT, which leaves the test on failure, because the next lines read
      // through the optional, and reading an empty one is undefined behaviour.
      ASSERT_TRUE(check.Request.has_value());
      // The expected values are constants because the table has a single accepted row, "L 3 f".
      // Another accepted row with a different mode, count or file would need its expectations
      // moved into the table.
      EXPECT_EQ(check.Request->Range, kRangeL);
      EXPECT_EQ(check.Request->Count, 3);
      EXPECT_EQ(check.Request->FileName, "f");
    } else {
      EXPECT_FALSE(check.Request.has_value());
      // The refusal is cut to the length of the expected text before comparing. If the refusal is
      // shorter than that, substr returns what there is, so the row fails with both texts printed
      // instead of throwing.
      EXPECT_EQ(check.Refusal.substr(0, c.refusal_start.size()), c.refusal_start);
    }
  }
}

// Options come before the mode and end at the first argument that is not
// one, or at "--"; every command line of the main form reads as before.
TEST(CheckCommandLine, FormsAndOptions) {
  struct Case {
    std::vector<std::string> arguments;
    // The text must match to the last character, unlike the prefixes in the test above, so
    // rewording a refusal means changing each row that quotes it.
    std::string expected;  // the form and its details, or the refusal
  };
  // Builds the text that the table compares. Fields appear in a fixed order, whatever order the
  // options had: "-qu --draws" gives "distinct draws quiet". A field that is not printed here is
  // not checked by any row, so a new member of the command needs a line in its form's case before
  // rows can test it.
  const auto show = [](const TCheckedCommand& checked) -> std::string {
    // The refusal is handled first because the next line reads through the optional. The prefix
    // keeps a refusal from being mistaken for the text of an accepted command.
    if (!checked.Command) return "refused: " + checked.Refusal;
    const TCommand& c = *checked.Command;
    switch (c.Form) {
      case EForm::Help:
        return "help";
      case EForm::Version:
        return "version";
      case EForm::Check: {
        // Game is read without a test, so a check must carry a game even when the line named a
        // mode: "--check=... L" is expected to print the name L.
        std::string text = "check " + c.Game->Name() + " of";
        // The numbers print in the order the parsed draw holds them. The row that passes "44 3 11
        // 17 25 38" expects "3 11 17 25 38 44", so it also checks that parsing sorts them.
        for (const int number : c.Winning.Numbers) text.append(" ").append(std::to_string(number));
        for (std::size_t pool = 0; pool < c.Winning.Extras.size(); ++pool) {
          for (const int extra : c.Winning.Extras[pool]) {
            text.append(" /").append(std::to_string(extra));
          }
        }
        if (c.LineNumbers) text += " -n";
        if (c.AtLeast) text += " at least " + *c.AtLeast;
        // Files print in the order given, and "-" stays in the list as plain text. After "-g 6/49"
        // the operands "m" and "L" must come out here too, as files and not as modes.
        for (const std::string& file : c.Files) text.append(" ").append(file);
        return text;
      }
      case EForm::Encode:
      case EForm::Decode: {
        // The parentheses are needed because + binds tighter than the conditional operator;
        // without them the name would be joined to "decode " alone. Both forms can share this case
        // because encoding turns each draw into its ticket number before the command is returned.
        std::string text = (c.Form == EForm::Encode ? "encode " : "decode ") + c.Game->Name();
        // For 5/50+2/12 each main set covers 66 tickets, one for each pair out of 12. "6 4 3 2 1+2
        // 1" is the second main set with the first pair, so it prints 66 + 1 = 67. Ticket numbers
        // need the full unsigned 64 bits: 10605948426636522960, the last of 20/80+2/3, is above
        // the signed limit. With no operands the loop adds nothing, and the text ends at the name,
        // as in "decode L".
        for (const std::uint64_t ticket : c.Tickets)
          text.append(" ").append(std::to_string(ticket));
        return text;
      }
      case EForm::Draw:
        // The first piece is made a std::string because two character pointers cannot be added.
        // Each option carries its own trailing blank, so one that is not set leaves no gap. With a
        // game the ticket range is printed as well, taken from the game because a range such as
        // 3535316142212174320 does not fit the 32-bit Range of the run. With a mode, Game is empty
        // and the letter comes from Lottery, so exactly one of the two must be set for this form.
        return std::string(c.Distinct ? "distinct " : "draw ") + (c.Draws ? "draws " : "") +
               (c.Quiet ? "quiet " : "") + (c.LfLines ? "lf " : "") +
               (c.RandomSource ? "seed=" + *c.RandomSource + " " : std::string()) +
               (c.SaveSeed ? "save=" + *c.SaveSeed + " " : std::string()) +
               (c.SeedText ? "text=" + *c.SeedText + " " : std::string()) +
               (c.Game ? c.Game->Name() + " of " + std::to_string(c.Game->Range())
                       : std::string(1, c.Lottery->Letter)) +
               " " + std::to_string(c.Run.Count) + " " + c.Run.FileName;
      case EForm::Wheel: {
        // Count is how many numbers the wheel uses. "12" gives a count of 12 and no list, so the
        // text goes straight on to the guarantee, while "3,1 2" gives a count of 3 followed by the
        // sorted numbers 1 2 3.
        std::string text =
            "wheel " + c.Game->Name() + " of " + std::to_string(c.Wheel->Numbers.Count);
        for (const int number : c.Wheel->Numbers.Numbers) text += " " + std::to_string(number);
        // The guarantee is rebuilt from its two numbers, so " 2 IF 3 " must come out as "2if3",
        // which shows that blanks and case were dropped in parsing. Effort prints even when the
        // line does not give it, and the rows expect "x1" then. Distinct is left out because "-u"
        // is refused together with a wheel.
        return text + " " + std::to_string(c.Wheel->Guarantee.Matched) + "if" +
               std::to_string(c.Wheel->Guarantee.Drawn) + " x" + std::to_string(c.Wheel->Effort) +
               (c.Draws ? " draws" : "") + (c.Quiet ? " quiet" : "") + (c.LfLines ? " lf" : "") +
               (c.RandomSource ? " seed=" + *c.RandomSource : std::string()) + " " + c.Run.FileName;
      }
    }
    // Each form returns from the switch, so this line serves just to give the lambda a result on
    // the path after it. The switch has no default, which lets a compiler warn when a new form has
    // no case here.
    return "?";
  };
  // Many rows hold two faults to fix which one is reported. The hint about option order is
  // expected when the line it shows would itself be accepted: "L 5 f -uq" gets one, but "M 900000
  // o -u" does not, since 900000 is above the 850668 tickets that "-u" allows. Likewise "7/6" gets
  // no "did you mean -g", because seven numbers cannot be drawn from six. Long names are built
  // with std::string(3000, '0') to show that 64 bytes are echoed and then "...".
  const Case cases[] = {
      {{"L", "5", "f"}, "draw L 5 f"},
      {{"L", "5", "--help"}, "draw L 5 --help"},
      {{"L", "-$FFFFFFFF", "-f"}, "draw L 1 -f"},
      {{"--", "m", "5", "f"}, "draw M 5 f"},
      {{"-u", "M", "850668", "f"}, "distinct M 850668 f"},
      {{"--distinct", "--", "L", "2", "f"}, "distinct L 2 f"},
      {{"-d", "L"}, "decode L"},
      {{"--decode", "m", "1", " 850668 "}, "decode M 1 850668"},
      {{"-d", "-d", "L", "007"}, "decode L 7"},
      {{"--encode", "L", "1 2 3 4 5 6", "49,48,47,46,45,44\r"}, "encode L 1 13983816"},
      {{"--encode", "-g", "5/50+2/12", "6 4 3 2 1+2 1"}, "encode 5/50+2/12 67"},
      {{"--encode", "m"}, "encode M"},
      {{"--encode"}, "refused: expected a mode (L or M), then any draws"},
      {{"--encode", "L", "1 2 3 4 5"},
       "refused: invalid draw '1 2 3 4 5' for L: a draw has 6 numbers, this one 5"},
      {{"--encode", "-d", "L"}, "refused: options '--encode' and '-d' exclude each other"},
      {{"--encode", "--lf", "L"}, "refused: options '--encode' and '--lf' exclude each other"},
      {{"--check", "6,18,25,30,45 + 2,4", "-g", "5/50+2/12", "a", "-"},
       "check 5/50+2/12 of 6 18 25 30 45 2 4 a -"},
      {{"--check=44 3 11 17 25 38", "L"}, "check L of 3 11 17 25 38 44"},
      {{"--check"}, "refused: option '--check' needs a draw, such as \"3 11 17 25 38 44\""},
      {{"--check", "1 2 3 4 5 6"}, "refused: expected a mode (L or M), then any files"},
      {{"--check", "1 2 3 4 5 5", "L", "f"},
       "refused: invalid draw '1 2 3 4 5 5' for L: no number is drawn twice"},
      {{"--check", "1 2 3 4 5", "--encode", "L"},
       "refused: options '--check' and '--encode' exclude each other"},
      {{"-u", "--check", "1 2 3 4 5 6", "L"},
       "refused: options '--check' and '-u' exclude each other"},
      {{"--help"}, "help"},
      {{"-h"}, "help"},
      {{"--version"}, "version"},
      {{"-x"}, "refused: unknown option '-x'"},
      {{"--frobnicate", "L", "5", "f"}, "refused: unknown option '--frobnicate'"},
      {{"-", "L"}, "refused: unknown option '-'"},
      {{"/?"}, "refused: expected 3 arguments (mode, count, file), got 1"},
      {{"--help", "L"}, "refused: '--help' takes no other arguments"},
      {{"--version", "--help"}, "refused: '--help' takes no other arguments"},
      {{"-d", "-u", "L", "5", "f"}, "refused: options '-d' and '-u' exclude each other"},
      {{"-d"}, "refused: expected a mode (L or M), then any ticket numbers"},
      {{"-d", "K"}, "refused: invalid mode 'K' (L for 6 of 49, M for 5 of 42)"},
      {{"-d", "L", "1", "0"},
       "refused: invalid ticket '0' for L (a whole number from 1 to 13983816)"},
      {{"-d", "M", "850669"},
       "refused: invalid ticket '850669' for M (a whole number from 1 to 850668)"},
      // One CR at the end is a line's end, as on standard input.
      {{"-d", "L", "5\r", " 6 \r"}, "decode L 5 6"},
      {{"-d", "L", "5\r\r"},
       "refused: invalid ticket '5\\r\\r' for L (a whole number from 1 to 13983816)"},
      {{"-d", "L", "5\r "},
       "refused: invalid ticket '5\\r ' for L (a whole number from 1 to 13983816)"},
      {{"-d", "L", "\r"},
       "refused: invalid ticket '\\r' for L (a whole number from 1 to 13983816)"},
      {{"-d", "L", "5\n"},
       "refused: invalid ticket '5\\n' for L (a whole number from 1 to 13983816)"},
      {{"-d", "--", "-L"}, "refused: invalid mode '-L' (L for 6 of 49, M for 5 of 42)"},
      {{"-u", "M", "850669", "f"},
       "refused: count 850669 is above the 850668 tickets of M, and '-u' writes each at most "
       "once"},
      {{"-u", "L", "5"}, "refused: expected 3 arguments (mode, count, file), got 2"},
      {{"--", "--help"}, "refused: expected 3 arguments (mode, count, file), got 1"},
      {{"L", "5", "-"}, "draw L 5 -"},
      {{"-q", "L", "5", "f"}, "draw quiet L 5 f"},
      {{"--quiet", "-u", "--lf", "M", "5", "f"}, "distinct quiet lf M 5 f"},
      {{"--random-source=/dev/zero", "L", "5", "f"}, "draw seed=/dev/zero L 5 f"},
      {{"--random-source", "-q", "L", "5", "f"}, "draw seed=-q L 5 f"},
      {{"--random-source="}, "refused: option '--random-source=' needs a file name"},
      {{"--save-seed", "s.bin", "-u", "L", "5", "f"}, "distinct save=s.bin L 5 f"},
      {{"--save-seed="}, "refused: option '--save-seed=' needs a file name"},
      {{"--random-source=a", "--save-seed", "b", "L", "5", "f"},
       "refused: options '--random-source=a' and '--save-seed' exclude each other: a seed from a "
       "file is saved already"},
      {{"-d", "--save-seed=s", "L"},
       "refused: options '-d' and '--save-seed=s' exclude each other"},
      {{"--random-source"}, "refused: option '--random-source' needs a file name"},
      {{"--random-sourcefile", "L", "5", "f"}, "refused: unknown option '--random-sourcefile'"},
      // The text is taken as it is, whatever it holds, also as the next argument.
      {{"--seed-text=draw 1: 2 3", "L", "5", "f"}, "draw text=draw 1: 2 3 L 5 f"},
      {{"--seed-text", "-u", "L", "5", "f"}, "draw text=-u L 5 f"},
      {{"--seed-text= a\nb ", "--save-seed", "s", "-g", "5/50+2/12", "5", "f"},
       "draw save=s text= a\nb  5/50+2/12 of 139838160 5 f"},
      {{"--seed-text="}, "refused: option '--seed-text=' needs a text"},
      {{"--seed-text"}, "refused: option '--seed-text' needs a text"},
      // The text, which may be a secret, is not shown.
      {{"--random-source=a", "--seed-text", "secret", "L", "5", "f"},
       "refused: options '--seed-text' and '--random-source=a' exclude each other: each gives "
       "the seed"},
      {{"--check", "1 2 3 4 5 6", "--seed-text=secret", "L"},
       "refused: options '--check' and '--seed-text' exclude each other"},
      {{"-d", "-q", "L"}, "refused: options '-d' and '-q' exclude each other"},
      {{"--lf", "--decode", "L"}, "refused: options '--decode' and '--lf' exclude each other"},
      {{"-d", "--random-source=f", "L"},
       "refused: options '-d' and '--random-source=f' exclude each other"},
      // An option after the mode is an argument of the main form, and with
      // one argument too many the refusal says where options go.
      {{"L", "5", "-q"}, "draw L 5 -q"},
      {{"L", "5", "f.txt", "--distinct"},
       "refused: expected 3 arguments (mode, count, file), got 4; options go before the mode: "
       "ticketgen --distinct L 5 f.txt"},
      {{"-u", "L", "5", "-q", "--random-source", "my seed", "f.txt"},
       "refused: expected 3 arguments (mode, count, file), got 6; options go before the mode: "
       "ticketgen -q --random-source 'my seed' L 5 f.txt"},
      {{"M", "$3E8", "t.txt", "--lf"},
       "refused: expected 3 arguments (mode, count, file), got 4; options go before the mode: "
       "ticketgen --lf M '$3E8' t.txt"},
      {{"L", "5", "f", "--frobnicate"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      // After "--" the first argument is the mode, whatever it looks like.
      {{"--", "-q", "5", "f", "g"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      {{"--", "-q", "L", "5", "f"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      // Games take the mode's place, in every form of the option.
      {{"-g", "5/50+2/12", "5", "f"}, "draw 5/50+2/12 of 139838160 5 f"},
      {{"--game", "6/49", "5", "f"}, "draw 6/49 of 13983816 5 f"},
      {{"--game=20/80", "-u", "--draws", "5", "f"},
       "distinct draws 20/80 of 3535316142212174320 5 f"},
      {{"-g", "1/1", "-g", "2/5+1/3", "5", "f"}, "draw 2/5+1/3 of 30 5 f"},
      {{"--draws", "L", "5", "f"}, "draw draws L 5 f"},
      {{"-g", "6/49", "-d"}, "decode 6/49"},
      {{"-d", "-g", "5/70+1/25", "1", "302575350", "00302575350"},
       "decode 5/70+1/25 1 302575350 302575350"},
      {{"-d", "-g", "20/80+2/3", "10605948426636522960"}, "decode 20/80+2/3 10605948426636522960"},
      {{"-d", "-g", "20/80+2/3", "10605948426636522961"},
       "refused: invalid ticket '10605948426636522961' for 20/80+2/3 (a whole number from 1 to "
       "10605948426636522960)"},
      {{"-d", "-g", "1/1", "99999999999999999999"},
       "refused: invalid ticket '99999999999999999999' for 1/1 (a whole number from 1 to 1)"},
      {{"-g"}, "refused: option '-g' needs a game, such as 6/49 or 5/50+2/12"},
      {{"-u", "--game"}, "refused: option '--game' needs a game, such as 6/49 or 5/50+2/12"},
      {{"-g", "6/49", "L", "5", "f"}, "refused: a game replaces the mode: '-g' or 'L', not both"},
      {{"-g", "6/49", "5"}, "refused: expected 2 arguments after a game (count, file), got 1"},
      {{"-g", "6/49", "0", "f"},
       "refused: invalid count '0' (a whole number from 1 to 2147483647, decimal or $/0x "
       "hexadecimal)"},
      {{"-u", "-g", "2/5+1/3", "31", "f"},
       "refused: count 31 is above the 30 tickets of 2/5+1/3, and '-u' writes each at most once"},
      {{"-d", "--draws", "L"}, "refused: options '-d' and '--draws' exclude each other"},
      {{"-g", "L", "5", "f"},
       "refused: invalid game 'L': a game is one or more pools K/N joined by '+', such as 6/49 "
       "or 5/50+2/12"},
      // A value attached to -g is its game.
      {{"-gL", "5", "f"},
       "refused: invalid game 'L': a game is one or more pools K/N joined by '+', such as 6/49 "
       "or 5/50+2/12"},
      // One-letter options group, the value of -g attached or apart.
      {{"-uq", "--lf", "L", "3", "-"}, "distinct quiet lf L 3 -"},
      {{"-qu", "--draws", "M", "5", "f"}, "distinct draws quiet M 5 f"},
      {{"-g6/59", "5", "f"}, "draw 6/59 of 45057474 5 f"},
      {{"-ug", "6/59", "5", "f"}, "distinct 6/59 of 45057474 5 f"},
      {{"-qg5/50+2/12", "-u", "5", "f"}, "distinct quiet 5/50+2/12 of 139838160 5 f"},
      {{"-dg", "6/49", "1"}, "decode 6/49 1"},
      {{"-dg6/49", "-d", "2"}, "decode 6/49 2"},
      {{"--game", "6/59", "--random-source", "s", "5", "f"}, "draw seed=s 6/59 of 45057474 5 f"},
      {{"-dq", "L"}, "refused: options '-d' and '-q' exclude each other"},
      {{"-qd", "-g6/49"}, "refused: options '-d' and '-q' exclude each other"},
      {{"-uxq", "L", "5", "f"}, "refused: unknown option 'x' in '-uxq'"},
      {{"-u5", "L", "5", "f"}, "refused: unknown option '5' in '-u5'"},
      {{"-Uq", "L", "5", "f"}, "refused: unknown option 'U' in '-Uq'"},
      {{"-ug"}, "refused: option '-g' needs a game, such as 6/49 or 5/50+2/12"},
      {{"-hq"}, "refused: '-h' takes no other arguments"},
      {{"-hh"}, "refused: '-h' takes no other arguments"},
      {{"--quiet=yes", "L", "5", "f"}, "refused: unknown option '--quiet=yes'"},
      // Before the mode or a game, '-' and a non-letter is no option known;
      // after a game, as after the mode, it is the count.
      {{"-5", "L", "5", "f"}, "refused: unknown option '-5'"},
      {{"-u", "-5"}, "refused: unknown option '-5'"},
      {{"-g", "6/49", "-5", "f"},
       "refused: invalid count '-5' (a whole number from 1 to 2147483647, decimal or $/0x "
       "hexadecimal)"},
      {{"-g6/49", "-$FFFFFFFF", "-x"}, "draw 6/49 of 13983816 1 -x"},
      {{"-d", "-g", "6/49", "-5"},
       "refused: invalid ticket '-5' for 6/49 (a whole number from 1 to 13983816)"},
      // A game and a mode in the main form; after a game the other forms
      // take tickets, draws and files, whatever their first letter.
      {{"-d", "-g", "6/49", "L", "5"},
       "refused: invalid ticket 'L' for 6/49 (a whole number from 1 to 13983816); did you mean "
       "ticketgen -d -g 6/49 < L?"},
      {{"--encode", "-g", "6/49", "my.txt"},
       "refused: invalid draw 'my.txt' for 6/49: a draw is numbers separated by blanks or commas, "
       "pools by '+'; did you mean ticketgen --encode -g 6/49 < my.txt?"},
      {{"--check", "1 2 3 4 5 6", "-g", "6/49", "m", "L", "-"}, "check 6/49 of 1 2 3 4 5 6 m L -"},
      // Empty arguments are dropped, but where one stands for a draw.
      {{"L", "", "5", "", "f"}, "draw L 5 f"},
      {{"", "-q", "", "L", "5", "f"}, "draw quiet L 5 f"},
      {{"--help", ""}, "help"},
      {{"--random-source", "", "s", "L", "5", "f"}, "draw seed=s L 5 f"},
      {{"--check", "", "L", "f"},
       "refused: invalid draw '' for L: a draw has 6 numbers, this one 0"},
      {{"--check", "", "-g", "6/49", "f"},
       "refused: invalid draw '' for 6/49: a draw has 6 numbers, this one 0"},
      {{"--encode", "", "L", "", "1 2 3 4 5 6"},
       "refused: invalid draw '' for L: a draw has 6 numbers, this one 0"},
      {{"--encode", "-g", "1/3", "", "2"},
       "refused: invalid draw '' for 1/3: a draw has 1 numbers, this one 0"},
      {{"--encode", "", "L", "1 2 3 4 5 6"}, "encode L 1"},
      {{"-d", "L", "", "5"}, "decode L 5"},
      {{"-g6/49", "m", "5"}, "refused: a game replaces the mode: '-g' or 'm', not both"},
      {{"--game=6/49", "Lotto"},
       "refused: a game replaces the mode: '--game=6/49' or 'Lotto', not both"},
      // Options after a game get the hint options after the mode get.
      {{"-g", "5/50+2/12", "10", "-", "--draws"},
       "refused: expected 2 arguments after a game (count, file), got 3; options go before the "
       "mode: ticketgen --draws -g 5/50+2/12 10 -"},
      {{"--game=6/59", "10", "f", "-uq", "--random-source", "my seed"},
       "refused: expected 2 arguments after a game (count, file), got 5; options go before the "
       "mode: ticketgen -uq --random-source 'my seed' --game=6/59 10 f"},
      {{"-ug6/59", "10", "f", "-x"},
       "refused: expected 2 arguments after a game (count, file), got 3"},
      {{"L", "5", "f", "-uq"},
       "refused: expected 3 arguments (mode, count, file), got 4; options go before the mode: "
       "ticketgen -uq L 5 f"},
      // No hint shows a line that would be refused again: a game and a
      // mode, an option without its value.
      {{"M", "5", "-qg6/49", "f"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      {{"L", "5", "o", "--save-seed"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      {{"L", "5", "o", "-u", "--random-source", "r", "--save-seed=s"},
       "refused: expected 3 arguments (mode, count, file), got 7"},
      {{"M", "900000", "o", "-u"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      {{"-g", "6/49", "5", "o", "--game"},
       "refused: expected 2 arguments after a game (count, file), got 3"},
      {{"L", "5", "f", "-d"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      {{"L", "5", "7", "-d"}, "refused: expected 3 arguments (mode, count, file), got 4"},
      {{"5", "-qg6/49", "f", "-u"},
       "refused: expected 3 arguments (mode, count, file), got 4; options go before the mode: "
       "ticketgen -qg6/49 -u 5 f"},
      // A game in the mode's place.
      {{"5/50+2/12", "10", "f"},
       "refused: invalid mode '5/50+2/12' (L for 6 of 49, M for 5 of 42); did you mean -g "
       "5/50+2/12?"},
      {{"-d", "6/49", "1"},
       "refused: invalid mode '6/49' (L for 6 of 49, M for 5 of 42); did you mean -g 6/49?"},
      {{"6/49", "5"},
       "refused: expected 3 arguments (mode, count, file), got 2; did you mean -g 6/49?"},
      {{"7/6", "5", "f"}, "refused: invalid mode '7/6' (L for 6 of 49, M for 5 of 42)"},
      // Game names and echoed arguments are shown by their first 64 bytes.
      {{"-d", "-g", std::string(3000, '0') + "6/49", "0"},
       "refused: invalid ticket '0' for " + std::string(64, '0') +
           "... (a whole number from 1 to 13983816)"},
      {{"-u", "-g", std::string(3000, '0') + "1/1", "2", "f"},
       "refused: count 2 is above the 1 tickets of " + std::string(64, '0') +
           "..., and '-u' writes each at most once"},
      {{std::string(100, '0') + "6/49", "5", "f"},
       "refused: invalid mode '" + std::string(64, '0') +
           "'... (L for 6 of 49, M for 5 of 42); did you mean -g " + std::string(64, '0') + "...?"},
      {{"L", "5", std::string(100, ' '), "--random-source", std::string(100, 'a')},
       "refused: expected 3 arguments (mode, count, file), got 5; options go before the mode: "
       "ticketgen --random-source " +
           std::string(64, 'a') + "... L 5 '" + std::string(64, ' ') + "'..."},
      // The wheel form, and its refusals.
      {{"--wheel", "12", "--guarantee", "3if4", "L", "f"}, "wheel L of 12 3if4 x1 f"},
      {{"--wheel=3,1 2", "--guarantee= 2 IF 3 ", "-g", "3/10", "-"},
       "wheel 3/10 of 3 1 2 3 2if3 x1 -"},
      {{"--wheel", "8", "--guarantee", "4if4", "--effort", "3", "--draws", "-q", "--lf",
        "--random-source", "s", "-g5/50+2/12", "f"},
       "wheel 5/50+2/12 of 8 4if4 x3 draws quiet lf seed=s f"},
      {{"--wheel", "12", "L", "f"}, "refused: option '--wheel' needs --guarantee, such as 3if4"},
      {{"--guarantee", "3if4", "L", "f"}, "refused: option '--guarantee' needs --wheel"},
      {{"--effort", "2", "L", "5", "f"}, "refused: option '--effort' needs --wheel"},
      {{"--wheel", "12", "--guarantee", "3if4", "-u", "L", "f"},
       "refused: options '--wheel' and '-u' exclude each other: the tickets of a wheel are all "
       "different"},
      {{"--wheel", "12", "--guarantee", "3if4", "-d", "L"},
       "refused: options '-d' and '--guarantee' exclude each other"},
      {{"--wheel", "12", "--guarantee", "3if4", "L", "5", "f"},
       "refused: expected 2 arguments with --wheel (mode, file), got 3"},
      {{"--wheel", "12", "--guarantee", "3if4", "-g", "6/49", "5", "f"},
       "refused: expected 1 argument after a game with --wheel (file), got 2"},
      {{"--wheel", "12", "--guarantee", "3if4", "X", "f"},
       "refused: invalid mode 'X' (L for 6 of 49, M for 5 of 42)"},
      {{"--wheel", "12", "--guarantee", "3of4", "L", "f"},
       "refused: invalid guarantee '3of4': a guarantee is T if P, such as 3if4: T numbers "
       "matched when P are drawn"},
      {{"--wheel", "12", "--guarantee", "0if4", "L", "f"},
       "refused: invalid guarantee '0if4': a guarantee is T if P, such as 3if4: T numbers "
       "matched when P are drawn"},
      {{"--wheel", "12", "--guarantee", "5if4", "L", "f"},
       "refused: guarantee '5if4': 5 matched is more than the 4 drawn"},
      {{"--wheel", "12", "--guarantee", "3if7", "L", "f"},
       "refused: guarantee '3if7' for L: 7 drawn is more than the 6 numbers of a ticket"},
      {{"--wheel", "50", "--guarantee", "3if4", "L", "f"},
       "refused: wheel of 50 numbers for L: more than the 49 numbers of the game"},
      {{"--wheel", "5", "--guarantee", "3if4", "L", "f"},
       "refused: wheel of 5 numbers for L: fewer than the 6 numbers of a ticket"},
      {{"--wheel", "1 2 3 4 5 50 6", "--guarantee", "3if4", "L", "f"},
       "refused: invalid wheel '1 2 3 4 5 50 6' for L: 50 is not one of the numbers 1 to 49"},
      {{"--wheel", "1 2 3 4 5 3 6", "--guarantee", "3if4", "L", "f"},
       "refused: invalid wheel '1 2 3 4 5 3 6' for L: 3 is there twice"},
      {{"--wheel", "1 2 x", "--guarantee", "3if4", "L", "f"},
       "refused: invalid wheel '1 2 x' for L: the numbers are whole numbers from 1 to 49 "
       "separated by blanks or commas, or one number alone, how many"},
      {{"--wheel", "0", "--guarantee", "3if4", "L", "f"},
       "refused: invalid wheel '0' for L: the numbers are whole numbers from 1 to 49 separated "
       "by blanks or commas, or one number alone, how many"},
      {{"--wheel", "12", "--guarantee", "3if4", "--effort", "1001", "L", "f"},
       "refused: invalid effort '1001' (a whole number from 1 to 1000, times the default work)"},
      {{"--wheel", "80", "--guarantee", "4if4", "-g", "6/90", "f"},
       "refused: cannot wheel 80 numbers '4if4' for 6/90: its 80 numbers have more than "
       "134217728 sets of up to 6 to check and report"},
      {{"--wheel", "45", "--guarantee", "6if6", "-g", "6/90", "f"},
       "refused: cannot wheel 45 numbers '6if6' for 6/90: its 8145060 sets of 6 numbers are more "
       "than the search keeps or weighs in one move, and split in parts they still are"},
  };
  // The table runs with slash_help off, which is why its "/?" row expects to be counted as one
  // argument of the main form. No row number is printed on failure, so the two texts have to
  // identify the row.
  for (const Case& c : cases) EXPECT_EQ(show(CheckCommandLine(c.arguments, false)), c.expected);
  // A named vector is used because the function takes a span, which needs existing contiguous
  // storage to point at.
  const std::vector<std::string> slash_help{"/?"};
  // The same argument as in the table with just the flag changed, so the different result can come
  // from slash_help alone.
  EXPECT_EQ(show(CheckCommandLine(slash_help, true)), "help");
}

}  // namespace
}  // namespace ticketgen
