#include "game/game.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "driver/quote.h"

namespace ticketgen {
namespace {

constexpr std::uint64_t kMaxRange = std::numeric_limits<std::uint64_t>::max();

// Each number 0..999 as its digits and a blank, in four bytes, and the
// length of that text.
struct TPoolNumberTexts {
  std::array<std::array<char, 4>, kMaxPoolSize + 1> Text{};
  std::array<std::uint8_t, kMaxPoolSize + 1> Length{};
  constexpr TPoolNumberTexts() {
    for (std::size_t i = 0; i < Text.size(); ++i) {
      std::size_t length = 0;
      for (std::size_t place = i >= 100 ? 100 : i >= 10 ? 10 : 1; place > 0; place /= 10) {
        Text[i][length++] = static_cast<char>('0' + i / place % 10);
      }
      Text[i][length++] = ' ';
      Length[i] = static_cast<std::uint8_t>(length);
    }
  }
};
constexpr TPoolNumberTexts kPoolNumberTexts;

// The value of 1 or more decimal digits, held at kMaxPoolSize + 1 once it
// is past kMaxPoolSize; nothing for anything else.
std::optional<int> PoolNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(value * 10 + (c - '0'), kMaxPoolSize + 1);
  }
  return value;
}

}  // namespace

std::uint64_t CountOfDraws(int k, int n, bool* too_many) {
  // C(n, k) = C(n, n - k), built up as C(n - k + i, i) for i = 1..min: each
  // step's product is divisible by i, and the quotient is exact.
  const auto top = static_cast<std::uint64_t>(n);
  const auto steps = static_cast<std::uint64_t>(std::min(k, n - k));
  std::uint64_t value = 1;
  *too_many = false;
  for (std::uint64_t i = 1; i <= steps; ++i) {
    const std::uint64_t factor = top - steps + i;
    // value * factor / i, without overflow where the result fits: value is
    // C(n - steps + i - 1, i - 1), and value / g * (factor / (i / g)) with
    // g = gcd(value, i) is exact.
    const std::uint64_t g = std::gcd(value, i);
    const std::uint64_t reduced = value / g;
    const std::uint64_t factor_part = factor / (i / g);
    if (reduced > kMaxRange / factor_part) {
      *too_many = true;
      return 0;
    }
    value = reduced * factor_part;
  }
  return value;
}

TGame::TGame(std::string name, std::vector<TPool> pools)
    : name_(std::move(name)), pools_(std::move(pools)) {
  for (const TPool& pool : pools_) {
    const auto k = static_cast<std::size_t>(pool.Drawn);
    const std::size_t width = static_cast<std::size_t>(pool.Size) - k + 1;
    TPoolTable table;
    table.Pool = pool;
    table.Stride = width + 1;
    while (((width - 1) >> table.Scale) > 255) ++table.Scale;
    // C(j - 1 + e, j) for e = 0..N - K + 1: 0 at e = 0, then by Pascal's
    // rule C(j - 1 + e, j) = C(j - 2 + e, j - 1) + C(j - 2 + e, j), level j
    // from level j - 1, 1..K. Every count is at most C(N, K), so none
    // overflows. Stored with level K first.
    std::vector<std::uint64_t> below(table.Stride);  // level j - 1
    std::iota(below.begin(), below.end(), 0);        // C(e, 1) = e
    table.Counts.resize(k * table.Stride);
    for (std::size_t j = 1; j <= k; ++j) {
      std::vector<std::uint64_t> level(table.Stride);
      for (std::size_t e = 1; e < table.Stride; ++e) {
        level[e] = j == 1 ? e : below[e] + level[e - 1];
      }
      std::copy(level.begin(), level.end(),
                table.Counts.begin() + static_cast<std::ptrdiff_t>((k - j) * table.Stride));
      below = std::move(level);
    }
    table.Draws = table.Counts[table.Stride - 1];
    // Up to 4096 buckets a level, fewer for a pool of many numbers, so
    // that a pool's guesses stay below 64 KiB.
    const std::uint64_t most_buckets = std::clamp<std::uint64_t>(65536 / k, 64, 4096);
    std::vector<std::size_t> guesses_at;
    for (std::size_t j = k; j >= 2; --j) {
      TLevel level;
      guesses_at.push_back(table.Guesses.size());
      const std::uint64_t* const counts = table.Counts.data() + (k - j) * table.Stride;
      level.Counts = counts;
      level.First = pool.Size - static_cast<int>(j - 1);
      // Every r at this level lies below C(N - K + j, j), the last count.
      const std::uint64_t bound = counts[table.Stride - 1];
      while (((bound - 1) >> level.Shift) >= most_buckets) ++level.Shift;
      std::size_t e = 0;
      for (std::uint64_t bucket = 0; bucket <= (bound - 1) >> level.Shift; ++bucket) {
        while (counts[e + 1] <= bucket << level.Shift) ++e;
        table.Guesses.push_back(static_cast<std::uint8_t>(e >> table.Scale));
      }
      table.Levels.push_back(level);
    }
    for (std::size_t i = 0; i < table.Levels.size(); ++i) {
      table.Levels[i].Guesses = table.Guesses.data() + guesses_at[i];
    }
    range_ *= table.Draws;
    // K numbers of at most three digits and a blank, " + " between pools.
    max_line_ += 4 * k + 3;
    tables_.push_back(std::move(table));
  }
  max_line_ += 8;
  std::uint64_t weight = 1;
  for (std::size_t p = tables_.size(); p-- > 0;) {
    tables_[p].Weight = weight;
    weight *= tables_[p].Draws;
  }
  const auto bits = static_cast<unsigned>(std::bit_width(range_));
  words_ = {range_, bits <= 32 ? 32 - bits : 64 - bits, bits > 32};
}

void TGame::UnrankPool(const TPoolTable& table, std::uint64_t rank, int* numbers) {
  std::uint64_t r = table.Draws - 1 - rank;
  const unsigned scale = table.Scale;
  for (const TLevel& level : table.Levels) {
    // Most guesses are right, and then the loop that corrects one is a
    // branch that is not taken.
    std::size_t e = std::size_t{level.Guesses[r >> level.Shift]} << scale;
    while (level.Counts[e + 1] <= r) ++e;
    r -= level.Counts[e];
    *numbers++ = level.First - static_cast<int>(e);
  }
  // C(m, 1) = m: the last m is what is left.
  *numbers = table.Pool.Size - static_cast<int>(r);
}

template <typename Pool>
void TGame::UnrankTicket(std::uint64_t ticket, Pool&& pool) const {
  const std::uint64_t rank = ticket - 1;
  // A game of one pool, as L and M, needs no division.
  if (tables_.size() == 1) {
    pool(tables_[0], rank);
    return;
  }
  for (const TPoolTable& table : tables_) pool(table, rank / table.Weight % table.Draws);
}

void TGame::Unrank(std::uint64_t ticket, int* numbers) const {
  std::size_t at = 0;
  UnrankTicket(ticket, [&](const TPoolTable& table, std::uint64_t rank) {
    UnrankPool(table, rank, numbers + at);
    at += static_cast<std::size_t>(table.Pool.Drawn);
  });
}

std::uint64_t TGame::Rank(const int* numbers) const {
  std::uint64_t ticket = 0;
  for (const TPoolTable& table : tables_) {
    // r = C(m1, K) + ... + C(mK, 1), mi = N - ci; the rank is the rest.
    const auto k = static_cast<std::size_t>(table.Pool.Drawn);
    std::uint64_t r = 0;
    for (std::size_t i = 0; i < k; ++i) {
      const auto m = static_cast<std::size_t>(table.Pool.Size - *numbers++);
      // At level j = K - i, e = m - (j - 1).
      r += table.Counts[i * table.Stride + m + i + 1 - k];
    }
    ticket = ticket * table.Draws + (table.Draws - 1 - r);
  }
  return ticket + 1;
}

char* TGame::WriteDraw(std::uint64_t ticket, std::string_view line_end, char* out) const {
  // Each pool's numbers first, then their text: the numbers' texts are
  // copied from one table, the same for every ticket.
  std::array<int, kMaxPoolSize> numbers;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  UnrankTicket(ticket, [&](const TPoolTable& table, std::uint64_t rank) {
    if (&table != tables_.data()) {
      *out++ = '+';
      *out++ = ' ';
    }
    UnrankPool(table, rank, numbers.data());
    for (const int c : std::span(numbers).first(static_cast<std::size_t>(table.Pool.Drawn))) {
      std::memcpy(out, kPoolNumberTexts.Text[static_cast<std::size_t>(c)].data(), 4);
      out += kPoolNumberTexts.Length[static_cast<std::size_t>(c)];
    }
  });
  // The blank after the last number becomes the line end.
  out[-1] = line_end[0];
  if (line_end.size() > 1) *out++ = line_end[1];
  return out;
}

std::variant<TGame, std::string> ParseGame(std::string_view text) {
  const std::string invalid = "invalid game " + Quoted(text) + ": ";
  std::vector<TPool> pools;
  std::uint64_t range = 1;
  std::string_view rest = text;
  for (;;) {
    const std::size_t plus = rest.find('+');
    const std::string_view piece = rest.substr(0, plus);
    const std::size_t slash = piece.find('/');
    const auto drawn = PoolNumber(piece.substr(0, slash));
    const auto size =
        slash == std::string_view::npos ? std::nullopt : PoolNumber(piece.substr(slash + 1));
    if (!drawn || !size) {
      return invalid + "a game is one or more pools K/N joined by '+', such as 6/49 or 5/50+2/12";
    }
    if (*drawn < 1 || *drawn > *size || *size > kMaxPoolSize) {
      return invalid + "a pool K/N needs 1 <= K <= N <= 999";
    }
    bool too_many = false;
    const std::uint64_t draws = CountOfDraws(*drawn, *size, &too_many);
    if (too_many || range > kMaxRange / draws) {
      return invalid + "a game has at most 18446744073709551615 (2^64 - 1) tickets";
    }
    range *= draws;
    pools.push_back({*drawn, *size});
    if (plus == std::string_view::npos) break;
    rest.remove_prefix(plus + 1);
  }
  return TGame(std::string(text), std::move(pools));
}

TGame GameOfLottery(const TLottery& lottery) {
  TGame game(std::string(1, lottery.Letter), {{lottery.Drawn, lottery.Pool}});
  game.words_ = {static_cast<std::uint64_t>(lottery.Range), 8, false};
  return game;
}

}  // namespace ticketgen
