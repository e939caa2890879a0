// Games: the count of their tickets, the numbering of their draws (ticket
// to draw and back), the text of a draw, and the reading of a game's name.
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

#include "game/pool_table.h"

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

struct TGame::TPoolTable : pool_table::TRuntimeTables {
  using pool_table::TRuntimeTables::TTables;
  std::uint64_t Weight = 1;  // the product of the later pools' Draws
};

namespace {

constexpr pool_table::TFixedTables<6, 49> kSixOf49({6, 49});
constexpr pool_table::TFixedTables<5, 42> kFiveOf42({5, 42});

}  // namespace

TGame::TGame(TGame&&) noexcept = default;
TGame& TGame::operator=(TGame&&) noexcept = default;
TGame::~TGame() = default;

TGame::TGame(std::string name, std::vector<TPool> pools)
    : name_(std::move(name)), pools_(std::move(pools)) {
  for (const TPool& pool : pools_) {
    tables_.emplace_back(pool);
    range_ *= tables_.back().Draws;
    // K numbers of at most three digits and a blank, " + " between pools.
    max_line_ += 4 * static_cast<std::size_t>(pool.Drawn) + 3;
  }
  max_line_ += 8;
  std::uint64_t weight = 1;
  for (std::size_t p = tables_.size(); p-- > 0;) {
    tables_[p].Weight = weight;
    weight *= tables_[p].Draws;
  }
  if (pools_.size() == 1) {
    const TPool pool = pools_[0];
    if (pool.Drawn == 6 && pool.Size == 49) shape_ = EShape::SixOf49;
    if (pool.Drawn == 5 && pool.Size == 42) shape_ = EShape::FiveOf42;
  }
  const auto bits = static_cast<unsigned>(std::bit_width(range_));
  words_ = {range_, bits <= 32 ? 32 - bits : 64 - bits, bits > 32};
}

template <typename Pool>
void TGame::UnrankTicket(std::uint64_t ticket, Pool&& pool) const {
  const std::uint64_t rank = ticket - 1;
  // A game of one pool, as L and M, needs no division; the built-in shapes
  // have their tables made at compile time.
  switch (shape_) {
    case EShape::SixOf49:
      pool(kSixOf49, rank);
      return;
    case EShape::FiveOf42:
      pool(kFiveOf42, rank);
      return;
    case EShape::Any:
      break;
  }
  if (tables_.size() == 1) {
    pool(tables_[0], rank);
    return;
  }
  for (const TPoolTable& table : tables_) pool(table, rank / table.Weight % table.Draws);
}

void TGame::Unrank(std::uint64_t ticket, int* numbers) const {
  std::size_t at = 0;
  UnrankTicket(ticket, [&](const auto& table, std::uint64_t rank) {
    pool_table::Unrank(table, rank, numbers + at);
    at += static_cast<std::size_t>(table.Pool.Drawn);
  });
}

std::uint64_t TGame::Rank(const int* numbers) const {
  std::uint64_t ticket = 0;
  for (const TPoolTable& table : tables_) {
    // r = C(m1, K) + ... + C(mK, 1), mi = N - ci; the rank is the rest.
    const auto k = static_cast<std::size_t>(table.Pool.Drawn);
    const std::size_t stride = pool_table::Stride(table.Pool);
    std::uint64_t r = 0;
    for (std::size_t i = 0; i < k; ++i) {
      const auto m = static_cast<std::size_t>(table.Pool.Size - *numbers++);
      // At level j = K - i, e = m - (j - 1).
      r += table.Counts[i * stride + m + i + 1 - k];
    }
    ticket = ticket * table.Draws + (table.Draws - 1 - r);
  }
  return ticket + 1;
}

template <typename Table>
char* TGame::WritePool(const Table& table, std::uint64_t rank, char* out) {
  // The numbers first, then their text, copied from one table. A pool of a
  // fixed shape needs room for its own numbers only.
  constexpr std::size_t kLevels = pool_table::kFixedLevels<Table>;
  std::array<int, kLevels != 0 ? kLevels + 1 : kMaxPoolSize>
      numbers;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  pool_table::Unrank(table, rank, numbers.data());
  return WriteNumberTexts(std::span(numbers).first(static_cast<std::size_t>(table.Pool.Drawn)),
                          out);
}

char* TGame::WriteNumberTexts(std::span<const int> numbers, char* out) {
  for (const int c : numbers) {
    std::memcpy(out, kPoolNumberTexts.Text[static_cast<std::size_t>(c)].data(), 4);
    out += kPoolNumberTexts.Length[static_cast<std::size_t>(c)];
  }
  return out;
}

char* TGame::WriteDraw(std::uint64_t ticket, std::string_view line_end, char* out) const {
  // The text is made at a pointer of this function's own, which a store of
  // text cannot change.
  char* at = out;
  bool first = true;
  UnrankTicket(ticket, [&](const auto& table, std::uint64_t rank) {
    if (!first) {
      *at++ = '+';
      *at++ = ' ';
    }
    first = false;
    at = WritePool(table, rank, at);
  });
  // The blank after the last number becomes the line end.
  at[-1] = line_end[0];
  if (line_end.size() > 1) *at++ = line_end[1];
  return at;
}

char* TGame::WriteNumbers(std::uint64_t ticket, int* numbers, char* out) const {
  char* at = out;
  int* next = numbers;
  bool first = true;
  UnrankTicket(ticket, [&](const auto& table, std::uint64_t rank) {
    if (!first) {
      *at++ = '+';
      *at++ = ' ';
    }
    first = false;
    pool_table::Unrank(table, rank, next);
    const auto drawn = static_cast<std::size_t>(table.Pool.Drawn);
    at = WriteNumberTexts({next, drawn}, at);
    next += drawn;
  });
  return at;
}

std::variant<TGame, EGameRule> ParseGame(std::string_view text) {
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
      return EGameRule::Shape;
    }
    if (*drawn < 1 || *drawn > *size || *size > kMaxPoolSize) {
      return EGameRule::Bounds;
    }
    bool too_many = false;
    const std::uint64_t draws = CountOfDraws(*drawn, *size, &too_many);
    if (too_many || range > kMaxRange / draws) {
      return EGameRule::Tickets;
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
