#include "driver/game.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "driver/decode.h"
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

std::size_t TGame::TPoolTable::At(int j, int d) const {
  return static_cast<std::size_t>(j) * Width + static_cast<std::size_t>(d);
}

std::uint64_t TGame::TPoolTable::Binomial(int m, int j) const {
  if (m < j || j < 0) return 0;
  return Binomials[At(j, m - j)];
}

TGame::TGame(std::string name, std::vector<TPool> pools)
    : name_(std::move(name)), pools_(std::move(pools)) {
  for (const TPool& pool : pools_) {
    TPoolTable table;
    table.Pool = pool;
    const int width = pool.Size - pool.Drawn + 1;
    table.Width = static_cast<std::size_t>(width);
    table.Binomials.resize(table.At(pool.Drawn + 1, 0));
    // Pascal's rule along both axes: C(j + d, j) = C(j + d - 1, j - 1) +
    // C(j + d - 1, j). Every entry is at most C(N, K), so none overflows.
    for (int j = 0; j <= pool.Drawn; ++j) {
      for (int d = 0; d < width; ++d) {
        table.Binomials[table.At(j, d)] =
            j == 0 || d == 0
                ? 1
                : table.Binomials[table.At(j - 1, d)] + table.Binomials[table.At(j, d - 1)];
      }
    }
    table.Draws = table.Binomials.back();
    range_ *= table.Draws;
    // K numbers of at most three digits and a blank, " + " between pools.
    max_line_ += 4 * static_cast<std::size_t>(pool.Drawn) + 3;
    tables_.push_back(std::move(table));
  }
  max_line_ += 8;
  std::uint64_t weight = 1;
  for (std::size_t p = tables_.size(); p-- > 0;) {
    tables_[p].Weight = weight;
    weight *= tables_[p].Draws;
  }
  if (pools_.size() == 1) {
    const auto same_shape = [&](const TLottery& lottery) {
      return pools_[0].Drawn == lottery.Drawn && pools_[0].Size == lottery.Pool;
    };
    if (same_shape(kLotteryL)) same_as_ = &kLotteryL;
    if (same_shape(kLotteryM)) same_as_ = &kLotteryM;
  }
}

template <typename Put>
void TGame::TPoolTable::Unrank(std::uint64_t rank, Put&& put) const {
  const int k = Pool.Drawn;
  const int n = Pool.Size;
  // Number by number: each candidate c in turn skips the C(n - c, left)
  // draws that begin with it, until the rank lies among them.
  int c = 0;
  for (int left = k - 1; left >= 0; --left) {
    ++c;
    std::uint64_t with_c = Binomial(n - c, left);
    while (rank >= with_c) {
      rank -= with_c;
      ++c;
      with_c = Binomial(n - c, left);
    }
    put(c);
  }
}

void TGame::Unrank(std::uint64_t ticket, int* numbers) const {
  for (const TPoolTable& table : tables_) {
    table.Unrank((ticket - 1) / table.Weight % table.Draws, [&](int c) { *numbers++ = c; });
  }
}

std::uint64_t TGame::Rank(const int* numbers) const {
  std::uint64_t ticket = 0;
  for (const TPoolTable& table : tables_) {
    const int k = table.Pool.Drawn;
    const int n = table.Pool.Size;
    // The draws after this one in the pool: C(n - c1, k) + C(n - c2, k - 1)
    // + ... + C(n - ck, 1); its rank is the rest.
    std::uint64_t after = 0;
    for (int i = 0; i < k; ++i) after += table.Binomial(n - numbers[i], k - i);
    ticket = ticket * table.Draws + (table.Draws - 1 - after);
    numbers += k;
  }
  return ticket + 1;
}

char* TGame::WriteDrawLine(std::uint64_t ticket, std::string_view line_end, char* out) const {
  if (same_as_ != nullptr) {
    return WithDecoder(*same_as_, [&](const auto& decoder) {
      return ticketgen::WriteDrawLine(decoder.Decode(static_cast<std::int32_t>(ticket)), line_end,
                                      out);
    });
  }
  for (const TPoolTable& table : tables_) {
    if (&table != tables_.data()) {
      *out++ = '+';
      *out++ = ' ';
    }
    table.Unrank((ticket - 1) / table.Weight % table.Draws, [&](int c) {
      std::memcpy(out, kPoolNumberTexts.Text[static_cast<std::size_t>(c)].data(), 4);
      out += kPoolNumberTexts.Length[static_cast<std::size_t>(c)];
    });
  }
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
  return TGame(std::string(1, lottery.Letter), {{lottery.Drawn, lottery.Pool}});
}

}  // namespace ticketgen
