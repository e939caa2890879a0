/*
 * Turns command-line arguments into a TCommand, or into a refusal that tells the user why not.
 * CheckCommandLine reads the leading options in one loop, then passes what is left to the decode
 * part, the game part or CheckArguments. Counts go through ParseCount, which strips blanks, sign
 * and prefix before ParseHex or ParseDecimal reads the digits. The first problem found ends the
 * check, so the order of the checks decides which refusal appears.
 */
#include "driver/arguments.h"

#include <algorithm>
#include <bit>
#include <variant>

#include "driver/quote.h"
#include "driver/ticket_text.h"

namespace ticketgen {
namespace {

std::string InvalidMode(std::string_view mode) {
  return "invalid mode " + Quoted(mode) + " (L for 6 of 49, M for 5 of 42)";
}

std::string InvalidCount(std::string_view count) {
  return "invalid count " + Quoted(count) +
         " (a whole number from 1 to 2147483647, decimal or $/0x hexadecimal)";
}

// A count the main form accepts: 1 or more.
std::optional<std::int32_t> CheckCount(std::string_view text) {
  const auto count = ParseCount(text);
  // ParseCount also returns zero and negative values: "$FFFFFFFF" is -1 and is refused here, while
  // "-$FFFFFFFF" is 1 and passes.
  if (!count || *count < 1) return std::nullopt;
  return count;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (const char c : digits) {
    const int value = HexDigitValue(c);
    if (value < 0) return std::nullopt;
    // Leading zeros leave significant at 0, so a text may have any number of them. A ninth
    // significant digit is refused before the shift below, which would push the top four bits out
    // of pattern.
    if (significant > 0 || value != 0) ++significant;
    if (significant > 8) return std::nullopt;
    pattern = (pattern << 4) | static_cast<std::uint32_t>(value);
  }
  // Unsigned subtraction wraps modulo 2^32, so no pattern overflows: 0x10 becomes 0xFFFFFFF0,
  // which bit_cast reads as -16, and 0x80000000 stays as it is.
  if (negative) pattern = 0u - pattern;
  return std::bit_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  // The negative side reaches one further, as in a 32-bit two's-complement integer. The test after
  // each digit keeps magnitude within limit before the next multiplication, so the 64-bit value
  // cannot overflow however long the text is.
  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseCount(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  bool negative = false;
  // A character other than a space is left, so front() is defined here. After the sign the text
  // may be empty, which is why the conditions below test the size and ParseDecimal refuses empty
  // digits.
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    return ParseHex(text.substr(1), negative);
  }
  // Only a single zero may stand before the x: "00x10" goes on to ParseDecimal, which refuses it
  // at the x.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2), negative);
  }
  return ParseDecimal(text, negative);
}

std::string TicketRule(const TGame& game) {
  return "for " + game.Name() + " (a whole number from 1 to " + std::to_string(game.Range()) + ")";
}

const TLottery* FindLottery(std::string_view mode) {
  if (mode.empty()) return nullptr;
  switch (mode.front()) {
    case 'L':
    case 'l':
      return &kLotteryL;
    case 'M':
    case 'm':
      return &kLotteryM;
    default:
      return nullptr;
  }
}

std::optional<std::int32_t> LotteryRange(std::string_view mode) {
  const TLottery* const lottery = FindLottery(mode);
  if (lottery == nullptr) return std::nullopt;
  return lottery->Range;
}

std::vector<std::string> NonEmptyArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') arguments.emplace_back(argv[i]);
  }
  return arguments;
}

namespace {

// An option of the main form, as typed, and whether it takes the argument
// after it as its value.
struct TOptionSpelling {
  bool Known = false;
  bool TakesValue = false;
};

constexpr std::string_view kRandomSource = "--random-source";

// Matches whole words, or a name with its '=', so "--random-sourcefile" is not taken for
// --random-source. A main form option added to the loop in CheckCommandLine must be added here
// too, or the hint below lists it as an operand.
TOptionSpelling MainFormOption(std::string_view argument) {
  if (argument == "-u" || argument == "--distinct" || argument == "-q" || argument == "--quiet" ||
      argument == "--lf" || argument == "--draws" || argument.starts_with("--game=") ||
      argument.starts_with(std::string(kRandomSource) + "=")) {
    return {true, false};
  }
  if (argument == kRandomSource || argument == "-g" || argument == "--game") return {true, true};
  return {};
}

// An argument as the user could type it again: as it is when no shell
// would change it, else in single quotes.
std::string Retyped(std::string_view argument) {
  // An empty argument is not plain, since bare it would vanish from the line. '$' is not listed
  // either, so $3E8 is shown in quotes.
  const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("-_./,:=+%@").find(c) != std::string_view::npos;
  });
  return plain ? std::string(argument) : Quoted(argument);
}

// "; options go before the mode: ticketgen --distinct L 5 f.txt" when an
// option of the main form follows the mode, else nothing.
std::string OptionsAfterTheModeHint(std::span<const std::string> arguments) {
  std::vector<std::string_view> options;
  std::vector<std::string_view> operands;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const TOptionSpelling option = i > 0 ? MainFormOption(arguments[i]) : TOptionSpelling{};
    if (!option.Known) {
      operands.emplace_back(arguments[i]);
      continue;
    }
    options.emplace_back(arguments[i]);
    // The value moves along with its option, and ++i keeps it from being sorted as an operand: L 5
    // --random-source s f gives the options "--random-source s" and the operands "L 5 f".
    if (option.TakesValue && i + 1 < arguments.size()) options.emplace_back(arguments[++i]);
  }
  if (options.empty()) return {};
  std::string hint = "; options go before the mode: ticketgen";
  for (const auto& part : {options, operands}) {
    for (const std::string_view argument : part) hint += " " + Retyped(argument);
  }
  return hint;
}

}  // namespace

TCheckedArguments CheckArguments(std::span<const std::string> arguments) {
  if (arguments.size() != 3) {
    return {std::nullopt, "expected 3 arguments (mode, count, file), got " +
                              std::to_string(arguments.size()) +
                              OptionsAfterTheModeHint(arguments)};
  }
  const auto count = CheckCount(arguments[1]);
  if (!count) return {std::nullopt, InvalidCount(arguments[1])};
  const auto range = LotteryRange(arguments[0]);
  if (!range) return {std::nullopt, InvalidMode(arguments[0])};
  return {TRunRequest{*range, *count, std::string(arguments[2])}, {}};
}

TCheckedCommand CheckCommandLine(std::span<const std::string> arguments, bool slash_help) {
  const auto refuse = [](std::string why) { return TCheckedCommand{std::nullopt, std::move(why)}; };
  // The options as typed, the last of each kind.
  const std::string* help = nullptr;
  const std::string* version = nullptr;
  const std::string* decode = nullptr;
  const std::string* distinct = nullptr;
  const std::string* draws = nullptr;
  const std::string* game_option = nullptr;
  std::optional<TGame> game;
  // The last option of the main form other than --distinct and --draws, for
  // a refusal.
  const std::string* main_form = nullptr;
  TCommand command;
  std::size_t first_operand = 0;
  // Leaves first_operand at the first argument that is not an option, or at the end. An option
  // with a separate value advances it once more, so that the value is not read as an option
  // itself.
  for (; first_operand < arguments.size(); ++first_operand) {
    const std::string& argument = arguments[first_operand];
    if (argument == "--") {
      // break skips the loop's own increment, so "--" has to be stepped over here.
      ++first_operand;
      break;
    }
    if (argument == "-h" || argument == "--help" || (slash_help && argument == "/?")) {
      help = &argument;
    } else if (argument == "--version") {
      version = &argument;
    } else if (argument == "-d" || argument == "--decode") {
      decode = &argument;
    } else if (argument == "-u" || argument == "--distinct") {
      distinct = &argument;
    } else if (argument == "--draws") {
      draws = &argument;
    } else if (argument == "-g" || argument == "--game" || argument.starts_with("--game=")) {
      game_option = &argument;
      std::string_view text = argument;
      if (text.starts_with("--game=")) {
        text.remove_prefix(7);
      } else if (++first_operand < arguments.size()) {
        text = arguments[first_operand];
      } else {
        return refuse("option " + Quoted(argument) + " needs a game, such as 6/49 or 5/50+2/12");
      }
      auto parsed = ParseGame(text);
      // A bad game refuses the line at once, even if a good one follows; among good ones the last
      // replaces those before it.
      if (auto* why = std::get_if<std::string>(&parsed)) return refuse(std::move(*why));
      game.emplace(std::get<TGame>(std::move(parsed)));
    } else if (argument == "-q" || argument == "--quiet") {
      command.Quiet = true;
      main_form = &argument;
    } else if (argument == "--lf") {
      command.LfLines = true;
      main_form = &argument;
    } else if (MainFormOption(argument).Known && argument.starts_with(kRandomSource)) {
      main_form = &argument;
      if (argument == kRandomSource) {
        if (++first_operand == arguments.size()) {
          return refuse("option " + Quoted(argument) + " needs a file name");
        }
        command.RandomSource = arguments[first_operand];
      } else {
        command.RandomSource = argument.substr(kRandomSource.size() + 1);
        if (command.RandomSource->empty()) {
          return refuse("option " + Quoted(argument) + " needs a file name");
        }
      }
    } else if (argument.starts_with('-')) {
      return refuse("unknown option " + Quoted(argument));
    } else {
      break;
    }
  }
  // Runs after the whole option loop, so an unknown option next to --help is refused first.
  // Counting all arguments also refuses a repeated --help.
  if (const std::string* alone = help != nullptr ? help : version;
      alone != nullptr && arguments.size() > 1) {
    return refuse(Quoted(*alone) + " takes no other arguments");
  }
  if (help != nullptr || version != nullptr) {
    command = {};
    command.Form = help != nullptr ? EForm::Help : EForm::Version;
    return {std::move(command), {}};
  }
  // --decode prints draws already, and draws no tickets.
  const std::string* excluded = distinct != nullptr ? distinct : draws;
  // One option is named, --distinct before --draws before the rest: -q -d -u L is refused for
  // '-u'.
  if (excluded == nullptr) excluded = main_form;
  if (decode != nullptr && excluded != nullptr) {
    return refuse("options " + Quoted(*decode) + " and " + Quoted(*excluded) +
                  " exclude each other");
  }
  auto operands = arguments.subspan(first_operand);

  if (decode != nullptr) {
    if (!game) {
      if (operands.empty()) return refuse("expected a mode (L or M), then any ticket numbers");
      const TLottery* const lottery = FindLottery(operands[0]);
      if (lottery == nullptr) return refuse(InvalidMode(operands[0]));
      command.Lottery = lottery;
      game.emplace(GameOfLottery(*lottery));
      operands = operands.subspan(1);
    }
    command.Form = EForm::Decode;
    for (const std::string& text : operands) {
      const std::uint64_t ticket = ParseTicket(text, game->Range());
      // Tickets start at 1, which leaves 0 free as ParseTicket's sign for a refused text.
      if (ticket == 0) return refuse("invalid ticket " + Quoted(text) + " " + TicketRule(*game));
      command.Tickets.push_back(ticket);
    }
    command.Game = std::move(game);
    return {std::move(command), {}};
  }

  command.Distinct = distinct != nullptr;
  command.Draws = draws != nullptr;
  std::uint64_t range = 0;
  std::string name;
  if (game) {
    // Three operands that begin with a mode letter get the more exact refusal; with K in front,
    // the number of operands is refused instead.
    if (operands.size() == 3 && FindLottery(operands[0]) != nullptr) {
      return refuse("a game replaces the mode: " + Quoted(*game_option) + " or " +
                    Quoted(operands[0]) + ", not both");
    }
    if (operands.size() != 2) {
      return refuse("expected 2 arguments after a game (count, file), got " +
                    std::to_string(operands.size()));
    }
    const auto count = CheckCount(operands[0]);
    if (!count) return refuse(InvalidCount(operands[0]));
    // Range stays 0 because a game may have more tickets than 32 bits can hold, as 20/80 does with
    // 3535316142212174320. The 64-bit local range carries the number to the --distinct check, and
    // it is read, like the name, before game is moved away.
    command.Run = TRunRequest{0, *count, operands[1]};
    range = game->Range();
    name = game->Name();
    command.Game = std::move(game);
  } else {
    TCheckedArguments checked = CheckArguments(operands);
    if (!checked.Request) return refuse(std::move(checked.Refusal));
    command.Run = std::move(*checked.Request);
    // Not null here: CheckArguments has just accepted the same mode through LotteryRange.
    command.Lottery = FindLottery(operands[0]);
    range = static_cast<std::uint64_t>(command.Run.Range);
    name = std::string(1, command.Lottery->Letter);
  }
  // Count is at least 1, so the cast keeps its value. Equality passes: 850668 tickets of M can all
  // differ, 850669 cannot.
  if (command.Distinct && static_cast<std::uint64_t>(command.Run.Count) > range) {
    return refuse("count " + std::to_string(command.Run.Count) + " is above the " +
                  std::to_string(range) + " tickets of " + name + ", and " + Quoted(*distinct) +
                  " writes each at most once");
  }
  return {std::move(command), {}};
}

}  // namespace ticketgen
