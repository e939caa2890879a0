// The command line: the options, the count syntax, the mode letter, ticket
// numbers, and the check of each form's arguments in the order the tool
// applies them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/check.h"
#include "game/game.h"
#include "game/lottery.h"
#include "wheel/wheel_text.h"

namespace ticketgen {

// Reads a count as a signed 32-bit integer:
//   - leading spaces (0x20 only), then one optional '+' or '-';
//   - '$', 'x', 'X', "0x" or "0X" start 1..8 significant hexadecimal digits
//     (leading zeros unlimited), read as a two's-complement pattern that a
//     '-' negates modulo 2^32;
//   - otherwise decimal digits, at most 2147483647, or 2147483648 after '-';
//   - nothing may follow the digits.
// Returns nothing for text that breaks any of these rules. The value may be
// zero or negative; the caller decides what it accepts.
std::optional<std::int32_t> ParseCount(std::string_view text);

// The lottery selected by the first character of `mode` (L or M, either
// case, ASCII only); null for any other first character.
const TLottery* FindLottery(std::string_view mode);

// Its ticket range.
std::optional<std::int32_t> LotteryRange(std::string_view mode);

// What a ticket number of `game` is, for a diagnostic that refuses one:
// "for L (a whole number from 1 to 13983816)", "for 5/50+2/12 (...)".
std::string TicketRule(const TGame& game);

// A diagnostic that refuses the draw `text` of `game` for breaking `rule`:
// "invalid draw '1 2 3' for L: a draw has 6 numbers, this one 3".
std::string InvalidDraw(std::string_view text, const TGame& game, const TDrawRule& rule);
// The same for a text already shown as a diagnostic shows it, quoted.
std::string InvalidDrawShown(std::string_view quoted, const TGame& game, const TDrawRule& rule);

struct TRunRequest {
  std::int32_t Range = 0;  // tickets are drawn from 1..Range; 0 for a game
  std::int32_t Count = 0;  // 1..2147483647
  std::string FileName;
};

// Either a request or the reason the command line was refused.
struct TCheckedArguments {
  std::optional<TRunRequest> Request;
  std::string Refusal;  // empty when Request is set
};

// The arguments after the program's name, with empty ones dropped.
std::vector<std::string> NonEmptyArguments(int argc, const char* const* argv);

// The arguments after the program's name, empty ones included.
std::vector<std::string> AllArguments(int argc, const char* const* argv);

// The main form's three arguments: checks their number, then the count,
// then the mode. When their number is wrong and an option of the main form
// stands among them, the refusal says that options go before the mode.
TCheckedArguments CheckArguments(std::span<const std::string> arguments);

// What a command line asks for.
enum class EForm {
  Draw,     // [--distinct] [--draws] MODE COUNT FILE, or -g GAME COUNT FILE
  Decode,   // --decode MODE [TICKET|-...], or -g GAME [TICKET|-...]
  Help,     // --help
  Version,  // --version
  Encode,   // --encode MODE [DRAW|-...], or -g GAME [DRAW|-...]
  Check,    // [-n] [--at-least TIER] --check DRAW MODE [FILE...], or -g GAME [FILE...]
  Wheel,    // --wheel NUMBERS|V --guarantee TifP MODE FILE, or -g GAME FILE
};

struct TCommand {
  EForm Form = EForm::Draw;
  bool Distinct = false;                    // Draw: no ticket number twice
  bool Draws = false;                       // Draw: each line the ticket's draw
  bool Quiet = false;                       // Draw: no counter
  bool LfLines = false;                     // Draw: lines end in LF alone, not CR LF
  std::optional<std::string> RandomSource;  // Draw: the seed's bytes come from this file
  std::optional<std::string> SaveSeed;      // Draw: the seed's bytes go to this new file
  std::optional<std::string> SeedText;      // Draw: the seed is derived from these bytes
  TRunRequest Run;                          // Draw
  const TLottery* Lottery = nullptr;        // Draw and Decode with a mode
  std::optional<TGame> Game;                // Draw and Decode with -g GAME
  // Decode, Encode: the tickets, in order, 0 where standard input's lines
  // come ('-'); none means standard input.
  std::vector<std::uint64_t> Tickets;
  TWinningDraw Winning;                // Check: the draw, as ParseWinningDraw gives it
  std::vector<std::string> Files;      // Check; none means standard input
  bool LineNumbers = false;            // Check: -n
  std::optional<std::string> AtLeast;  // Check: the tier of --at-least
  std::optional<TWheelRequest> Wheel;  // Wheel
};

// Either a command or the reason the command line was refused.
struct TCheckedCommand {
  std::optional<TCommand> Command;
  std::string Refusal;  // empty when Command is set
};

// Checks a whole command line (the arguments after the program's name).
// Empty arguments are dropped, except where one stands for a draw: the
// value of --check, which takes the next argument whatever it is, and a
// draw of --encode after its mode or game, each refused as an empty draw.
// Options come first: -u/--distinct, --draws, -g/--game GAME,
// -q/--quiet, --lf, --random-source FILE, --save-seed FILE, --seed-text TEXT,
// -d/--decode, --encode, --check DRAW, -n/--line-number, --at-least TIER,
// --wheel NUMBERS, --guarantee TifP, --effort N, -h/--help (and /? where
// `slash_help`), --version.
// One-letter options group ("-uq"), and -g takes its game attached
// ("-g6/49") or as the next argument; a long option that takes a value
// takes it after '=' or as the next argument. The first argument that does
// not begin with '-' ends them, and so does "--", which is dropped; after a
// game, so does one that begins with '-' and no letter, as the count "-5"
// does after the mode. Before the mode or a game, such an argument is an
// unknown option. --help and --version stand alone, and --decode, --encode
// and --check exclude each other and the options of the main form other
// than a game; --seed-text excludes --random-source, as --save-seed does.
// A game takes the mode's place: after it, the operands are
// tickets, draws or files whatever their first letter, and in the main form
// a mode in the count's place is refused. A command line without options is
// the main form, checked by CheckArguments. Wherever the refusal says that
// options go before the mode, the line it shows is accepted.
TCheckedCommand CheckCommandLine(std::span<const std::string> arguments, bool slash_help);

}  // namespace ticketgen
