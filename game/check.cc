// Draws as text, the tiers of a game against a winning draw, and the tier
// table.
#include "game/check.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>

#include "game/fraction.h"

namespace ticketgen {
namespace {

// A newline is not a separator, so one left in the text breaks the Character rule.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// C(n, k), for counts known to fit.
std::uint64_t Binomial(int n, int k) {
  bool too_many = false;
  return k < 0 || k > n ? 0 : CountOfDraws(k, n, &too_many);
}

}  // namespace

// Only a reference to the game is kept, so the game must outlive this object.
TDrawText::TDrawText(const TGame& game, bool extras) : game_(game), extras_allowed_(extras) {
  Clear();
}

void TDrawText::Clear() {
  pool_ = 0;
  broken_ = EBreak::None;
  broken_pool_ = 0;
  broken_count_ = 0;
  main_count_ = 0;
  extra_count_ = 0;
  in_extras_ = false;
  in_number_ = false;
  value_ = 0;
  numbers_.clear();
  // One list per pool must exist before any text is read, as EndNumber indexes extras_ by pool.
  extras_.resize(game_.Pools().size());
  for (std::vector<int>& extras : extras_) extras.clear();
  pool_start_ = 0;
}

// The first break wins and later calls change nothing, so Rule reports the pool and count as they
// stood at that moment.
void TDrawText::Break(EBreak rule) {
  if (broken_ != EBreak::None) return;
  broken_ = rule;
  broken_pool_ = pool_;
  broken_count_ = rule == EBreak::Extras ? extra_count_ : main_count_;
}

void TDrawText::Number(char digit) {
  in_number_ = true;
  // Capping the value keeps a long run of digits from overflowing int, while the cap itself is
  // still past any pool. Leading zeros do no harm: "011" reads as 11.
  value_ = std::min(value_ * 10 + (digit - '0'), kMaxPoolSize + 1);
}

void TDrawText::EndNumber() {
  // This return also guards the pool index below: past the last pool no digit is read, so a
  // further '+' finds no number pending.
  if (!in_number_) return;
  in_number_ = false;
  const int value = value_;
  value_ = 0;
  const TPool& pool = game_.Pools()[pool_];
  if (value < 1 || value > pool.Size) {
    Break(EBreak::Range);
  } else if (in_extras_) {
    // Numbers beyond what the pool can give are counted but not stored, so memory stays bounded
    // and EndPool still sees the excess.
    if (extra_count_ < static_cast<std::size_t>(pool.Size - pool.Drawn)) {
      extras_[pool_].push_back(value);
    }
    ++extra_count_;
  } else {
    if (main_count_ < static_cast<std::size_t>(pool.Drawn)) numbers_.push_back(value);
    ++main_count_;
  }
}

void TDrawText::EndPool() {
  if (pool_ < game_.Pools().size() && broken_ == EBreak::None) {
    const TPool& pool = game_.Pools()[pool_];
    std::vector<int>& extras = extras_[pool_];
    // The count is checked before the sort below, which therefore works on exactly K main numbers.
    if (main_count_ != static_cast<std::size_t>(pool.Drawn)) {
      Break(EBreak::Count);
    } else if (in_extras_ && (extra_count_ == 0 ||
                              extra_count_ > static_cast<std::size_t>(pool.Size - pool.Drawn))) {
      Break(EBreak::Extras);
    } else {
      const auto begin = numbers_.begin() + static_cast<std::ptrdiff_t>(pool_start_);
      std::sort(begin, numbers_.end());
      std::sort(extras.begin(), extras.end());
      // Main numbers and extras come from the same pool, so a number in both lists is a repeat
      // too. Sorting a merged copy makes equal numbers neighbours and leaves the two results
      // apart.
      std::vector<int> all(begin, numbers_.end());
      all.insert(all.end(), extras.begin(), extras.end());
      std::sort(all.begin(), all.end());
      if (std::adjacent_find(all.begin(), all.end()) != all.end()) Break(EBreak::Twice);
    }
  }
  main_count_ = 0;
  extra_count_ = 0;
  in_extras_ = false;
  pool_start_ = numbers_.size();
}

void TDrawText::Add(std::string_view bytes) {
  const std::size_t pools = game_.Pools().size();
  for (const char c : bytes) {
    // A '+' is handled before the skip below, so pool_ keeps counting after a break and End can
    // still report a wrong count of pools.
    if (c == '+') {
      EndNumber();
      EndPool();
      ++pool_;
      continue;
    }
    // Past the game's pools, or past a rule broken, only the pools count.
    if (pool_ >= pools || broken_ != EBreak::None) continue;
    if (c >= '0' && c <= '9') {
      Number(c);
      continue;
    }
    // The pending number is judged before the character that ends it: in a pool of 49, "60x"
    // breaks Range, not Character.
    EndNumber();
    if (IsSeparator(c)) continue;
    if (c == '/' && extras_allowed_) {
      if (in_extras_) Break(EBreak::Slash);
      in_extras_ = true;
      continue;
    }
    Break(EBreak::Character);
  }
}

bool TDrawText::Hopeless() const {
  if (pool_ >= game_.Pools().size()) return false;
  // A number being read can only grow with more digits, so once past the pool it can't come back
  // into range.
  return broken_ != EBreak::None || (in_number_ && value_ > game_.Pools()[pool_].Size);
}

bool TDrawText::End(bool whole) {
  // Ending the number records the Range break when an oversized number is what made the text
  // hopeless. EndPool is not run, since the rest of the pool was never read.
  if (!whole) {
    if (pool_ < game_.Pools().size()) EndNumber();
    return broken_ == EBreak::None;
  }
  if (pool_ < game_.Pools().size()) {
    EndNumber();
    EndPool();
  }
  if (pool_ + 1 != game_.Pools().size()) {
    // Set directly because Break would keep an earlier rule, and a wrong count of pools outranks
    // them all. For two pools, "1 2 3 4 5 + 1 2 + 3" gives a count of 3.
    broken_ = EBreak::Pools;
    broken_count_ = pool_ + 1;
  }
  return broken_ == EBreak::None;
}

std::variant<std::vector<int>, TDrawRule> ParseDraw(const TGame& game, std::string_view text) {
  TDrawText draw(game, false);
  draw.Add(text);
  if (!draw.End()) return draw.Rule();
  return draw.Numbers();
}

std::variant<TWinningDraw, TDrawRule> ParseWinningDraw(const TGame& game, std::string_view text) {
  TDrawText draw(game, true);
  draw.Add(text);
  if (!draw.End()) return draw.Rule();
  return TWinningDraw{draw.Numbers(), draw.Extras()};
}

TTiers::TTiers(const TGame& game, const TWinningDraw& winning) {
  // Each pool's tiers m/e, in index order, and their tickets.
  struct TPoolTier {
    int Main;
    int Extra;
    std::uint64_t Tickets;
  };
  std::vector<std::vector<TPoolTier>> pool_tiers;
  std::vector<bool> has_extras;
  std::size_t size = 1;
  const int* number = winning.Numbers.data();
  for (std::size_t p = 0; p < game.Pools().size(); ++p) {
    const TPool& shape = game.Pools()[p];
    static const std::vector<int> kNone;
    const std::vector<int>& extras = p < winning.Extras.size() ? winning.Extras[p] : kNone;
    const int k = shape.Drawn;
    const int e_drawn = static_cast<int>(extras.size());
    const int others = shape.Size - k - e_drawn;
    TPoolTiers& pool = pools_.emplace_back();
    pool.Drawn = k;
    pool.Weight.assign(static_cast<std::size_t>(shape.Size) + 1, 0);
    for (const int* end = number + k; number != end; ++number) {
      pool.Weight[static_cast<std::size_t>(*number)] = 1;
    }
    // An extra weighs 1 << 16, so a single sum in Tier counts main matches and extras at once.
    for (const int extra : extras) pool.Weight[static_cast<std::size_t>(extra)] = 1u << 16;
    pool.Base.assign(static_cast<std::size_t>(k) + 1, 0);
    std::vector<TPoolTier> tiers;
    // A ticket's K numbers: m of the main ones, e of the extras and the
    // rest of the others, each count within what there is.
    for (int m = k; m >= std::max(0, 2 * k - shape.Size); --m) {
      const int rest = k - m;
      const int most = std::min(e_drawn, rest);
      // Tiers of one m are stored from e = most down, so subtracting e from this base gives the
      // index. For 3/10 with one extra, 3/0 is at 0 and Base[2] is 2, which puts 2/1 at 1 and 2/0
      // at 2.
      pool.Base[static_cast<std::size_t>(m)] = tiers.size() + static_cast<std::size_t>(most);
      for (int e = most; e >= std::max(0, rest - others); --e) {
        // Within these bounds each factor is at least 1, so no tier is empty and OddsText never
        // divides by zero for one.
        tiers.push_back({m, e, Binomial(k, m) * Binomial(e_drawn, e) * Binomial(others, rest - e)});
      }
    }
    pool.Tiers = tiers.size();
    pool_tiers.push_back(std::move(tiers));
    has_extras.push_back(e_drawn > 0);
    // Dividing the limit instead of multiplying the sizes avoids overflow with many pools. With
    // size at 10000, a pool of two tiers fails as 2 > 1.
    if (pool.Tiers > kMost / size) {
      too_many_ = true;
      pools_.clear();
      return;
    }
    size *= pool.Tiers;
  }
  texts_.resize(size);
  tickets_.resize(size);
  for (std::size_t tier = 0; tier < size; ++tier) {
    std::string text;
    std::uint64_t tickets = 1;
    std::size_t stride = size;
    for (std::size_t p = 0; p < pools_.size(); ++p) {
      stride /= pools_[p].Tiers;
      // The tier index is a mixed-radix number with the first pool as its highest digit, the
      // inverse of the sum in Tier. For 3/10+1/4 without extras the pools have 4 and 2 tiers, so
      // index 5 splits into 2 and 1, the text "1+0".
      const TPoolTier& pool = pool_tiers[p][tier / stride % pools_[p].Tiers];
      if (p > 0) text += '+';
      text += std::to_string(pool.Main);
      if (has_extras[p]) text.append("/").append(std::to_string(pool.Extra));
      tickets *= pool.Tickets;
    }
    texts_[tier] = std::move(text);
    tickets_[tier] = tickets;
  }
  prize_order_.resize(size);
  std::iota(prize_order_.begin(), prize_order_.end(), std::size_t{0});
  // The sort must be stable: equal ticket counts then keep index order, which puts more matches
  // first.
  std::stable_sort(prize_order_.begin(), prize_order_.end(),
                   [&](std::size_t a, std::size_t b) { return tickets_[a] < tickets_[b]; });
  ranks_.resize(size);
  // ranks_ is the inverse permutation of prize_order_.
  for (std::size_t rank = 0; rank < size; ++rank) ranks_[prize_order_[rank]] = rank;
}

std::optional<std::size_t> TTiers::Find(std::string_view text) const {
  // The match is exact, so "3 + 1" does not find "3+1".
  const auto found = std::find(texts_.begin(), texts_.end(), text);
  if (found == texts_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - texts_.begin());
}

std::string OddsText(std::uint64_t tickets, std::uint64_t range) {
  return "1 in " + DecimalOfFraction(TUint128(range), tickets, ',');
}

std::string ExpectedText(std::uint64_t tickets, std::uint64_t range, std::uint64_t checked) {
  // The product is taken first, in 128 bits, because it can exceed 64 and dividing early would
  // lose exactness: 3 x 4 / 6 is exactly 2.
  return DecimalOfFraction(TUint128::Product(checked, tickets), range);
}

std::string TierTable(const TGame& game, const TTiers& tiers,
                      const std::vector<std::uint64_t>& counts, std::string_view line_end) {
  std::vector<std::array<std::string, 4>> rows{{"matched", "tickets", "expected", "odds"}};
  // The tickets checked are the sum of the counts, so `counts` needs an entry for each tier. With
  // 13 checked, a tier holding 1 of 12 tickets expects 13 / 12, shown as 1.08.
  const std::uint64_t all = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
  std::transform(tiers.PrizeOrder().begin(), tiers.PrizeOrder().end(), std::back_inserter(rows),
                 [&](std::size_t tier) -> std::array<std::string, 4> {
                   return {tiers.Text(tier), std::to_string(counts[tier]),
                           ExpectedText(tiers.Tickets(tier), game.Range(), all),
                           OddsText(tiers.Tickets(tier), game.Range())};
                 });
  rows.push_back({"all", std::to_string(all), std::to_string(all), ""});
  std::array<std::size_t, 4> widths{};
  // Widths need every row first, header and total included, since a wide count anywhere shifts the
  // whole column.
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t column = 0; column < widths.size(); ++column) {
      if (column > 0) line += "  ";
      line.append(widths[column] - row[column].size(), ' ');
      line += row[column];
    }
    // The last line has no odds, and no blanks for them.
    line.erase(line.find_last_not_of(' ') + 1);
    table += line;
    table += line_end;
  }
  return table;
}

}  // namespace ticketgen
