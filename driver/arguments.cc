// The command line's check: the options scanned, the options that exclude
// each other, then each form's operands, in the order the tool refuses them.
#include "driver/arguments.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <tuple>
#include <variant>

#include "driver/quote.h"
#include "driver/rule_text.h"
#include "driver/ticket_text.h"
#include "game/check.h"
#include "wheel/wheel.h"

namespace ticketgen {
namespace {

std::string GameForTheModeHint(std::string_view mode);

std::string InvalidMode(std::string_view mode) {
  return "invalid mode " + Quoted(mode) + " (L for 6 of 49, M for 5 of 42)" +
         GameForTheModeHint(mode);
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

std::string InvalidDraw(std::string_view text, const TGame& game, const TDrawRule& rule) {
  return InvalidDrawShown(Quoted(text), game, rule);
}

std::string InvalidDrawShown(std::string_view quoted, const TGame& game, const TDrawRule& rule) {
  return "invalid draw " + std::string(quoted) + " for " + Shortened(game.Name()) + ": " +
         DrawRuleText(game, rule);
}

std::string TicketRule(const TGame& game) {
  return "for " + Shortened(game.Name()) + " (a whole number from 1 to " +
         std::to_string(game.Range()) + ")";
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

std::vector<std::string> AllArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return arguments;
}

std::vector<std::string> NonEmptyArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments = AllArguments(argc, argv);
  std::erase_if(arguments, [](const std::string& argument) { return argument.empty(); });
  return arguments;
}

namespace {

// The options, by their one-letter and long names.
enum class EOption {
  Help,
  Version,
  Decode,
  Encode,
  Check,
  Distinct,
  Draws,
  Game,
  Quiet,
  Lf,
  RandomSource,
  SaveSeed,
  SeedText,
  LineNumber,
  AtLeast,
  Wheel,
  Guarantee,
  Effort
};

struct TOptionName {
  EOption Option;
  char Letter;  // 0 for an option of a long name only
  std::string_view Long;
  bool TakesValue;
};

constexpr std::array<TOptionName, 18> kOptions{{
    {EOption::Help, 'h', "--help", false},
    {EOption::Version, 0, "--version", false},
    {EOption::Decode, 'd', "--decode", false},
    {EOption::Encode, 0, "--encode", false},
    {EOption::Check, 0, "--check", true},
    {EOption::Distinct, 'u', "--distinct", false},
    {EOption::Draws, 0, "--draws", false},
    {EOption::Game, 'g', "--game", true},
    {EOption::Quiet, 'q', "--quiet", false},
    {EOption::Lf, 0, "--lf", false},
    {EOption::RandomSource, 0, "--random-source", true},
    {EOption::SaveSeed, 0, "--save-seed", true},
    {EOption::SeedText, 0, "--seed-text", true},
    {EOption::LineNumber, 'n', "--line-number", false},
    {EOption::AtLeast, 0, "--at-least", true},
    {EOption::Wheel, 0, "--wheel", true},
    {EOption::Guarantee, 0, "--guarantee", true},
    {EOption::Effort, 0, "--effort", true},
}};

const TOptionName* FindLetter(char letter) {
  const auto* const name = std::find_if(kOptions.begin(), kOptions.end(),
                                        [&](const TOptionName& n) { return n.Letter == letter; });
  return name != kOptions.end() ? name : nullptr;
}

// The option of a long argument, "--name" or "--name=value"; null when it
// is none, or has a value it does not take.
const TOptionName* FindLong(std::string_view argument) {
  const auto equals = argument.find('=');
  const auto* const name =
      std::find_if(kOptions.begin(), kOptions.end(),
                   [&](const TOptionName& n) { return n.Long == argument.substr(0, equals); });
  if (name == kOptions.end() || (equals != std::string_view::npos && !name->TakesValue)) {
    return nullptr;
  }
  return name;
}

// Whether `argument` is a group of one-letter options: a '-', a letter, and
// more letters or the value of the option before them ("-uq", "-g6/49").
bool IsOptionGroup(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' &&
         ((argument[1] >= 'a' && argument[1] <= 'z') || (argument[1] >= 'A' && argument[1] <= 'Z'));
}

bool OfTheMainForm(const TOptionName& name) {
  return name.Option != EOption::Help && name.Option != EOption::Version &&
         name.Option != EOption::Decode && name.Option != EOption::Encode &&
         name.Option != EOption::Check && name.Option != EOption::LineNumber &&
         name.Option != EOption::AtLeast;
}

// An argument that holds options of the main form only, and whether it
// takes the argument after it as the value of its last.
struct TOptionSpelling {
  bool Known = false;
  bool TakesValue = false;
};

TOptionSpelling MainFormOption(std::string_view argument) {
  if (argument.starts_with("--")) {
    const TOptionName* const name = FindLong(argument);
    if (name == nullptr || !OfTheMainForm(*name)) return {};
    return {true, name->TakesValue && argument.find('=') == std::string_view::npos};
  }
  if (!IsOptionGroup(argument)) return {};
  for (std::size_t at = 1; at < argument.size(); ++at) {
    const TOptionName* const name = FindLetter(argument[at]);
    if (name == nullptr || !OfTheMainForm(*name)) return {};
    if (name->TakesValue) return {true, at + 1 == argument.size()};
  }
  return {true, false};
}

// An argument as the user could type it again: as it is when no shell
// would change it, else in single quotes; shortened as every argument a
// diagnostic shows.
std::string Retyped(std::string_view argument) {
  const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("-_./,:=+%@").find(c) != std::string_view::npos;
  });
  return plain ? Shortened(argument) : Quoted(argument);
}

// "; options go before the mode: ticketgen --distinct L 5 f.txt" when an
// option of the main form follows the mode, or follows the game given as
// `game` ("-g", "6/49"), and the command line so rearranged is accepted;
// else nothing. Checking that line goes one level deep only: its operands
// hold no option of the main form, so its refusal has no such hint to
// check.
// NOLINTNEXTLINE(misc-no-recursion): one level, as above
std::string OptionsAfterTheModeHint(std::span<const std::string> arguments,
                                    std::span<const std::string> game = {}) {
  std::vector<std::string> options;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const TOptionSpelling option = i > 0 ? MainFormOption(arguments[i]) : TOptionSpelling{};
    if (!option.Known) {
      operands.emplace_back(arguments[i]);
      continue;
    }
    options.emplace_back(arguments[i]);
    if (option.TakesValue && i + 1 < arguments.size()) options.emplace_back(arguments[++i]);
  }
  if (options.empty()) return {};
  options.insert(options.end(), game.begin(), game.end());
  options.insert(options.end(), operands.begin(), operands.end());
  // A line that would be refused again is no help.
  if (!CheckCommandLine(options, false).Command || !CheckCommandLine(options, true).Command) {
    return {};
  }
  std::string hint = "; options go before the mode: ticketgen";
  for (const std::string& argument : options) hint += " " + Retyped(argument);
  return hint;
}

// "; did you mean -g 5/50+2/12?" when the mode is a game, else nothing.
std::string GameForTheModeHint(std::string_view mode) {
  if (!std::holds_alternative<TGame>(ParseGame(mode))) return {};
  return "; did you mean -g " + Retyped(mode) + "?";
}

std::string UnknownOption(std::string_view group, std::size_t letter) {
  if (group.size() == 2) return "unknown option " + Quoted(group);
  return "unknown option " + Quoted(group.substr(letter, 1)) + " in " + Quoted(group);
}

// "; did you mean ticketgen --decode L < tickets.txt?" when `text`, refused
// as a ticket or a draw, looks like the name of a file of them (it holds a
// letter, a '.' or a byte above 127), else nothing. `form` and `game` are
// the form's option and the game as the user typed them.
std::string ReadFromFileHint(std::string_view form, std::string_view game, std::string_view text) {
  const bool file_like = std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || byte > 127;
  });
  if (!file_like) return {};
  return "; did you mean ticketgen " + Retyped(form) + " " + std::string(game) + " < " +
         Retyped(text) + "?";
}

std::string GameAndMode(std::string_view game_option, std::string_view mode) {
  return "a game replaces the mode: " + Quoted(game_option) + " or " + Quoted(mode) + ", not both";
}

// The options of a command line, taken one by one as they are found.
struct TOptionsGiven {
  // Each as a diagnostic names it ("-u", "--distinct", "--game=6/49"), the
  // last of its kind; empty when not given.
  std::string Help;
  std::string Version;
  // The option of a form that prints text, --decode, --encode or --check,
  // which of them, and the draw --check takes.
  std::string TextForm;
  EOption TextFormOption = EOption::Decode;
  std::string CheckDraw;
  std::string Distinct;
  std::string Draws;
  std::string GameOption;
  // The last option of the main form other than --distinct, --draws and
  // a game, for a refusal.
  std::string MainForm;
  std::optional<TGame> Game;
  std::vector<std::string> GameArguments;  // the game as given: "-g", "6/49"; "--game=6/49"
  bool Quiet = false;
  bool LfLines = false;
  std::optional<std::string> RandomSource;
  std::string RandomSourceOption;
  std::optional<std::string> SaveSeed;
  std::string SaveSeedOption;
  std::optional<std::string> SeedText;
  // "--seed-text" alone, without the text, which may be a secret.
  std::string SeedTextOption;
  // The options of --check alone: -n and --at-least, and the tier.
  std::string CheckOnly;
  bool LineNumbers = false;
  std::optional<std::string> AtLeast;
  // The wheel's options as given, each with its spelling.
  std::optional<std::string> Wheel;
  std::string WheelOption;
  std::optional<std::string> Guarantee;
  std::string GuaranteeOption;
  std::optional<std::string> Effort;
  std::string EffortOption;
  std::size_t Count = 0;  // each option of a group counts

  // Takes `name`, spelled `spelling`, with its value (none when it takes
  // one and none followed): the refusal, or nothing.
  std::optional<std::string> Take(const TOptionName& name, std::string spelling,
                                  std::optional<std::string_view> value) {
    ++Count;
    switch (name.Option) {
      case EOption::Help:
        Help = std::move(spelling);
        break;
      case EOption::Version:
        Version = std::move(spelling);
        break;
      case EOption::Decode:
      case EOption::Encode:
      case EOption::Check:
        if (!TextForm.empty() && TextFormOption != name.Option) {
          return "options " + Quoted(TextForm) + " and " + Quoted(spelling) + " exclude each other";
        }
        if (name.Option == EOption::Check) {
          if (!value)
            return "option " + Quoted(spelling) + " needs a draw, such as \"3 11 17 25 38 44\"";
          CheckDraw = std::string(*value);
        }
        TextForm = std::move(spelling);
        TextFormOption = name.Option;
        break;
      case EOption::Distinct:
        Distinct = std::move(spelling);
        break;
      case EOption::Draws:
        Draws = std::move(spelling);
        break;
      case EOption::Quiet:
        Quiet = true;
        MainForm = std::move(spelling);
        break;
      case EOption::Lf:
        LfLines = true;
        MainForm = std::move(spelling);
        break;
      case EOption::RandomSource:
        if (!value || value->empty()) return "option " + Quoted(spelling) + " needs a file name";
        RandomSource = std::string(*value);
        RandomSourceOption = spelling;
        MainForm = std::move(spelling);
        break;
      case EOption::SaveSeed:
        if (!value || value->empty()) return "option " + Quoted(spelling) + " needs a file name";
        SaveSeed = std::string(*value);
        SaveSeedOption = spelling;
        MainForm = std::move(spelling);
        break;
      case EOption::SeedText:
        if (!value || value->empty()) return "option " + Quoted(spelling) + " needs a text";
        SeedText = std::string(*value);
        SeedTextOption = name.Long;
        MainForm = name.Long;
        break;
      case EOption::LineNumber:
        LineNumbers = true;
        CheckOnly = std::move(spelling);
        break;
      case EOption::AtLeast:
        if (!value || value->empty()) {
          return "option " + Quoted(spelling) + " needs a tier, such as 4+1 or 3";
        }
        AtLeast = std::string(*value);
        CheckOnly = std::move(spelling);
        break;
      case EOption::Wheel:
      case EOption::Guarantee:
      case EOption::Effort: {
        if (!value || value->empty()) {
          return "option " + Quoted(spelling) +
                 (name.Option == EOption::Wheel       ? " needs numbers, or how many"
                  : name.Option == EOption::Guarantee ? " needs a guarantee, such as 3if4"
                                                      : " needs a number");
        }
        auto [text, option] = name.Option == EOption::Wheel ? std::tie(Wheel, WheelOption)
                              : name.Option == EOption::Guarantee
                                  ? std::tie(Guarantee, GuaranteeOption)
                                  : std::tie(Effort, EffortOption);
        text = std::string(*value);
        option = spelling;
        MainForm = std::move(spelling);
        break;
      }
      case EOption::Game: {
        if (!value)
          return "option " + Quoted(spelling) + " needs a game, such as 6/49 or 5/50+2/12";
        auto parsed = ParseGame(*value);
        if (const auto* rule = std::get_if<EGameRule>(&parsed)) return InvalidGame(*value, *rule);
        Game.emplace(std::get<TGame>(std::move(parsed)));
        GameArguments = {spelling};
        if (!spelling.starts_with("--game=")) GameArguments.emplace_back(*value);
        GameOption = std::move(spelling);
        break;
      }
    }
    return std::nullopt;
  }
};

// The wheel form: --wheel and --guarantee, then the mode and FILE or a game
// and FILE; fills `command` or says why not.
// NOLINTNEXTLINE(misc-no-recursion): through OptionsAfterTheModeHint, one level
std::optional<std::string> CheckWheel(TOptionsGiven& given, std::span<const std::string> operands,
                                      TCommand& command) {
  if (!given.Wheel)
    return "option " +
           Quoted(given.GuaranteeOption.empty() ? given.EffortOption : given.GuaranteeOption) +
           " needs --wheel";
  if (!given.Guarantee)
    return "option " + Quoted(given.WheelOption) + " needs --guarantee, such as 3if4";
  if (!given.Distinct.empty()) {
    return "options " + Quoted(given.WheelOption) + " and " + Quoted(given.Distinct) +
           " exclude each other: the tickets of a wheel are all different";
  }
  std::optional<TGame>& game = given.Game;
  if (game) {
    if (operands.size() != 1) {
      return "expected 1 argument after a game with --wheel (file), got " +
             std::to_string(operands.size()) +
             OptionsAfterTheModeHint(operands, given.GameArguments);
    }
  } else {
    if (operands.size() != 2) {
      std::string hint = operands.empty() ? std::string() : GameForTheModeHint(operands[0]);
      if (hint.empty()) hint = OptionsAfterTheModeHint(operands);
      return "expected 2 arguments with --wheel (mode, file), got " +
             std::to_string(operands.size()) + hint;
    }
    command.Lottery = FindLottery(operands[0]);
    if (command.Lottery == nullptr) return InvalidMode(operands[0]);
    game.emplace(GameOfLottery(*command.Lottery));
    operands = operands.subspan(1);
  }
  const TPool pool = game->Pools().front();
  const std::string name = Shortened(game->Name());
  TWheelRequest wheel;
  auto guarantee = ParseGuarantee(*given.Guarantee);
  if (auto* rule = std::get_if<std::string>(&guarantee)) {
    return "invalid guarantee " + Quoted(*given.Guarantee) + ": " + *rule;
  }
  wheel.Guarantee = std::get<TGuarantee>(guarantee);
  auto numbers = ParseWheelNumbers(*given.Wheel, pool.Size);
  if (auto* rule = std::get_if<std::string>(&numbers)) {
    return "invalid wheel " + Quoted(*given.Wheel) + " for " + name + ": " + *rule;
  }
  wheel.Numbers = std::get<TWheelNumbers>(std::move(numbers));
  if (given.Effort) {
    const auto effort = ParseCount(*given.Effort);
    if (!effort || *effort < 1 || static_cast<std::uint32_t>(*effort) > kMaxEffort) {
      return "invalid effort " + Quoted(*given.Effort) + " (a whole number from 1 to " +
             std::to_string(kMaxEffort) + ", times the default work)";
    }
    wheel.Effort = static_cast<std::uint32_t>(*effort);
  }
  const TGuarantee& g = wheel.Guarantee;
  const std::string spelled = Quoted(*given.Guarantee);
  if (g.Matched > g.Drawn) {
    return "guarantee " + spelled + ": " + std::to_string(g.Matched) +
           " matched is more than the " + std::to_string(g.Drawn) + " drawn";
  }
  if (g.Drawn > pool.Drawn) {
    return "guarantee " + spelled + " for " + name + ": " + std::to_string(g.Drawn) +
           " drawn is more than the " + std::to_string(pool.Drawn) + " numbers of a ticket";
  }
  const int v = wheel.Numbers.Count;
  if (v > pool.Size) {
    return "wheel of " + std::to_string(v) + " numbers for " + name + ": more than the " +
           std::to_string(pool.Size) + " numbers of the game";
  }
  if (v < pool.Drawn) {
    return "wheel of " + std::to_string(v) + " numbers for " + name + ": fewer than the " +
           std::to_string(pool.Drawn) + " numbers of a ticket";
  }
  const TWheelShape shape{v, pool.Drawn, g.Matched, g.Drawn};
  if (auto why = WheelOutOfReach(shape)) {
    return "cannot wheel " + std::to_string(v) + " numbers " + spelled + " for " + name + ": " +
           *why;
  }
  command.Form = EForm::Wheel;
  command.Draws = !given.Draws.empty();
  command.Run = TRunRequest{0, 0, operands[0]};
  command.Game = std::move(game);
  command.Wheel = std::move(wheel);
  return std::nullopt;
}

}  // namespace

// NOLINTNEXTLINE(misc-no-recursion): through OptionsAfterTheModeHint, one level
TCheckedArguments CheckArguments(std::span<const std::string> arguments) {
  if (arguments.size() != 3) {
    std::string hint = arguments.empty() ? std::string() : GameForTheModeHint(arguments[0]);
    if (hint.empty()) hint = OptionsAfterTheModeHint(arguments);
    return {std::nullopt, "expected 3 arguments (mode, count, file), got " +
                              std::to_string(arguments.size()) + hint};
  }
  const auto count = CheckCount(arguments[1]);
  if (!count) return {std::nullopt, InvalidCount(arguments[1])};
  const auto range = LotteryRange(arguments[0]);
  if (!range) return {std::nullopt, InvalidMode(arguments[0])};
  return {TRunRequest{*range, *count, std::string(arguments[2])}, {}};
}

namespace {

// The option scan: takes each option of `arguments` into `given`, up to the
// first operand; sets `after_options` where the operands start. The
// refusal, or nothing.
std::optional<std::string> ScanOptions(std::span<const std::string> arguments, bool slash_help,
                                       TOptionsGiven& given, std::size_t& after_options) {
  std::size_t first_operand = 0;
  // The argument after the one at hand, as an option's value: the next one
  // not empty, or, for a draw, the next one whatever it is.
  const auto next_value = [&](bool draw = false) -> std::optional<std::string_view> {
    while (first_operand + 1 < arguments.size()) {
      const std::string& next = arguments[++first_operand];
      if (draw || !next.empty()) return next;
    }
    return std::nullopt;
  };
  // Where the arguments after the last option start: those skipped as
  // empty after it are operands.
  after_options = 0;
  for (; first_operand < arguments.size(); ++first_operand) {
    const std::string& argument = arguments[first_operand];
    std::optional<std::string> refusal;
    if (argument.empty()) continue;
    if (argument == "--") {
      after_options = first_operand + 1;
      break;
    }
    if (slash_help && argument == "/?") {
      refusal = given.Take(*FindLetter('h'), argument, std::nullopt);
    } else if (argument.starts_with("--")) {
      const TOptionName* const name = FindLong(argument);
      if (name == nullptr) return "unknown option " + Quoted(argument);
      const auto equals = argument.find('=');
      std::optional<std::string_view> value;
      if (equals != std::string::npos) {
        value = std::string_view(argument).substr(equals + 1);
      } else if (name->TakesValue) {
        value = next_value(name->Option == EOption::Check);
      }
      refusal = given.Take(*name, argument, value);
    } else if (IsOptionGroup(argument)) {
      for (std::size_t at = 1; at < argument.size() && !refusal; ++at) {
        const TOptionName* const name = FindLetter(argument[at]);
        if (name == nullptr) return UnknownOption(argument, at);
        std::optional<std::string_view> value;
        if (name->TakesValue) {
          value =
              at + 1 < argument.size() ? std::string_view(argument).substr(at + 1) : next_value();
          at = argument.size();
        }
        refusal = given.Take(*name, std::string{'-', name->Letter}, value);
      }
    } else if (argument.starts_with('-') && !given.Game) {
      // Before the mode or a game, such a word is no count and no file.
      return "unknown option " + Quoted(argument);
    } else {
      break;
    }
    if (refusal) return refusal;
    after_options = first_operand + 1;
  }
  return std::nullopt;
}

// The options that exclude each other, or the others: --help and --version
// stand alone; --decode, --encode and --check draw no tickets; -n and
// --at-least go with --check alone.
std::optional<std::string> ExcludedOptions(std::span<const std::string> arguments,
                                           const TOptionsGiven& given) {
  if (const std::string& alone = !given.Help.empty() ? given.Help : given.Version;
      !alone.empty() &&
      (std::count_if(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return !argument.empty(); }) > 1 ||
       given.Count > 1)) {
    return Quoted(alone) + " takes no other arguments";
  }
  std::string_view excluded = !given.Distinct.empty() ? given.Distinct : given.Draws;
  if (excluded.empty()) excluded = given.MainForm;
  if (!given.TextForm.empty() && !excluded.empty()) {
    return "options " + Quoted(given.TextForm) + " and " + Quoted(excluded) + " exclude each other";
  }
  if (!given.CheckOnly.empty() && given.TextFormOption != EOption::Check) {
    if (given.TextForm.empty()) return "option " + Quoted(given.CheckOnly) + " needs --check";
    return "options " + Quoted(given.TextForm) + " and " + Quoted(given.CheckOnly) +
           " exclude each other";
  }
  return std::nullopt;
}

// The operands of --check after its mode or game: its files; the winning
// draw and the tier of --at-least checked against the game.
std::optional<std::string> CheckCheckOperands(TOptionsGiven& given, const TGame& game,
                                              std::span<const std::string> operands,
                                              TCommand& command) {
  command.Form = EForm::Check;
  auto winning = ParseWinningDraw(game, given.CheckDraw);
  if (const auto* rule = std::get_if<TDrawRule>(&winning)) {
    return InvalidDraw(given.CheckDraw, game, *rule);
  }
  command.Winning = std::get<TWinningDraw>(std::move(winning));
  // The tier table lists every tier, and the check counts each.
  const TTiers tiers(game, command.Winning);
  if (tiers.TooMany()) {
    return "cannot check tickets of " + Shortened(game.Name()) + ": it has more than " +
           std::to_string(TTiers::kMost) + " tiers, the most a tier table lists";
  }
  if (given.AtLeast && !tiers.Find(*given.AtLeast)) {
    return "invalid tier " + Quoted(*given.AtLeast) + " for " + Shortened(game.Name()) +
           " (one the tier table lists, such as " + tiers.Text(tiers.PrizeOrder().front()) +
           " or " + tiers.Text(tiers.PrizeOrder().back()) + ")";
  }
  command.LineNumbers = given.LineNumbers;
  command.AtLeast = std::move(given.AtLeast);
  command.Files.assign(operands.begin(), operands.end());
  return std::nullopt;
}

// The operands of --encode after its mode or game: its draws, each ranked,
// or '-' for standard input's lines. `typed` is the game as typed, for a
// hint.
std::optional<std::string> CheckEncodeOperands(const TOptionsGiven& given, const TGame& game,
                                               std::span<const std::string> operands,
                                               std::string_view typed, TCommand& command) {
  command.Form = EForm::Encode;
  for (const std::string& text : operands) {
    if (text == "-") {
      command.Tickets.push_back(0);
      continue;
    }
    // One CR at the end is a line's end, as for a ticket argument.
    auto numbers =
        ParseDraw(game, text.ends_with('\r') ? std::string_view(text).substr(0, text.size() - 1)
                                             : std::string_view(text));
    if (const auto* rule = std::get_if<TDrawRule>(&numbers)) {
      return InvalidDraw(text, game, *rule) + ReadFromFileHint(given.TextForm, typed, text);
    }
    command.Tickets.push_back(game.Rank(std::get<std::vector<int>>(numbers).data()));
  }
  return std::nullopt;
}

// The operands of --decode after its mode or game: its tickets, or '-' for
// standard input's lines. `typed` is the game as typed, for a hint.
std::optional<std::string> CheckDecodeOperands(const TOptionsGiven& given, const TGame& game,
                                               std::span<const std::string> operands,
                                               std::string_view typed, TCommand& command) {
  command.Form = EForm::Decode;
  for (const std::string& text : operands) {
    if (text == "-") {
      command.Tickets.push_back(0);
      continue;
    }
    const std::uint64_t ticket = ParseTicketArgument(text, game.Range());
    if (ticket == 0) {
      return "invalid ticket " + Quoted(text) + " " + TicketRule(game) +
             ReadFromFileHint(given.TextForm, typed, text);
    }
    command.Tickets.push_back(ticket);
  }
  return std::nullopt;
}

// The forms that print text, --decode, --encode and --check: the mode or
// the game, then the form's operands.
std::optional<std::string> CheckTextForm(TOptionsGiven& given,
                                         std::span<const std::string> operands, TCommand& command) {
  const EOption form = given.TextFormOption;
  std::optional<TGame>& game = given.Game;
  // The game as the user typed it, for a hint.
  std::string typed = operands.empty() ? std::string() : Retyped(operands[0]);
  if (game) {
    typed.clear();
    for (const std::string& argument : given.GameArguments) {
      if (!typed.empty()) typed += ' ';
      typed += Retyped(argument);
    }
  } else {
    if (operands.empty()) {
      return std::string("expected a mode (L or M), then any ") +
             (form == EOption::Decode   ? "ticket numbers"
              : form == EOption::Encode ? "draws"
                                        : "files");
    }
    const TLottery* const lottery = FindLottery(operands[0]);
    if (lottery == nullptr) return InvalidMode(operands[0]);
    command.Lottery = lottery;
    game.emplace(GameOfLottery(*lottery));
    operands = operands.subspan(1);
  }
  std::optional<std::string> refusal;
  if (form == EOption::Check) {
    refusal = CheckCheckOperands(given, *game, operands, command);
  } else if (form == EOption::Encode) {
    refusal = CheckEncodeOperands(given, *game, operands, typed, command);
  } else {
    refusal = CheckDecodeOperands(given, *game, operands, typed, command);
  }
  command.Game = std::move(game);
  return refusal;
}

// The main form's operands, COUNT and FILE after a game, or MODE COUNT FILE,
// and the count that --distinct can take.
// NOLINTNEXTLINE(misc-no-recursion): through OptionsAfterTheModeHint, one level
std::optional<std::string> CheckDrawOperands(TOptionsGiven& given,
                                             std::span<const std::string> operands,
                                             TCommand& command) {
  std::optional<TGame>& game = given.Game;
  std::uint64_t range = 0;
  std::string name;
  if (game) {
    if (operands.size() != 2) {
      return "expected 2 arguments after a game (count, file), got " +
             std::to_string(operands.size()) +
             OptionsAfterTheModeHint(operands, given.GameArguments);
    }
    const auto count = CheckCount(operands[0]);
    if (!count) return InvalidCount(operands[0]);
    command.Run = TRunRequest{0, *count, operands[1]};
    range = game->Range();
    name = Shortened(game->Name());
    command.Game = std::move(game);
  } else {
    TCheckedArguments checked = CheckArguments(operands);
    if (!checked.Request) return std::move(checked.Refusal);
    command.Run = std::move(*checked.Request);
    command.Lottery = FindLottery(operands[0]);
    // CheckArguments has taken the mode; the compiler cannot see it.
    if (command.Lottery == nullptr) return InvalidMode(operands[0]);
    range = static_cast<std::uint64_t>(command.Run.Range);
    name = std::string(1, command.Lottery->Letter);
  }
  if (command.Distinct && static_cast<std::uint64_t>(command.Run.Count) > range) {
    return "count " + std::to_string(command.Run.Count) + " is above the " + std::to_string(range) +
           " tickets of " + name + ", and " + Quoted(given.Distinct) + " writes each at most once";
  }
  return std::nullopt;
}

// The forms that write tickets, the main form and the wheel: the options
// of the run and of its seed, then the form's operands.
// NOLINTNEXTLINE(misc-no-recursion): through OptionsAfterTheModeHint, one level
std::optional<std::string> CheckDrawForm(TOptionsGiven& given,
                                         std::span<const std::string> operands, TCommand& command) {
  // After a game the operands of --decode, --encode and --check are
  // tickets, draws and files, whatever their first letter; in the main form
  // a mode there, in the count's place, is refused by its rule.
  if (given.Game && !operands.empty() && FindLottery(operands[0]) != nullptr) {
    return GameAndMode(given.GameOption, operands[0]);
  }
  command.Distinct = !given.Distinct.empty();
  command.Draws = !given.Draws.empty();
  command.Quiet = given.Quiet;
  command.LfLines = given.LfLines;
  if (given.RandomSource && given.SaveSeed) {
    return "options " + Quoted(given.RandomSourceOption) + " and " + Quoted(given.SaveSeedOption) +
           " exclude each other: a seed from a file is saved already";
  }
  if (given.RandomSource && given.SeedText) {
    return "options " + Quoted(given.SeedTextOption) + " and " + Quoted(given.RandomSourceOption) +
           " exclude each other: each gives the seed";
  }
  command.RandomSource = std::move(given.RandomSource);
  command.SaveSeed = std::move(given.SaveSeed);
  command.SeedText = std::move(given.SeedText);
  if (given.Wheel || given.Guarantee || given.Effort) return CheckWheel(given, operands, command);
  return CheckDrawOperands(given, operands, command);
}

}  // namespace

// NOLINTNEXTLINE(misc-no-recursion): through OptionsAfterTheModeHint, one level
TCheckedCommand CheckCommandLine(std::span<const std::string> arguments, bool slash_help) {
  const auto refuse = [](std::string why) { return TCheckedCommand{std::nullopt, std::move(why)}; };
  TOptionsGiven given;
  std::size_t after_options = 0;
  if (auto refusal = ScanOptions(arguments, slash_help, given, after_options)) {
    return refuse(std::move(*refusal));
  }
  if (auto refusal = ExcludedOptions(arguments, given)) return refuse(std::move(*refusal));
  TCommand command;
  if (!given.Help.empty() || !given.Version.empty()) {
    command.Form = !given.Help.empty() ? EForm::Help : EForm::Version;
    return {std::move(command), {}};
  }
  // Empty operands are dropped, but for the draws of --encode (after its
  // mode or game), each refused as an empty draw.
  const bool encode = !given.TextForm.empty() && given.TextFormOption == EOption::Encode;
  std::vector<std::string> operands;
  const auto rest = arguments.subspan(after_options);
  std::copy_if(rest.begin(), rest.end(), std::back_inserter(operands),
               [&](const std::string& operand) {
                 return !operand.empty() || (encode && (given.Game || !operands.empty()));
               });
  auto refusal = given.TextForm.empty() ? CheckDrawForm(given, operands, command)
                                        : CheckTextForm(given, operands, command);
  if (refusal) return refuse(std::move(*refusal));
  return {std::move(command), {}};
}

}  // namespace ticketgen
