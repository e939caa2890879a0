// The plain second reading of the command line that the fuzzing pass
// compares the tool's argument check with.
#include "tests/fuzz/reference_check.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "driver/arguments.h"
#include "driver/check_stream.h"
#include "driver/decode_stream.h"
#include "driver/quote.h"
#include "driver/ticket_text.h"
#include "game/check.h"
#include "game/game.h"
#include "tests/plain_binomial.h"
#include "tests/recording_sink.h"
#include "wheel/wheel.h"

namespace ticketgen::reference {
namespace {

// A natural number of any size, as decimal digits, most significant first,
// without leading zeros ("" is zero).
class TNatural {
 public:
  // this := this * base + digit
  void AppendDigit(unsigned base, unsigned digit) {
    std::string result;
    unsigned carry = digit;
    for (auto it = digits_.rbegin(); it != digits_.rend(); ++it) {
      const unsigned value = static_cast<unsigned>(*it - '0') * base + carry;
      result.insert(result.begin(), static_cast<char>('0' + value % 10));
      carry = value / 10;
    }
    while (carry > 0) {
      result.insert(result.begin(), static_cast<char>('0' + carry % 10));
      carry /= 10;
    }
    const auto first = result.find_first_not_of('0');
    digits_ = first == std::string::npos ? "" : result.substr(first);
  }
  // Compares with a decimal number written without leading zeros.
  bool AtMost(std::string_view limit) const {
    if (digits_.size() != limit.size()) return digits_.size() < limit.size();
    return digits_ <= limit;
  }
  // The value, once AtMost has shown that it fits.
  std::int64_t ToInt64() const { return digits_.empty() ? 0 : std::stoll(digits_); }
  std::uint64_t ToUint64() const { return digits_.empty() ? 0 : std::stoull(digits_); }
  // this := this * factor.
  void Multiply(unsigned factor) { AppendDigit(factor, 0); }
  // this := this / divisor, which divides it: long division.
  void Divide(unsigned divisor) {
    std::string result;
    unsigned remainder = 0;
    for (const char c : digits_) {
      remainder = remainder * 10 + static_cast<unsigned>(c - '0');
      result += static_cast<char>('0' + remainder / divisor);
      remainder %= divisor;
    }
    const auto first = result.find_first_not_of('0');
    digits_ = first == std::string::npos ? "" : result.substr(first);
  }
  const std::string& Digits() const { return digits_; }

 private:
  std::string digits_;
};

enum class EState { Blanks, AfterSign, AfterZero, HexDigits, DecimalDigits };

std::optional<std::int32_t> ReferenceCount(std::string_view text) {
  EState state = EState::Blanks;
  bool negative = false;
  bool hex = false;
  bool any_digit = false;
  TNatural value;
  for (const char c : text) {
    const bool decimal_digit = c >= '0' && c <= '9';
    const bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    switch (state) {
      case EState::Blanks:
        if (c == ' ') continue;
        if (c == '+' || c == '-') {
          negative = c == '-';
          state = EState::AfterSign;
          continue;
        }
        [[fallthrough]];
      case EState::AfterSign:
        if (c == '$' || c == 'x' || c == 'X') {
          hex = true;
          state = EState::HexDigits;
        } else if (c == '0') {
          any_digit = true;
          state = EState::AfterZero;
        } else if (decimal_digit) {
          any_digit = true;
          value.AppendDigit(10, static_cast<unsigned>(c - '0'));
          state = EState::DecimalDigits;
        } else {
          return std::nullopt;
        }
        continue;
      case EState::AfterZero:
        if (c == 'x' || c == 'X') {
          hex = true;
          any_digit = false;  // the 0 was part of the prefix
          state = EState::HexDigits;
          continue;
        }
        state = EState::DecimalDigits;
        [[fallthrough]];
      case EState::DecimalDigits:
        if (!decimal_digit) return std::nullopt;
        any_digit = true;
        value.AppendDigit(10, static_cast<unsigned>(c - '0'));
        continue;
      case EState::HexDigits:
        if (decimal_digit) {
          value.AppendDigit(16, static_cast<unsigned>(c - '0'));
        } else if (hex_letter) {
          value.AppendDigit(16, static_cast<unsigned>((c | 0x20) - 'a' + 10));
        } else {
          return std::nullopt;
        }
        any_digit = true;
        continue;
    }
  }
  if (!any_digit) return std::nullopt;
  if (hex) {
    // At most 8 significant hexadecimal digits: the value is below 2^32.
    if (!value.AtMost("4294967295")) return std::nullopt;
    std::int64_t pattern = value.ToInt64();
    if (negative) pattern = (4294967296 - pattern) % 4294967296;
    return static_cast<std::int32_t>(pattern >= 2147483648 ? pattern - 4294967296 : pattern);
  }
  if (!value.AtMost(negative ? "2147483648" : "2147483647")) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -value.ToInt64() : value.ToInt64());
}

struct TReferenceRequest {
  std::int32_t range;
  std::int32_t count;
  std::string file;
};

std::optional<TReferenceRequest> ReferenceArguments(const std::vector<std::string>& argv) {
  std::vector<std::string> kept;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (!argv[i].empty()) kept.push_back(argv[i]);
  }
  if (kept.size() != 3) return std::nullopt;
  const auto count = ReferenceCount(kept[1]);
  if (!count || *count <= 0) return std::nullopt;
  std::int32_t range = 0;
  switch (kept[0][0]) {
    case 'L':
    case 'l':
      range = 13983816;
      break;
    case 'M':
    case 'm':
      range = 850668;
      break;
    default:
      return std::nullopt;
  }
  return TReferenceRequest{range, *count, kept[2]};
}

// A game read plainly: pieces between '+' signs, each exactly one '/' with
// decimal digits of any length on both sides; K and N compared as
// numbers of any size; R as a product of any size, from the factors of each
// C(N, K) = (N - K + 1) / 1 x (N - K + 2) / 2 x ... x N / K, every partial
// product a whole number.
struct TReferenceGame {
  std::string text;
  std::vector<std::pair<int, int>> pools;  // K, N
  std::uint64_t range = 0;
};

// The pieces of `text` between '+' signs, empty ones included.
std::vector<std::string> PlusPieces(std::string_view text) {
  std::vector<std::string> pieces{""};
  for (const char c : text) {
    if (c == '+') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

std::optional<TReferenceGame> ReferenceGame(const std::string& text) {
  TReferenceGame game{text, {}, 0};
  TNatural range;
  range.AppendDigit(10, 1);
  const std::vector<std::string> pieces = PlusPieces(text);
  for (const std::string& piece : pieces) {
    const auto slash = piece.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == piece.size()) return std::nullopt;
    TNatural k;
    TNatural n;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (i == slash) continue;
      if (piece[i] < '0' || piece[i] > '9') return std::nullopt;  // a second '/' too
      (i < slash ? k : n).AppendDigit(10, static_cast<unsigned>(piece[i] - '0'));
    }
    if (k.Digits().empty() || !n.AtMost("999") || !k.AtMost(n.Digits())) return std::nullopt;
    const auto drawn = static_cast<unsigned>(k.ToUint64());
    const auto size = static_cast<unsigned>(n.ToUint64());
    for (unsigned i = 1; i <= drawn; ++i) {
      range.Multiply(size - drawn + i);
      range.Divide(i);
    }
    if (!range.AtMost("18446744073709551615")) return std::nullopt;
    game.pools.emplace_back(static_cast<int>(drawn), static_cast<int>(size));
  }
  game.range = range.ToUint64();
  return game;
}

// The options and forms of a command line, read plainly: leading
// arguments that are options are collected by kind, then the form is
// decided from the kinds seen and the arguments left.
struct TReferenceCommand {
  // 'h' help, 'v' version, 'd' decode, 'e' encode, 'c' check, 'r' draw,
  // 'u' distinct draw
  char form;
  char lottery = 0;
  std::int32_t count = 0;
  std::string file;
  std::vector<std::uint64_t> tickets;
  std::string game;  // the game's text, if any
  bool draws = false;
  // The main form's options: -q, --lf, and the file --random-source names.
  bool quiet = false;
  bool lf = false;
  std::optional<std::string> source = std::nullopt;
  std::optional<std::string> save = std::nullopt;  // the file --save-seed names
  std::optional<std::string> text = std::nullopt;  // the text of --seed-text
  // --check: the winning numbers, each pool's extras, the files, -n and
  // the tier of --at-least.
  std::vector<int> winning = {};
  std::vector<std::vector<int>> extras = {};
  std::vector<std::string> files = {};
  bool line_numbers = false;
  std::optional<std::string> at_least = std::nullopt;
  // --wheel: "V numbers... TifP xEFFORT".
  std::string wheel = {};
};

// A winning draw read plainly: as a draw, each pool's piece cut at its one
// '/' into the main numbers and 1 to N - K extras, none of them twice.
struct TReferenceWinning {
  std::vector<int> numbers;
  std::vector<std::vector<int>> extras;
};
std::optional<TReferenceWinning> ReferenceWinningDraw(
    std::string_view text, const std::vector<std::pair<int, int>>& pools);

// The tiers of a game against a winning draw, read plainly: in each pool
// every m/e (m main matches, e extras) that some ticket has, m + e <= K
// and K - m - e <= N - K - E; the game's, every choice of one of each
// pool's; nothing when there are more than 10000.
std::optional<std::vector<std::string>> ReferenceTiers(
    const std::vector<std::pair<int, int>>& pools, const TReferenceWinning& winning) {
  std::vector<std::string> tiers{""};
  for (std::size_t p = 0; p < pools.size(); ++p) {
    const auto [k, n] = pools[p];
    const int extras = static_cast<int>(winning.extras[p].size());
    std::vector<std::string> longer;
    for (const std::string& tier : tiers) {
      for (int m = 0; m <= k; ++m) {
        for (int e = 0; e <= extras && m + e <= k; ++e) {
          if (k - m > n - k || k - m - e > n - k - extras) continue;
          longer.push_back(tier + (p > 0 ? "+" : "") + std::to_string(m) +
                           (extras > 0 ? "/" + std::to_string(e) : std::string()));
          if (longer.size() > 10000) return std::nullopt;
        }
      }
    }
    tiers = std::move(longer);
  }
  return tiers;
}

// A number of 1..999 in decimal, leading zeros allowed.
std::optional<int> ReferenceSmallNumber(std::string_view digits) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto first = digits.find_first_not_of('0');
  if (first == std::string_view::npos || digits.size() - first > 3) return std::nullopt;
  return std::stoi(std::string(digits.substr(first)));
}

// The wheel form's own arguments, read plainly: the guarantee "T if P"
// (blanks around "if" in either case), the numbers (one alone a count),
// the effort; the checks of the shape; the reach of the search is the wheel
// module's own.
std::optional<std::string> ReferenceWheel(const std::string& numbers, const std::string& guarantee,
                                          const std::optional<std::string>& effort, int k, int n) {
  const std::string blanks = " \t";
  std::string g = guarantee;
  const auto trim = [&](std::string text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
  };
  g = trim(g);
  std::size_t at = 0;
  while (at < g.size() && g[at] >= '0' && g[at] <= '9') ++at;
  const auto matched = ReferenceSmallNumber(std::string_view(g).substr(0, at));
  std::string after = trim(g.substr(at));
  if (!matched || after.size() < 2 || (after[0] | 0x20) != 'i' || (after[1] | 0x20) != 'f') {
    return std::nullopt;
  }
  const auto drawn = ReferenceSmallNumber(trim(after.substr(2)));
  if (!drawn) return std::nullopt;
  std::vector<int> list;
  std::string piece;
  for (const char c : numbers + " ") {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!piece.empty()) {
        const auto number = ReferenceSmallNumber(piece);
        if (!number) return std::nullopt;
        list.push_back(*number);
      }
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (list.empty()) return std::nullopt;
  int v = list.size() == 1 ? list[0] : static_cast<int>(list.size());
  if (list.size() == 1) list.clear();
  std::sort(list.begin(), list.end());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] > n || (i > 0 && list[i] == list[i - 1])) return std::nullopt;
  }
  long times = 1;
  if (effort) {
    const auto count = ReferenceCount(*effort);
    if (!count || *count < 1 || *count > 1000) return std::nullopt;
    times = *count;
  }
  if (*matched > *drawn || *drawn > k || v > n || v < k) return std::nullopt;
  if (WheelOutOfReach(TWheelShape{v, k, *matched, *drawn})) return std::nullopt;
  std::string text = std::to_string(v);
  for (const int number : list) text += " " + std::to_string(number);
  return text + " " + std::to_string(*matched) + "if" + std::to_string(*drawn) + " x" +
         std::to_string(times);
}

std::optional<std::vector<int>> ReferenceDraw(std::string_view text,
                                              const std::vector<std::pair<int, int>>& pools);
std::uint64_t ReferenceRank(const std::vector<int>& numbers,
                            const std::vector<std::pair<int, int>>& pools);

std::optional<std::uint64_t> ReferenceTicket(std::string_view text, std::uint64_t range);

// A ticket argument without the one CR that may end it, as a line's end.
std::string WithoutLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// The command line `given`, empty arguments included: they are dropped,
// but where one stands for a draw, as the value of --check or a draw of
// --encode after its mode or game.
std::optional<TReferenceCommand> ReferenceCommandLine(const std::vector<std::string>& given,
                                                      bool slash_help) {
  std::vector<char> kinds;
  std::optional<TReferenceGame> game;
  std::optional<std::string> source;
  std::optional<std::string> save;
  std::optional<std::string> seed_text;
  std::optional<std::string> winning;
  std::optional<std::string> at_least;
  std::optional<std::string> wheel_values[3];  // --wheel, --guarantee, --effort
  std::size_t next = 0;
  // Where the arguments after the last option start.
  std::size_t after = 0;
  // The value of an option that takes the next argument not empty.
  const auto value = [&]() -> std::optional<std::string> {
    while (++next < given.size()) {
      if (!given[next].empty()) return given[next];
    }
    return std::nullopt;
  };
  while (next < given.size()) {
    const std::string& a = given[next];
    if (a.empty()) {
      ++next;
      continue;
    }
    if (a == "--") {
      after = ++next;
      break;
    }
    // A group of one-letter options, getopt's way: '-', then letters; g
    // takes the rest of the argument as its game, or the next argument.
    const bool letter = a.size() >= 2 && a[0] == '-' &&
                        ((a[1] >= 'a' && a[1] <= 'z') || (a[1] >= 'A' && a[1] <= 'Z'));
    if (letter) {
      for (std::size_t i = 1; i < a.size(); ++i) {
        const char c = a[i];
        if (c == 'h' || c == 'd' || c == 'u' || c == 'q' || c == 'n') {
          kinds.push_back(c);
          continue;
        }
        if (c != 'g') return std::nullopt;  // an unknown letter
        kinds.push_back('g');
        std::string text = a.substr(i + 1);
        if (text.empty()) {
          const auto next_value = value();
          if (!next_value) return std::nullopt;  // no value
          text = *next_value;
        }
        game = ReferenceGame(text);
        if (!game) return std::nullopt;
        break;
      }
      after = ++next;
      continue;
    }
    char kind = 0;
    if (a == "--help" || (slash_help && a == "/?")) kind = 'h';
    if (a == "--version") kind = 'v';
    if (a == "--decode") kind = 'd';
    if (a == "--encode") kind = 'e';
    if (a.rfind("--check=", 0) == 0) {
      kind = 'c';
      winning = a.substr(8);
    }
    if (a == "--check") {
      kind = 'c';
      if (next + 1 == given.size()) return std::nullopt;
      winning = given[++next];  // even an empty one
    }
    if (a == "--distinct") kind = 'u';
    if (a == "--quiet") kind = 'q';
    if (a == "--lf") kind = 'l';
    if (a.rfind("--random-source=", 0) == 0) {
      kind = 's';
      source = a.substr(16);
      if (source->empty()) return std::nullopt;
    }
    if (a == "--random-source") {
      kind = 's';
      source = value();
      if (!source) return std::nullopt;
    }
    if (a.rfind("--save-seed=", 0) == 0) {
      kind = 'S';
      save = a.substr(12);
      if (save->empty()) return std::nullopt;
    }
    if (a == "--save-seed") {
      kind = 'S';
      save = value();
      if (!save) return std::nullopt;
    }
    if (a.rfind("--seed-text=", 0) == 0) {
      kind = 'T';
      seed_text = a.substr(12);
      if (seed_text->empty()) return std::nullopt;
    }
    if (a == "--seed-text") {
      kind = 'T';
      seed_text = value();
      if (!seed_text) return std::nullopt;
    }
    if (a == "--draws") kind = 'w';
    if (a == "--line-number") kind = 'n';
    if (a.rfind("--at-least=", 0) == 0) {
      kind = 'a';
      at_least = a.substr(11);
      if (at_least->empty()) return std::nullopt;
    }
    if (a == "--at-least") {
      kind = 'a';
      at_least = value();
      if (!at_least) return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) {
      const std::string name = i == 0 ? "--wheel" : i == 1 ? "--guarantee" : "--effort";
      if (a != name && a.rfind(name + "=", 0) != 0) continue;
      kind = i == 0 ? 'W' : i == 1 ? 'G' : 'E';
      wheel_values[i] = a == name ? value() : std::optional<std::string>(a.substr(name.size() + 1));
      if (!wheel_values[i] || wheel_values[i]->empty()) return std::nullopt;
    }
    if (a == "--game" || a.rfind("--game=", 0) == 0) {
      kind = 'g';
      std::string text = a.substr(a.size() > 6 ? 7 : a.size());
      if (a == "--game") {
        const auto next_value = value();
        if (!next_value) return std::nullopt;  // no value
        text = *next_value;
      }
      game = ReferenceGame(text);
      if (!game) return std::nullopt;
    }
    // '-' and no letter: after a game the first operand, as after the mode;
    // before it, an unknown option.
    if (kind == 0 && a[0] == '-' && (a[1] == '-' || !game)) return std::nullopt;
    if (kind == 0) break;
    kinds.push_back(kind);
    after = ++next;
  }
  const auto has = [&](char kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  // The operands without the empty ones, but for the draws of --encode.
  std::vector<std::string> rest;
  for (std::size_t i = after; i < given.size(); ++i) {
    if (!given[i].empty() || (has('e') && (game || !rest.empty()))) rest.push_back(given[i]);
  }
  if (has('h') || has('v')) {
    if (std::count_if(given.begin(), given.end(), [](const auto& a) { return !a.empty(); }) != 1 ||
        kinds.size() != 1) {
      return std::nullopt;
    }
    return TReferenceCommand{has('h') ? 'h' : 'v', 0, 0, {}, {}, {}, false};
  }
  const int text_forms = (has('d') ? 1 : 0) + (has('e') ? 1 : 0) + (has('c') ? 1 : 0);
  if (text_forms > 1) return std::nullopt;
  if ((has('n') || has('a')) && !has('c')) return std::nullopt;
  if (text_forms == 1 && (has('u') || has('w') || has('q') || has('l') || has('s') || has('S') ||
                          has('T') || has('W') || has('G') || has('E'))) {
    return std::nullopt;
  }
  if (has('e') || has('c')) {
    // The lottery's game, or the game given.
    std::vector<std::string> operands = rest;
    char lottery = 0;
    if (!game) {
      if (operands.empty()) return std::nullopt;
      const char letter = static_cast<char>(operands[0][0] & ~0x20);
      if (letter != 'L' && letter != 'M') return std::nullopt;
      game = ReferenceGame(letter == 'L' ? "6/49" : "5/42");
      game->text = std::string(1, letter);
      lottery = letter;
      operands.erase(operands.begin());
    }
    TReferenceCommand command{has('e') ? 'e' : 'c', lottery, 0, {}, {}, game->text, false};
    if (has('c')) {
      const auto drawn = ReferenceWinningDraw(*winning, game->pools);
      if (!drawn) return std::nullopt;
      const auto tiers = ReferenceTiers(game->pools, *drawn);
      if (!tiers) return std::nullopt;
      if (at_least && std::find(tiers->begin(), tiers->end(), *at_least) == tiers->end()) {
        return std::nullopt;
      }
      command.winning = drawn->numbers;
      command.extras = drawn->extras;
      command.files = operands;
      command.line_numbers = has('n');
      command.at_least = at_least;
      return command;
    }
    for (const std::string& text : operands) {
      if (text == "-") {
        command.tickets.push_back(0);
        continue;
      }
      const auto numbers = ReferenceDraw(WithoutLineEnd(text), game->pools);
      if (!numbers) return std::nullopt;
      command.tickets.push_back(ReferenceRank(*numbers, game->pools));
    }
    return command;
  }
  if (has('d') && game) {
    TReferenceCommand command{'d', 0, 0, {}, {}, game->text, false};
    for (const std::string& text : rest) {
      const auto ticket = text == "-" ? std::optional<std::uint64_t>(0)
                                      : ReferenceTicket(WithoutLineEnd(text), game->range);
      if (!ticket) return std::nullopt;
      command.tickets.push_back(*ticket);
    }
    return command;
  }
  if (has('W') || has('G') || has('E')) {
    if (has('s') && (has('S') || has('T'))) return std::nullopt;
    if (!has('W') || !has('G') || has('u')) return std::nullopt;
    TReferenceCommand command{'W', 0, 0, {}, {}, {}, has('w'), has('q'), has('l'), source};
    command.save = save;
    command.text = seed_text;
    int k = 0;
    int n = 0;
    if (game) {
      if (rest.size() != 1) return std::nullopt;
      command.game = game->text;
      k = game->pools.front().first;
      n = game->pools.front().second;
    } else {
      if (rest.size() != 2) return std::nullopt;
      const char letter = static_cast<char>(rest[0][0] & ~0x20);
      if (letter != 'L' && letter != 'M') return std::nullopt;
      command.lottery = letter;
      k = letter == 'L' ? 6 : 5;
      n = letter == 'L' ? 49 : 42;
    }
    command.file = rest.back();
    const auto wheel = ReferenceWheel(*wheel_values[0], *wheel_values[1], wheel_values[2], k, n);
    if (!wheel) return std::nullopt;
    command.wheel = *wheel;
    return command;
  }
  if (game) {
    // After a game the other forms take tickets, draws and files whatever
    // their first letter; here a mode in the count's place is no count.
    if (rest.size() != 2) return std::nullopt;
    const auto count = ReferenceCount(rest[0]);
    if (!count || *count <= 0) return std::nullopt;
    if (has('u') && static_cast<std::uint64_t>(*count) > game->range) return std::nullopt;
    if (has('s') && (has('S') || has('T'))) return std::nullopt;
    TReferenceCommand command{has('u') ? 'u' : 'r', 0,        *count,   rest[1],  {},
                              game->text,           has('w'), has('q'), has('l'), source};
    command.save = save;
    command.text = seed_text;
    return command;
  }
  if (has('d')) {
    if (rest.empty()) return std::nullopt;
    TReferenceCommand command{'d', 0, 0, {}, {}, {}, false};
    const char letter = static_cast<char>(rest[0][0] & ~0x20);
    if (letter != 'L' && letter != 'M') return std::nullopt;
    command.lottery = letter;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      const auto ticket = rest[i] == "-" ? std::optional<std::uint64_t>(0)
                                         : ReferenceTicket(WithoutLineEnd(rest[i]),
                                                           letter == 'L' ? 13983816 : 850668);
      if (!ticket) return std::nullopt;
      command.tickets.push_back(*ticket);
    }
    return command;
  }
  std::vector<std::string> argv{"ticketgen"};
  argv.insert(argv.end(), rest.begin(), rest.end());
  const auto request = ReferenceArguments(argv);
  if (!request) return std::nullopt;
  if (has('u') && request->count > request->range) return std::nullopt;
  if (has('s') && (has('S') || has('T'))) return std::nullopt;
  TReferenceCommand command{has('u') ? 'u' : 'r',
                            request->range == 13983816 ? 'L' : 'M',
                            request->count,
                            request->file,
                            {},
                            {},
                            has('w'),
                            has('q'),
                            has('l'),
                            source};
  command.save = save;
  command.text = seed_text;
  return command;
}

// A ticket number: blanks (space, tab) around decimal digits whose value,
// of any size, lies in 1..range.
std::optional<std::uint64_t> ReferenceTicket(std::string_view text, std::uint64_t range) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  const std::string_view digits = text.substr(first, last - first + 1);
  TNatural value;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value.AppendDigit(10, static_cast<unsigned>(c - '0'));
  }
  if (!value.AtMost(std::to_string(range)) || value.ToUint64() == 0) return std::nullopt;
  return value.ToUint64();
}

// A draw read plainly: the text split at each '+' into as many pieces as
// the game has pools; in each, runs of decimal digits (a number of any
// size) apart, everything else a blank, a tab or a comma; exactly K of
// them, each in 1..N, no two equal. Each pool's numbers ascending.
std::optional<std::vector<int>> ReferenceDraw(std::string_view text,
                                              const std::vector<std::pair<int, int>>& pools) {
  const std::vector<std::string> pieces = PlusPieces(text);
  if (pieces.size() != pools.size()) return std::nullopt;
  std::vector<int> numbers;
  for (std::size_t p = 0; p < pools.size(); ++p) {
    std::vector<TNatural> values;
    bool in_number = false;
    for (const char c : pieces[p]) {
      if (c >= '0' && c <= '9') {
        if (!in_number) values.emplace_back();
        in_number = true;
        values.back().AppendDigit(10, static_cast<unsigned>(c - '0'));
      } else if (c == ' ' || c == '\t' || c == ',') {
        in_number = false;
      } else {
        return std::nullopt;
      }
    }
    if (values.size() != static_cast<std::size_t>(pools[p].first)) return std::nullopt;
    std::vector<int> pool;
    for (const TNatural& value : values) {
      if (value.Digits().empty() || !value.AtMost(std::to_string(pools[p].second))) {
        return std::nullopt;
      }
      const int number = static_cast<int>(value.ToUint64());
      if (std::find(pool.begin(), pool.end(), number) != pool.end()) return std::nullopt;
      pool.push_back(number);
    }
    std::sort(pool.begin(), pool.end());
    numbers.insert(numbers.end(), pool.begin(), pool.end());
  }
  return numbers;
}

std::optional<TReferenceWinning> ReferenceWinningDraw(
    std::string_view text, const std::vector<std::pair<int, int>>& pools) {
  const std::vector<std::string> pieces = PlusPieces(text);
  if (pieces.size() != pools.size()) return std::nullopt;
  TReferenceWinning winning;
  for (std::size_t p = 0; p < pools.size(); ++p) {
    const std::string& piece = pieces[p];
    const auto slash = piece.find('/');
    const std::string main = piece.substr(0, slash);
    const auto numbers = ReferenceDraw(main, {pools[p]});
    if (!numbers) return std::nullopt;
    winning.numbers.insert(winning.numbers.end(), numbers->begin(), numbers->end());
    std::vector<int> extras;
    if (slash != std::string::npos) {
      const std::string rest = piece.substr(slash + 1);
      if (rest.find('/') != std::string::npos) return std::nullopt;
      // The extras as a draw of their own count out of the same N.
      std::size_t count = 0;
      bool in_number = false;
      for (const char c : rest) {
        const bool digit = c >= '0' && c <= '9';
        if (digit && !in_number) ++count;
        in_number = digit;
      }
      const auto [k, n] = pools[p];
      if (count == 0 || count > static_cast<std::size_t>(n - k)) return std::nullopt;
      const auto read = ReferenceDraw(rest, {{static_cast<int>(count), n}});
      if (!read) return std::nullopt;
      for (const int extra : *read) {
        if (std::find(numbers->begin(), numbers->end(), extra) != numbers->end()) {
          return std::nullopt;
        }
      }
      extras = *read;
    }
    winning.extras.push_back(extras);
  }
  return winning;
}

// The ticket of a draw: within a pool, 1 + the draws before it in
// lexicographic order, counted place by place (every smaller number at a
// place, with the places before it as they are, starts C(N - c, left)
// draws); across pools in mixed radix, the first pool's place the highest.
std::uint64_t ReferenceRank(const std::vector<int>& numbers,
                            const std::vector<std::pair<int, int>>& pools) {
  std::uint64_t ticket = 0;
  std::size_t at = 0;
  for (const auto& [k, n] : pools) {
    std::int64_t before = 0;
    int previous = 0;
    for (int i = 0; i < k; ++i, ++at) {
      for (int c = previous + 1; c < numbers[at]; ++c) {
        before += testing::PlainBinomial(n - c, k - 1 - i);
      }
      previous = numbers[at];
    }
    ticket = ticket * static_cast<std::uint64_t>(testing::PlainBinomial(n, k)) +
             static_cast<std::uint64_t>(before);
  }
  return ticket + 1;
}

// The t-th draw in lexicographic order, found number by number: at each
// place, each candidate c in turn skips the C(n - c, left) draws that begin
// with it, until the ticket lies among them.
std::string ReferencePoolLine(std::int64_t before, int k, int n) {
  std::string line;
  int c = 0;
  for (int left = k - 1; left >= 0; --left) {
    ++c;
    while (testing::PlainBinomial(n - c, left) <= before) {
      before -= testing::PlainBinomial(n - c, left);
      ++c;
    }
    line.append(line.empty() ? "" : " ").append(std::to_string(c));
  }
  return line;
}

// A game's draw: the ticket less one in mixed radix, the last pool's
// C(N, K) the lowest place, each place a pool's draw as above.
std::string ReferenceDrawLine(std::uint64_t ticket, const std::vector<std::pair<int, int>>& pools) {
  std::uint64_t rest = ticket - 1;
  std::string line;
  for (std::size_t p = pools.size(); p-- > 0;) {
    const auto draws =
        static_cast<std::uint64_t>(testing::PlainBinomial(pools[p].second, pools[p].first));
    const std::string pool =
        ReferencePoolLine(static_cast<std::int64_t>(rest % draws), pools[p].first, pools[p].second);
    line = p + 1 == pools.size() ? pool : pool + " + " + line;
    rest /= draws;
  }
  return line + "\n";
}

// The lines of an input: split at each LF, a last line without one kept,
// a UTF-8 byte-order mark at the very start skipped; and whether the last
// line had no LF (and held anything).
std::vector<std::string> ReferenceLines(const std::string& input, bool* last_without_lf) {
  std::vector<std::string> lines;
  std::size_t start = input.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t at = start; at < input.size(); ++at) {
    if (input[at] == '\n') {
      lines.push_back(input.substr(start, at - start));
      start = at + 1;
    }
  }
  *last_without_lf = start < input.size();
  if (*last_without_lf) lines.push_back(input.substr(start));
  return lines;
}

// A line, without its line end, is skipped when it is blanks (spaces,
// tabs) only, or its first other character is '#'.
bool ReferenceSkipped(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// How a form that reads lines ends on an input, by the reference: its
// output, the first line refused and that line as a diagnostic shows it
// (its first 64 bytes without the line end, a CR that ends the input
// kept, and "..." when more followed), or the last line when it had no LF.
struct TReferenceRead {
  std::string out;
  std::uint64_t bad_line = 0;
  std::string shown;
  std::uint64_t unended = 0;
};

// Reads `input` as every form that reads lines does, `line_out` giving the
// output of a line (without its CR) or nothing when it is refused.
template <typename LineOut>
TReferenceRead ReferenceRead(const std::string& input, LineOut line_out) {
  TReferenceRead read;
  bool last_without_lf = false;
  const std::vector<std::string> lines = ReferenceLines(input, &last_without_lf);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const bool last = i + 1 == lines.size();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ReferenceSkipped(line)) {
      const auto out = line_out(line, i + 1);
      if (!out) {
        const std::string held = last && last_without_lf ? lines[i] : line;
        read.bad_line = i + 1;
        read.shown = Quoted(held.substr(0, kShownBytes)) + (held.size() > kShownBytes ? "..." : "");
        return read;
      }
      read.out += *out;
    }
    if (last && last_without_lf) read.unended = i + 1;
  }
  return read;
}

// The decode form's output: a ticket number a line, its draw.
TReferenceRead ReferenceDecode(const std::string& input, const TReferenceGame& game) {
  return ReferenceRead(input,
                       [&](const std::string& line, std::uint64_t) -> std::optional<std::string> {
                         const auto ticket = ReferenceTicket(line, game.range);
                         if (!ticket) return std::nullopt;
                         return ReferenceDrawLine(*ticket, game.pools);
                       });
}

// The encode form's output: a draw a line, its ticket.
TReferenceRead ReferenceEncode(const std::string& input, const TReferenceGame& game) {
  return ReferenceRead(input,
                       [&](const std::string& line, std::uint64_t) -> std::optional<std::string> {
                         const auto numbers = ReferenceDraw(line, game.pools);
                         if (!numbers) return std::nullopt;
                         return std::to_string(ReferenceRank(*numbers, game.pools)) + "\n";
                       });
}

// The check form's lines, with line numbers: a ticket number or a draw a
// line, its draw, ": " and its tier from a plain count of the numbers it
// shares with each pool's main numbers and extras.
TReferenceRead ReferenceCheck(const std::string& input, const TReferenceGame& game,
                              const TReferenceWinning& winning) {
  return ReferenceRead(
      input, [&](const std::string& line, std::uint64_t number) -> std::optional<std::string> {
        const auto first = line.find_first_not_of(" \t");
        const auto last = line.find_last_not_of(" \t");
        const bool is_number =
            line.substr(first, last - first + 1).find_first_not_of("0123456789") ==
            std::string::npos;
        std::string drawn;
        if (is_number) {
          const auto ticket = ReferenceTicket(line, game.range);
          if (!ticket) return std::nullopt;
          drawn = ReferenceDrawLine(*ticket, game.pools);
          drawn.pop_back();
        } else {
          const auto numbers = ReferenceDraw(line, game.pools);
          if (!numbers) return std::nullopt;
          drawn = ReferenceDrawLine(ReferenceRank(*numbers, game.pools), game.pools);
          drawn.pop_back();
        }
        std::istringstream pools(drawn);
        std::string tier;
        std::size_t at = 0;
        for (std::size_t p = 0; p < game.pools.size(); ++p) {
          int main = 0;
          int extra = 0;
          std::string word;
          for (int i = 0; i < game.pools[p].first && pools >> word; ++i) {
            const int value = std::stoi(word);
            const auto begin = winning.numbers.begin() + static_cast<std::ptrdiff_t>(at);
            main += std::count(begin, begin + game.pools[p].first, value) > 0 ? 1 : 0;
            extra +=
                std::count(winning.extras[p].begin(), winning.extras[p].end(), value) > 0 ? 1 : 0;
          }
          pools >> word;  // the '+'
          at += static_cast<std::size_t>(game.pools[p].first);
          tier += (p > 0 ? "+" : "") + std::to_string(main) +
                  (winning.extras[p].empty() ? std::string() : "/" + std::to_string(extra));
        }
        return std::to_string(number) + ":" + drawn + ": " + tier + "\n";
      });
}

// Hands out a text in reads of a fixed size.
class TPieces final : public TByteSource {
 public:
  TPieces(const std::string& text, std::size_t piece) : text_(text), piece_(piece) {}
  TRead Read(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, piece_, text_.size() - at_});
    text_.copy(data, n, at_);
    at_ += n;
    return {n, {}};
  }

 private:
  const std::string& text_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

template <typename Value>
std::string Show(const std::optional<Value>& value) {
  return value ? std::to_string(*value) : std::string("refused");
}

}  // namespace

std::string CompareWithReference(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ostringstream differences;

  const auto expected = ReferenceCount(input);
  const auto actual = ParseCount(input);
  if (expected != actual) {
    differences << "count: reference " << Show(expected) << ", parser " << Show(actual) << "\n";
  }

  std::vector<std::string> argv{"ticketgen"};
  std::size_t start = 0;
  for (std::size_t at = 0; at <= input.size(); ++at) {
    if (at == input.size() || input[at] == '\0') {
      argv.push_back(input.substr(start, at - start));
      start = at + 1;
    }
  }
  std::vector<const char*> pointers;
  for (const auto& a : argv) pointers.push_back(a.c_str());
  const auto kept = NonEmptyArguments(static_cast<int>(pointers.size()), pointers.data());
  const auto all = AllArguments(static_cast<int>(pointers.size()), pointers.data());
  const auto check = CheckArguments(kept);
  const auto reference = ReferenceArguments(argv);
  if (check.Request.has_value() != reference.has_value()) {
    differences << "arguments: reference " << (reference ? "accepts" : "refuses") << ", check "
                << (check.Request ? "accepts" : "refuses: " + check.Refusal) << "\n";
  } else if (reference && (check.Request->Range != reference->range ||
                           check.Request->Count != reference->count ||
                           check.Request->FileName != reference->file)) {
    differences << "arguments: reference " << reference->range << "/" << reference->count << "/"
                << reference->file << ", check " << check.Request->Range << "/"
                << check.Request->Count << "/" << check.Request->FileName << "\n";
  }
  if (check.Request.has_value() != check.Refusal.empty()) {
    differences << "arguments: a request must come without a refusal and vice versa\n";
  }

  for (const bool slash_help : {false, true}) {
    const auto command = CheckCommandLine(all, slash_help);
    const auto expected_command = ReferenceCommandLine(all, slash_help);
    std::optional<TReferenceCommand> actual_command;
    if (command.Command) {
      const TCommand& c = *command.Command;
      static constexpr char kForms[] = {'r', 'd', 'h', 'v', 'e', 'c', 'W'};
      TReferenceCommand shown{kForms[static_cast<int>(c.Form)], 0, 0, {}, {}, {}, false};
      if (c.Form == EForm::Draw && c.Distinct) shown.form = 'u';
      shown.draws = c.Draws;
      if (c.Lottery != nullptr) shown.lottery = c.Lottery->Letter;
      if (c.Game && (c.Lottery == nullptr || c.Form == EForm::Encode || c.Form == EForm::Check)) {
        shown.game = c.Game->Name();
      }
      shown.winning = c.Winning.Numbers;
      shown.extras = c.Winning.Extras;
      if (c.Form != EForm::Check) shown.extras.clear();
      shown.line_numbers = c.LineNumbers;
      shown.at_least = c.AtLeast;
      shown.files = c.Files;
      if (c.Form == EForm::Draw) {
        shown.count = c.Run.Count;
        shown.file = c.Run.FileName;
        shown.quiet = c.Quiet;
        shown.lf = c.LfLines;
        shown.source = c.RandomSource;
        shown.save = c.SaveSeed;
        shown.text = c.SeedText;
      }
      if (c.Form == EForm::Wheel) {
        shown.file = c.Run.FileName;
        shown.quiet = c.Quiet;
        shown.lf = c.LfLines;
        shown.source = c.RandomSource;
        shown.save = c.SaveSeed;
        shown.wheel = std::to_string(c.Wheel->Numbers.Count);
        for (const int number : c.Wheel->Numbers.Numbers) {
          shown.wheel += " " + std::to_string(number);
        }
        shown.wheel += " " + std::to_string(c.Wheel->Guarantee.Matched) + "if" +
                       std::to_string(c.Wheel->Guarantee.Drawn) + " x" +
                       std::to_string(c.Wheel->Effort);
      }
      shown.tickets = c.Tickets;
      actual_command = shown;
    }
    const auto describe = [](const std::optional<TReferenceCommand>& c) {
      if (!c) return std::string("refused");
      std::string text = std::string(1, c->form) + " " +
                         std::string(1, c->lottery ? c->lottery : '-') + " " +
                         std::to_string(c->count) + " " + c->file + " game " + c->game +
                         (c->draws ? " draws" : "");
      for (const auto ticket : c->tickets) text.append(" ").append(std::to_string(ticket));
      if (c->quiet) text += " quiet";
      if (c->lf) text += " lf";
      if (c->source) text += " seed=" + *c->source;
      if (c->save) text += " save=" + *c->save;
      if (c->text) text += " text=" + *c->text;
      for (const int number : c->winning) text.append(" w").append(std::to_string(number));
      for (const auto& extras : c->extras) {
        text += " /";
        for (const int extra : extras) text.append(" x").append(std::to_string(extra));
      }
      if (c->line_numbers) text += " -n";
      if (c->at_least) text += " at-least " + *c->at_least;
      for (const std::string& file : c->files) text.append(" file ").append(file);
      if (!c->wheel.empty()) text += " wheel " + c->wheel;
      return text;
    };
    if (describe(expected_command) != describe(actual_command)) {
      differences << "command line (slash help " << slash_help << "): reference "
                  << describe(expected_command) << ", check " << describe(actual_command) << "\n";
    }
    if (command.Command.has_value() != command.Refusal.empty()) {
      differences << "command line: a command must come without a refusal and vice versa\n";
    }
  }

  // The input as a game, and the tickets of ranges up to 2^64 - 1.
  const auto expected_game = ReferenceGame(input);
  const auto game = ParseGame(input);
  const auto* parsed = std::get_if<TGame>(&game);
  if (expected_game.has_value() != (parsed != nullptr) ||
      (parsed != nullptr && parsed->Range() != expected_game->range)) {
    differences << "game: reference "
                << (expected_game ? std::to_string(expected_game->range) : "refused") << ", parser "
                << (parsed != nullptr ? std::to_string(parsed->Range()) : "refused") << "\n";
  }
  for (const std::uint64_t range :
       {std::uint64_t{kRangeL}, std::uint64_t{kRangeM}, std::uint64_t{30},
        std::uint64_t{10605948426636522960u}, std::uint64_t{18446744073709551615u}}) {
    const auto expected_ticket = ReferenceTicket(input, range).value_or(0);
    const auto ticket = ParseTicket(input, range);
    if (expected_ticket != ticket) {
      differences << "ticket of range " << range << ": reference " << expected_ticket << ", parser "
                  << ticket << "\n";
    }
  }

  // The whole input as the decode form's standard input, read in pieces of
  // several sizes through buffers of several sizes.
  // The built-in lotteries' games and two of other shapes.
  const TGame games[] = {GameOfLottery(kLotteryL), GameOfLottery(kLotteryM),
                         std::get<TGame>(ParseGame("3/10+1/4")),
                         std::get<TGame>(ParseGame("2/5+1/3+1/2"))};
  for (const TGame& drawn_game : games) {
    const auto reference_game = ReferenceGame(drawn_game.Name() == "L"   ? "6/49"
                                              : drawn_game.Name() == "M" ? "5/42"
                                                                         : drawn_game.Name());
    const auto expected_draw = ReferenceDraw(input, reference_game->pools);
    const auto draw = ParseDraw(drawn_game, input);
    const auto* numbers = std::get_if<std::vector<int>>(&draw);
    if (expected_draw.has_value() != (numbers != nullptr) ||
        (numbers != nullptr && *numbers != *expected_draw)) {
      differences << "draw of " << drawn_game.Name() << ": reference "
                  << (expected_draw ? "accepts" : "refuses") << ", parser "
                  << (numbers != nullptr ? "accepts" : "refuses") << "\n";
    }
  }
  // The winning draws of these games, with extras where allowed.
  for (const TGame& drawn_game : games) {
    const auto reference_game = ReferenceGame(drawn_game.Name() == "L"   ? "6/49"
                                              : drawn_game.Name() == "M" ? "5/42"
                                                                         : drawn_game.Name());
    const auto expected_winning = ReferenceWinningDraw(input, reference_game->pools);
    const auto winning = ParseWinningDraw(drawn_game, input);
    const auto* drawn = std::get_if<TWinningDraw>(&winning);
    if (expected_winning.has_value() != (drawn != nullptr) ||
        (drawn != nullptr && (drawn->Numbers != expected_winning->numbers ||
                              drawn->Extras != expected_winning->extras))) {
      differences << "winning draw of " << drawn_game.Name() << ": reference "
                  << (expected_winning ? "accepts" : "refuses") << ", parser "
                  << (drawn != nullptr ? "accepts" : "refuses") << "\n";
    }
  }
  // The whole input as each form's lines, read in pieces of several sizes
  // through buffers of several sizes.
  const auto compare = [&](const std::string& form, const TGame& read_game, std::size_t piece,
                           std::size_t buffer, const TReadOutcome& outcome, const std::string& out,
                           const TReferenceRead& expected_read) {
    const bool bad = outcome.Kind == TReadOutcome::EKind::BadLine;
    const bool shown =
        outcome.Refusal.starts_with("invalid ticket " + expected_read.shown + " for ") ||
        outcome.Refusal.starts_with("invalid draw " + expected_read.shown + " for ");
    if (out != expected_read.out || bad != (expected_read.bad_line > 0) ||
        (bad && (outcome.Line != expected_read.bad_line || !shown)) ||
        (!bad &&
         (outcome.Kind != TReadOutcome::EKind::Done || outcome.Line != expected_read.unended))) {
      differences << form << " " << read_game.Name() << " (reads of " << piece << ", buffer "
                  << buffer << "): reference bad line " << expected_read.bad_line << " "
                  << expected_read.shown << ", last line unended " << expected_read.unended
                  << " after " << expected_read.out.size() << " bytes; the form's line "
                  << outcome.Line << " " << outcome.Refusal << " after " << out.size()
                  << " bytes\n";
    }
  };
  const char* const winning_draws[] = {"1 2 3 4 5 6 / 7", "1 2 3 4 5 / 6 7", "2 7 9 / 1 + 3",
                                       "1 2 + 1 / 2 + 1"};
  for (std::size_t g = 0; g < std::size(games); ++g) {
    const TGame& read_game = games[g];
    const auto reference_game = ReferenceGame(read_game.Name() == "L"   ? "6/49"
                                              : read_game.Name() == "M" ? "5/42"
                                                                        : read_game.Name());
    const TReferenceRead expected_decode = ReferenceDecode(input, *reference_game);
    const TReferenceRead expected_encode = ReferenceEncode(input, *reference_game);
    const TWinningDraw winning =
        std::get<TWinningDraw>(ParseWinningDraw(read_game, winning_draws[g]));
    const TReferenceRead expected_check = ReferenceCheck(
        input, *reference_game, *ReferenceWinningDraw(winning_draws[g], reference_game->pools));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
      for (const std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        TPieces draws(input, piece);
        testing::TRecordingSink encoded;
        TTextOutput encode_out(encoded, false, 32);
        const TReadOutcome encoding = EncodeStream(read_game, draws, "\n", encode_out, buffer);
        compare("encode", read_game, piece, buffer, encoding, encoded.All(), expected_encode);
        TPieces in(input, piece);
        testing::TRecordingSink sink;
        TTextOutput out(sink, false, 32);
        const TReadOutcome decoding = DecodeStream(read_game, in, "\n", out, buffer);
        compare("decode", read_game, piece, buffer, decoding, sink.All(), expected_decode);
        // The check form reads through the same reader: a few sizes are
        // enough for its own lines.
        if (piece != buffer && piece * buffer != 35) continue;
        TPieces tickets(input, piece);
        testing::TRecordingSink checked;
        TTextOutput check_out(checked, false, 32);
        TChecker checker(read_game, winning, "\n", check_out, {true, std::nullopt});
        const TReadOutcome checking = checker.Read(tickets, {}, buffer);
        compare("check", read_game, piece, buffer, checking, checked.All(), expected_check);
      }
    }
  }
  return differences.str();
}

}  // namespace ticketgen::reference
