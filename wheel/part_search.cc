#include "wheel/part_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

#include "wheel/combinations.h"

namespace ticketgen {
namespace {

// The most p-sets a search keeps (12 bytes each) and looks at in one move.
constexpr std::uint64_t kMaxSets = std::uint64_t{1} << 22;
constexpr std::uint64_t kMaxSetsPerMove = 4096;
// The most tickets the greedy start weighs all of, and the most updates of
// their gains it makes.
constexpr std::uint64_t kMaxCandidates = std::uint64_t{1} << 19;
constexpr std::uint64_t kMaxGreedyUpdates = std::uint64_t{1} << 28;

// exp(-y) for y >= 0 in 16.16 fixed point, as a fraction of 2^32, from
// integer steps alone so that every machine computes the same value:
// exp(-1) to the power of y's whole part, times exp(-2^-j) for each set bit
// j of its fraction.
std::uint32_t ExpMinus(std::uint64_t y) {
  constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
  constexpr std::uint64_t kExpMinusOne = 1580030169;
  // exp(-2^-j) for j = 1..16.
  constexpr std::array<std::uint64_t, 16> kExpMinusHalves{
      2605029347, 3344923893, 3790295335, 4034748382, 4162825044, 4228380000,
      4261543595, 4278222805, 4286586875, 4290775039, 4292870656, 4293918848,
      4294443040, 4294705160, 4294836226, 4294901760};
  const std::uint64_t whole = y >> 16;
  if (whole >= 23) return 0;  // below 2^-32
  std::uint64_t value = kOne - 1;
  for (std::uint64_t i = 0; i < whole; ++i) value = (value * kExpMinusOne) >> 32;
  for (unsigned j = 1; j <= 16; ++j) {
    if ((y >> (16 - j)) & 1u) value = (value * kExpMinusHalves[j - 1]) >> 32;
  }
  return static_cast<std::uint32_t>(value);
}

// The annealing's schedule: the coldness 1/T in 16.16 fixed point starts
// at kColdStart (T = 2), grows by 1/kColdStep of itself every kStepMoves
// moves, and starts again after kColdEnd (T = 1/16), as long as the
// attempt's work lasts.
constexpr std::uint64_t kColdStart = 1u << 15;
constexpr std::uint64_t kColdEnd = 16u << 16;
constexpr std::uint64_t kColdStep = 128;
constexpr std::uint64_t kStepMoves = 4;
constexpr int kMaxDelta = 24;

class TPartState {
 public:
  TPartState(const TWheelShape& shape, TWheelRandom& random, TWork& work)
      : n_(shape.Points),
        k_(shape.TicketSize),
        t_(shape.Matched),
        p_(shape.Drawn),
        ranks_(shape.Points, shape.Drawn),
        random_(random),
        work_(work) {
    const std::uint64_t sets = ranks_.Count();
    cover_.assign(sets, 0);
    uncovered_.resize(sets);
    where_.resize(sets);
    for (std::uint32_t i = 0; i < sets; ++i) {
      uncovered_[i] = i;
      where_[i] = i;
    }
    mark_.assign(static_cast<std::size_t>(n_), 0);
  }

  [[nodiscard]] std::size_t Tickets() const { return blocks_.size() / Size(k_); }
  [[nodiscard]] std::size_t Uncovered() const { return uncovered_.size(); }
  [[nodiscard]] TTickets Wheel() const { return TTickets{k_, blocks_}; }

  // The greedy start: of all tickets where there are few enough, else of
  // tickets built point by point.
  bool Start(std::size_t best) {
    const std::uint64_t candidates = Binomial(Size(n_), Size(k_));
    const std::uint64_t updates = ranks_.Count() * TicketsPerSet();
    return candidates <= kMaxCandidates && updates <= kMaxGreedyUpdates ? FullGreedy(best)
                                                                         : Greedy(best);
  }

  // Adds tickets, each built on an uncovered p-set's t points by adding the
  // point that meets the most uncovered p-sets, until none is left.
  bool Greedy(std::size_t best) {
    std::vector<int> block;
    std::vector<int> set(Size(p_));
    while (!uncovered_.empty()) {
      ranks_.Unrank(uncovered_[random_.Below(Size32(uncovered_.size()))], set.data());
      random_.Shuffle(std::span<int>(set));
      block.assign(set.begin(), set.begin() + t_);
      while (static_cast<int>(block.size()) < k_) {
        if (!work_.Add(static_cast<std::uint64_t>(n_) * GainSets(block), best)) return false;
        block.push_back(BestPoint(block));
      }
      std::sort(block.begin(), block.end());
      AddBlock(block);
    }
    return true;
  }

  // The greedy of all tickets: each time the ticket that meets the most
  // uncovered p-sets, the first in colex order of those that meet as many.
  // Where the shape allows it, this finds the Steiner systems of
  // lexicographic codes (Conway and Sloane), such as 77 tickets of 22 points
  // "3 if 3".
  bool FullGreedy(std::size_t best) {
    const TSetRanks blocks(n_, k_);
    const std::uint64_t count = blocks.Count();
    std::vector<std::uint32_t> gain(count, Size32(SetsPerTicket()));
    std::vector<int> block(Size(k_));
    std::vector<int> set(Size(p_));
    std::vector<int> others;
    std::vector<int> candidate(Size(k_));
    while (!uncovered_.empty()) {
      std::uint32_t top = 0;
      for (std::uint32_t c = 1; c < count; ++c) {
        if (gain[c] > gain[top]) top = c;
      }
      if (!work_.Add(count, best)) return false;
      blocks.Unrank(top, block.data());
      // The p-sets that become met: each takes one from the gain of every
      // ticket that meets it.
      std::vector<std::uint32_t> newly;
      (void)ForEachSetMet(block, [&](std::uint32_t rank) {
        if (cover_[rank] == 0) newly.push_back(rank);
      });
      AddBlock(block);
      for (const std::uint32_t rank : newly) {
        ranks_.Unrank(rank, set.data());
        for (int point = 0, at = 0; point < n_; ++point) {
          if (at < p_ && set[Size(at)] == point) {
            ++at;
          } else {
            others.push_back(point);
          }
        }
        std::uint64_t looked = 0;
        for (int in = std::max(t_, k_ - static_cast<int>(others.size())); in <= std::min(k_, p_);
             ++in) {
          ForEachCombination(Size(p_), Size(in), [&](std::span<const std::size_t> a) {
            ForEachCombination(others.size(), Size(k_ - in), [&](std::span<const std::size_t> c) {
              std::size_t at = 0;
              for (const std::size_t i : a) candidate[at++] = set[i];
              for (const std::size_t i : c) candidate[at++] = others[i];
              std::sort(candidate.begin(), candidate.end());
              --gain[blocks.Rank(candidate.data())];
              ++looked;
            });
          });
        }
        others.clear();
        if (!work_.Add(looked, best)) return false;
      }
    }
    return true;
  }

  // The tickets that meet one p-set in t or more points.
  [[nodiscard]] std::uint64_t TicketsPerSet() const {
    std::uint64_t tickets = 0;
    for (int in = t_; in <= std::min(k_, p_); ++in) {
      tickets += Binomial(Size(p_), Size(in)) * Binomial(Size(n_ - p_), Size(k_ - in));
    }
    return tickets;
  }

  // The p-sets one ticket meets in t or more points.
  [[nodiscard]] std::uint64_t SetsPerTicket() const {
    std::uint64_t sets = 0;
    for (int in = t_; in <= std::min(k_, p_); ++in) {
      sets += Binomial(Size(k_), Size(in)) * Binomial(Size(n_ - k_), Size(p_ - in));
    }
    return sets;
  }

  // Anneals until every p-set is met or `limit` units of work are done;
  // true for a cover.
  bool Anneal(std::uint64_t limit, std::size_t best) {
    const std::uint64_t end = work_.Done() + limit;
    std::uint64_t cold = kColdStart;
    SetAcceptance(cold);
    std::uint64_t moves = 0;
    const std::uint64_t step_moves =
        std::max<std::uint64_t>(64, static_cast<std::uint64_t>(Tickets()) * kStepMoves);
    while (!uncovered_.empty()) {
      if (work_.Done() >= end || work_.Stopped()) return false;
      Move(best);
      if (++moves % step_moves == 0) {
        cold += cold / kColdStep;
        if (cold > kColdEnd) cold = kColdStart;
        SetAcceptance(cold);
      }
    }
    return true;
  }

  // Drops the ticket that alone meets the fewest p-sets.
  void DropTicket(std::size_t best) {
    const std::size_t tickets = Tickets();
    std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::size_t> ties;
    for (std::size_t b = 0; b < tickets; ++b) {
      std::uint64_t alone = 0;
      const std::uint64_t looked = ForEachSetMet(Block(b), [&](std::uint32_t rank) {
        alone += cover_[rank] == 1 ? 1u : 0u;
      });
      (void)work_.Add(looked, best);
      if (alone < fewest) {
        fewest = alone;
        ties.clear();
      }
      if (alone == fewest) ties.push_back(b);
    }
    RemoveBlock(ties[random_.Below(Size32(ties.size()))]);
  }

 private:
  static std::size_t Size(int value) { return static_cast<std::size_t>(value); }
  static std::uint32_t Size32(std::size_t value) { return static_cast<std::uint32_t>(value); }

  [[nodiscard]] std::span<const int> Block(std::size_t b) const {
    return std::span<const int>(blocks_).subspan(b * Size(k_), Size(k_));
  }

  void Cover(std::uint32_t rank) {
    if (cover_[rank]++ == 0) {
      // Out of the list of uncovered sets: its last takes its place.
      const std::uint32_t at = where_[rank];
      const std::uint32_t last = uncovered_.back();
      uncovered_[at] = last;
      where_[last] = at;
      uncovered_.pop_back();
    }
  }
  void Uncover(std::uint32_t rank) {
    if (--cover_[rank] == 0) {
      where_[rank] = Size32(uncovered_.size());
      uncovered_.push_back(rank);
    }
  }

  // Calls `visit(rank)` for each p-set that meets `block` (k points,
  // ascending or not) in t or more points; returns how many.
  template <typename Visit>
  std::uint64_t ForEachSetMet(std::span<const int> block, Visit&& visit) {
    for (const int point : block) mark_[Size(point)] = 1;
    outside_.clear();
    for (int point = 0; point < n_; ++point) {
      if (mark_[Size(point)] == 0) outside_.push_back(point);
    }
    for (const int point : block) mark_[Size(point)] = 0;
    std::vector<int> inside(block.begin(), block.end());
    std::sort(inside.begin(), inside.end());
    std::uint64_t count = 0;
    std::vector<int> set(Size(p_));
    for (int in = std::max(t_, p_ - static_cast<int>(outside_.size())); in <= std::min(k_, p_);
         ++in) {
      ForEachCombination(Size(k_), Size(in), [&](std::span<const std::size_t> a) {
        ForEachCombination(outside_.size(), Size(p_ - in), [&](std::span<const std::size_t> c) {
          std::size_t at = 0;
          for (const std::size_t i : a) set[at++] = inside[i];
          for (const std::size_t i : c) set[at++] = outside_[i];
          std::sort(set.begin(), set.end());
          visit(ranks_.Rank(set.data()));
          ++count;
        });
      });
    }
    return count;
  }

  void AddBlock(std::span<const int> block) {
    const std::size_t b = Tickets();
    blocks_.insert(blocks_.end(), block.begin(), block.end());
    in_.resize(in_.size() + Size(n_), 0);
    for (const int point : block) in_[b * Size(n_) + Size(point)] = 1;
    (void)ForEachSetMet(block, [&](std::uint32_t rank) { Cover(rank); });
  }

  void RemoveBlock(std::size_t b) {
    const std::vector<int> block(Block(b).begin(), Block(b).end());
    (void)ForEachSetMet(block, [&](std::uint32_t rank) { Uncover(rank); });
    const std::size_t last = Tickets() - 1;
    std::copy_n(blocks_.begin() + static_cast<std::ptrdiff_t>(last * Size(k_)), k_,
                blocks_.begin() + static_cast<std::ptrdiff_t>(b * Size(k_)));
    std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(last * Size(n_)), n_,
                in_.begin() + static_cast<std::ptrdiff_t>(b * Size(n_)));
    blocks_.resize(last * Size(k_));
    in_.resize(last * Size(n_));
  }

  // How many p-sets GainOf looks at for a block of this size.
  [[nodiscard]] std::uint64_t GainSets(const std::vector<int>& block) const {
    return Binomial(block.size(), Size(t_ - 1)) *
           Binomial(Size(n_) - block.size() - 1, Size(p_ - t_));
  }

  // The point not in `block` whose adding meets the most uncovered p-sets
  // (those that meet the block in t - 1 points and hold the new point), a
  // random one of the best.
  int BestPoint(const std::vector<int>& block) {
    for (const int point : block) mark_[Size(point)] = 1;
    std::vector<int> sorted = block;
    std::sort(sorted.begin(), sorted.end());
    std::uint64_t most = 0;
    std::vector<int> ties;
    std::vector<int> z(Size(p_ - 1));
    std::vector<int> others;
    for (int candidate = 0; candidate < n_; ++candidate) {
      if (mark_[Size(candidate)] != 0) continue;
      others.clear();
      for (int point = 0; point < n_; ++point) {
        if (mark_[Size(point)] == 0 && point != candidate) others.push_back(point);
      }
      std::uint64_t gain = 0;
      ForEachCombination(sorted.size(), Size(t_ - 1), [&](std::span<const std::size_t> a) {
        ForEachCombination(others.size(), Size(p_ - t_), [&](std::span<const std::size_t> c) {
          std::size_t at = 0;
          for (const std::size_t i : a) z[at++] = sorted[i];
          for (const std::size_t i : c) z[at++] = others[i];
          std::sort(z.begin(), z.end());
          gain += cover_[ranks_.RankWith(z.data(), candidate)] == 0 ? 1u : 0u;
        });
      });
      if (gain > most || ties.empty()) {
        if (gain > most) ties.clear();
        most = gain;
      }
      if (gain == most) ties.push_back(candidate);
    }
    for (const int point : block) mark_[Size(point)] = 0;
    return ties[random_.Below(Size32(ties.size()))];
  }

  void SetAcceptance(std::uint64_t cold) {
    for (int d = 1; d <= kMaxDelta; ++d) {
      accept_[Size(d)] = ExpMinus(cold * static_cast<std::uint64_t>(d));
    }
  }

  // One move: an uncovered p-set S, a ticket that meets it in the most
  // points (a random one of them), and the swap of a point of the ticket
  // not in S for a point of S not in the ticket; taken when it leaves no
  // more p-sets uncovered, else with the odds exp(-increase / T).
  void Move(std::size_t best) {
    std::array<int, 64> set{};
    ranks_.Unrank(uncovered_[random_.Below(Size32(uncovered_.size()))], set.data());
    for (int i = 0; i < p_; ++i) mark_[Size(set[Size(i)])] = 1;
    const std::size_t tickets = Tickets();
    int most = -1;
    candidates_.clear();
    for (std::size_t b = 0; b < tickets; ++b) {
      const std::uint8_t* in = &in_[b * Size(n_)];
      int meet = 0;
      for (int i = 0; i < p_; ++i) meet += in[set[Size(i)]];
      if (meet > most) {
        most = meet;
        candidates_.clear();
      }
      if (meet == most) candidates_.push_back(Size32(b));
    }
    const std::size_t b = candidates_[random_.Below(Size32(candidates_.size()))];
    const std::span<const int> block = Block(b);
    std::uint8_t* in = &in_[b * Size(n_)];
    // x: a point of the ticket outside S; y: a point of S outside the ticket.
    int leaving = 0;
    {
      std::array<int, 64> choices{};
      std::size_t count = 0;
      for (const int point : block) {
        if (mark_[Size(point)] == 0) choices[count++] = point;
      }
      leaving = choices[random_.Below(Size32(count))];
      count = 0;
      for (int i = 0; i < p_; ++i) {
        if (in[set[Size(i)]] == 0) choices[count++] = set[Size(i)];
      }
      entering_ = choices[random_.Below(Size32(count))];
    }
    for (int i = 0; i < p_; ++i) mark_[Size(set[Size(i)])] = 0;

    // The p-sets that hold `leaving` or `entering` and t - 1 other points of
    // the ticket, the rest outside it: those with `leaving` lose the
    // ticket, those with `entering` gain it.
    inside_.clear();
    for (const int point : block) {
      if (point != leaving) inside_.push_back(point);
    }
    std::sort(inside_.begin(), inside_.end());
    outside_.clear();
    for (int point = 0; point < n_; ++point) {
      if (in[point] == 0 && point != entering_) outside_.push_back(point);
    }
    lose_.clear();
    gain_.clear();
    std::int64_t delta = 0;
    std::array<int, 64> z{};
    ForEachCombination(inside_.size(), Size(t_ - 1), [&](std::span<const std::size_t> a) {
      ForEachCombination(outside_.size(), Size(p_ - t_), [&](std::span<const std::size_t> c) {
        // The two lists are ascending: merged, z is too.
        std::size_t i = 0;
        std::size_t j = 0;
        std::size_t at = 0;
        while (i < a.size() || j < c.size()) {
          if (j == c.size() || (i < a.size() && inside_[a[i]] < outside_[c[j]])) {
            z[at++] = inside_[a[i++]];
          } else {
            z[at++] = outside_[c[j++]];
          }
        }
        const std::uint32_t lose = ranks_.RankWith(z.data(), leaving);
        const std::uint32_t gain = ranks_.RankWith(z.data(), entering_);
        delta += cover_[lose] == 1 ? 1 : 0;
        delta -= cover_[gain] == 0 ? 1 : 0;
        lose_.push_back(lose);
        gain_.push_back(gain);
      });
    });
    (void)work_.Add(tickets + 2 * lose_.size(), best);
    if (delta > 0) {
      if (delta > kMaxDelta || !random_.Chance(accept_[static_cast<std::size_t>(delta)])) return;
    }
    for (const std::uint32_t rank : gain_) Cover(rank);
    for (const std::uint32_t rank : lose_) Uncover(rank);
    int* const points = &blocks_[b * Size(k_)];
    *std::find(points, points + k_, leaving) = entering_;
    in[leaving] = 0;
    in[entering_] = 1;
  }

  int n_;
  int k_;
  int t_;
  int p_;
  TSetRanks ranks_;
  TWheelRandom& random_;
  TWork& work_;
  std::vector<std::uint32_t> cover_;      // by p-set: the tickets that meet it in t points
  std::vector<std::uint32_t> uncovered_;  // the p-sets no ticket meets so
  std::vector<std::uint32_t> where_;      // by p-set: its place in uncovered_
  std::vector<int> blocks_;               // the tickets, k points each
  std::vector<std::uint8_t> in_;          // by ticket and point: 1 where it holds it
  std::vector<std::uint8_t> mark_;        // by point: scratch
  std::vector<int> inside_;
  std::vector<int> outside_;
  std::vector<std::uint32_t> candidates_;
  std::vector<std::uint32_t> lose_;
  std::vector<std::uint32_t> gain_;
  int entering_ = 0;
  std::array<std::uint32_t, kMaxDelta + 1> accept_{};
};

}  // namespace

std::uint64_t SetsPerMove(const TWheelShape& shape) {
  if (shape.Points <= shape.TicketSize) return 0;
  return Binomial(static_cast<std::size_t>(shape.TicketSize - 1),
                  static_cast<std::size_t>(shape.Matched - 1)) *
         Binomial(static_cast<std::size_t>(shape.Points - shape.TicketSize - 1),
                  static_cast<std::size_t>(shape.Drawn - shape.Matched));
}

bool PartSearchFits(const TWheelShape& shape) {
  return shape.Drawn <= 64 &&
         Binomial(static_cast<std::size_t>(shape.Points), static_cast<std::size_t>(shape.Drawn)) <=
             kMaxSets &&
         SetsPerMove(shape) <= kMaxSetsPerMove;
}

std::optional<TTickets> SearchPart(const TWheelShape& shape, std::uint64_t attempt_work,
                                   std::uint64_t floor, TWheelRandom& random, TWork& work) {
  TPartState state(shape, random, work);
  if (!state.Start(0)) return std::nullopt;
  TTickets best = state.Wheel();
  while (best.Count() > floor) {
    state.DropTicket(best.Count());
    if (!state.Anneal(attempt_work, best.Count())) break;
    best = state.Wheel();
  }
  if (work.Stopped()) return std::nullopt;
  return best;
}

std::size_t GreedyPartSize(const TWheelShape& shape, TWheelRandom& random, TWork& work) {
  TPartState state(shape, random, work);
  (void)state.Greedy(0);
  return state.Tickets();
}

}  // namespace ticketgen
