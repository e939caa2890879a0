// The search for one part of a wheel: a greedy start, the tabu search and
// its tables, the restarts from random tickets, and Turan's triples for
// "3 if 4".
#include "wheel/part_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <limits>
#include <numeric>

#include "wheel/combinations.h"

namespace ticketgen {
namespace {

// The most p-sets a search keeps (16 bytes each) and looks at in one move.
constexpr std::uint64_t kMaxSets = std::uint64_t{1} << 22;
constexpr std::uint64_t kMaxSetsPerMove = 4096;
// The most tickets the greedy start weighs all of, and the most updates of
// their gains it makes.
constexpr std::uint64_t kMaxCandidates = std::uint64_t{1} << 19;
constexpr std::uint64_t kMaxGreedyUpdates = std::uint64_t{1} << 28;

// The tabu search's moves: a point that leaves a ticket may not come back
// into it for kTenure steps, unless that gives the fewest p-sets not met
// of the attempt; each step weighs the moves of at most kMaxMoveTickets
// tickets.
constexpr std::uint64_t kTenure = 10;
constexpr std::size_t kMaxMoveTickets = 32;
// The searches further: for a covering (t = p), kRestarts from random
// tickets, each given kRestartWork attempts' work for a first cover; for
// "3 if 4" on kTuranMinPoints or more, kTuranRounds from a wheel of Turan's
// triples.
constexpr int kRestarts = 1;
constexpr std::uint64_t kRestartWork = 2;
constexpr int kTuranRounds = 2;
// Below this many points the plain search does as well for "3 if 4".
constexpr int kTuranMinPoints = 20;
// The cover count of a p-set that need not be met: never 0 or 1.
constexpr std::uint32_t kNotNeeded = std::uint32_t{1} << 30;

class TPartState {
 public:
  // `needed`, when given, says by rank which p-sets must be met; the others
  // count as met.
  TPartState(const TWheelShape& shape, TWheelRandom& random, TWork& work,
             const std::vector<std::uint8_t>* needed = nullptr)
      : n_(shape.Points),
        k_(shape.TicketSize),
        t_(shape.Matched),
        p_(shape.Drawn),
        ranks_(shape.Points, shape.Drawn),
        random_(random),
        work_(work),
        all_needed_(needed == nullptr) {
    // At most kMaxSets: PartSearchFits.
    const auto sets = static_cast<std::size_t>(ranks_.Count());
    cover_.assign(sets, 0);
    sole_.assign(sets, 0);
    where_.resize(sets);
    uncovered_.reserve(sets);
    for (std::uint32_t i = 0; i < sets; ++i) {
      if (needed != nullptr && (*needed)[i] == 0) {
        cover_[i] = kNotNeeded;
        continue;
      }
      where_[i] = Size32(uncovered_.size());
      uncovered_.push_back(i);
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
    return all_needed_ && candidates <= kMaxCandidates && updates <= kMaxGreedyUpdates
               ? FullGreedy(best)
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
    const auto count = static_cast<std::size_t>(blocks.Count());
    std::vector<std::uint32_t> gain(count, static_cast<std::uint32_t>(SetsPerTicket()));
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
      (void)ForEachSetMet(block, [&](std::uint32_t rank, std::span<const int>) {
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

  // Puts the tickets of `wheel` in place of none.
  void StartFrom(const TTickets& wheel) {
    for (std::size_t b = 0; b < wheel.Count(); ++b) {
      AddBlock(std::span<const int>(wheel.Points).subspan(b * Size(k_), Size(k_)));
    }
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

  // Tabu search until every p-set is met or `limit` units of work are done;
  // true for a cover.
  bool Search(std::uint64_t limit, std::size_t best) {
    const std::uint64_t end = work_.Done() + limit;
    fewest_ = uncovered_.size();
    while (!uncovered_.empty()) {
      if (work_.Done() >= end || work_.Stopped()) return false;
      Step(best);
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
      const std::uint64_t looked = ForEachSetMet(
          Block(b),
          [&](std::uint32_t rank, std::span<const int>) { alone += cover_[rank] == 1 ? 1u : 0u; });
      (void)work_.Add(looked, best);
      if (alone < fewest) {
        fewest = alone;
        ties.clear();
      }
      if (alone == fewest) ties.push_back(b);
    }
    if (ties.empty()) return;
    RemoveBlock(ties[random_.Below(Size32(ties.size()))]);
  }

 private:
  static std::size_t Size(int value) { return static_cast<std::size_t>(value); }
  static std::uint32_t Size32(std::size_t value) { return static_cast<std::uint32_t>(value); }

  [[nodiscard]] std::span<const int> Block(std::size_t b) const {
    return std::span<const int>(blocks_).subspan(b * Size(k_), Size(k_));
  }

  void Uncovered(std::uint32_t rank) {
    where_[rank] = Size32(uncovered_.size());
    uncovered_.push_back(rank);
  }
  void Covered(std::uint32_t rank) {
    // Out of the list of uncovered sets: its last takes its place.
    const std::uint32_t at = where_[rank];
    const std::uint32_t last = uncovered_.back();
    uncovered_[at] = last;
    where_[last] = at;
    uncovered_.pop_back();
  }

  // Calls `visit(rank, set)` for each p-set that meets `block` (k points,
  // ascending or not) in t or more points, its points ascending; returns
  // how many.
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
          visit(ranks_.Rank(set.data()), std::span<const int>(set));
          ++count;
        });
      });
    }
    return count;
  }

  // Ticket b has become, or has stopped being (`sign` -1), the only one to
  // meet `set`: where it meets the set in t points, each of them would
  // leave the set unmet by leaving the ticket.
  void Sole(std::span<const int> set, std::size_t b, int sign) {
    const std::uint8_t* in = &in_[b * Size(n_)];
    const int meet = std::accumulate(set.begin(), set.end(), 0,
                                     [in](int sum, int point) { return sum + in[point]; });
    if (meet != t_) return;
    std::uint32_t* lose = &lose_[b * Size(n_)];
    for (const int point : set) {
      if (in[point] != 0)
        lose[point] = static_cast<std::uint32_t>(static_cast<int>(lose[point]) + sign);
    }
  }

  // Counts ticket b (its points in place) among those that meet each set.
  std::uint64_t AddCover(std::size_t b) {
    return ForEachSetMet(Block(b), [&](std::uint32_t rank, std::span<const int> set) {
      std::uint32_t& cover = cover_[rank];
      if (cover == 1) Sole(set, sole_[rank], -1);
      if (cover == 0) Covered(rank);
      ++cover;
      sole_[rank] ^= Size32(b);
      if (cover == 1) Sole(set, b, +1);
    });
  }

  // Counts ticket b no longer.
  std::uint64_t RemoveCover(std::size_t b) {
    std::fill_n(lose_.begin() + static_cast<std::ptrdiff_t>(b * Size(n_)), n_, 0u);
    return ForEachSetMet(Block(b), [&](std::uint32_t rank, std::span<const int> set) {
      std::uint32_t& cover = cover_[rank];
      --cover;
      sole_[rank] ^= Size32(b);
      if (cover == 1) Sole(set, sole_[rank], +1);
      if (cover == 0) Uncovered(rank);
    });
  }

  void AddBlock(std::span<const int> block) {
    const std::size_t b = Tickets();
    blocks_.insert(blocks_.end(), block.begin(), block.end());
    in_.resize(in_.size() + Size(n_), 0);
    lose_.resize(lose_.size() + Size(n_), 0);
    tabu_.resize(tabu_.size() + Size(n_), 0);
    for (const int point : block) in_[b * Size(n_) + Size(point)] = 1;
    (void)AddCover(b);
  }

  void RemoveBlock(std::size_t b) {
    (void)RemoveCover(b);
    const std::size_t last = Tickets() - 1;
    if (b != last) {
      // The last ticket takes number b.
      (void)ForEachSetMet(Block(last), [&](std::uint32_t rank, std::span<const int>) {
        sole_[rank] ^= Size32(last) ^ Size32(b);
      });
      const auto from = static_cast<std::ptrdiff_t>(last * Size(n_));
      const auto to = static_cast<std::ptrdiff_t>(b * Size(n_));
      std::copy_n(blocks_.begin() + static_cast<std::ptrdiff_t>(last * Size(k_)), k_,
                  blocks_.begin() + static_cast<std::ptrdiff_t>(b * Size(k_)));
      std::copy_n(in_.begin() + from, n_, in_.begin() + to);
      std::copy_n(lose_.begin() + from, n_, lose_.begin() + to);
      std::copy_n(tabu_.begin() + from, n_, tabu_.begin() + to);
    }
    blocks_.resize(last * Size(k_));
    in_.resize(last * Size(n_));
    lose_.resize(last * Size(n_));
    tabu_.resize(last * Size(n_));
  }

  // How many p-sets BestPoint looks at for each candidate point, for a
  // block of this size.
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
    // Never empty: the block has fewer than k <= n points.
    if (ties.empty()) return 0;
    return ties[random_.Below(Size32(ties.size()))];
  }

  // The p-sets that hold `leaving` and `entering`, t - 1 other points of
  // ticket b and the rest outside it, met by b alone: they stay met when
  // `entering` takes the place of `leaving`.
  std::int64_t Kept(std::size_t b, int leaving, int entering) {
    if (p_ - t_ - 1 < 0) return 0;
    const std::uint8_t* in = &in_[b * Size(n_)];
    const std::span<const int> block = Block(b);
    inside_.clear();
    std::copy_if(block.begin(), block.end(), std::back_inserter(inside_),
                 [leaving](int point) { return point != leaving; });
    outside_.clear();
    for (int point = 0; point < n_; ++point) {
      if (in[point] == 0 && point != entering) outside_.push_back(point);
    }
    std::int64_t kept = 0;
    std::array<int, 64> set{};
    ForEachCombination(inside_.size(), Size(t_ - 1), [&](std::span<const std::size_t> a) {
      ForEachCombination(outside_.size(), Size(p_ - t_ - 1), [&](std::span<const std::size_t> c) {
        std::size_t at = 0;
        set[at++] = leaving;
        set[at++] = entering;
        for (const std::size_t i : a) set[at++] = inside_[i];
        for (const std::size_t i : c) set[at++] = outside_[i];
        std::sort(set.begin(), set.begin() + p_);
        kept += cover_[ranks_.Rank(set.data())] == 1 ? 1 : 0;
      });
    });
    return kept;
  }

  // One step of the tabu search: an uncovered p-set S, the tickets that
  // meet it in the most points (at most kMaxMoveTickets of them, at
  // random), and of the swaps of a point of one of them outside S for a
  // point of S outside it, the one that leaves the fewest p-sets unmet (a
  // random one of those), taken even when it leaves more; a swap that puts
  // a point back into a ticket it left within kTenure steps only where it
  // leaves the fewest of the attempt. The change in unmet sets is counted
  // from the tables: the sets the leaving point alone keeps met, less those
  // that stay met through the entering one, less the unmet sets it meets.
  void Step(std::size_t best) {
    ++step_;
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
    std::uint64_t work = tickets;
    // At most kMaxMoveTickets of them, the first places of a shuffle.
    const std::size_t weighed = std::min(candidates_.size(), kMaxMoveTickets);
    for (std::size_t i = 0; i < weighed; ++i) {
      const std::size_t j = i + random_.Below(Size32(candidates_.size() - i));
      std::swap(candidates_[i], candidates_[j]);
    }
    // The points of the unmet sets, once.
    const std::size_t unmet = uncovered_.size();
    unmet_points_.resize(unmet * Size(p_));
    for (std::size_t u = 0; u < unmet; ++u) {
      ranks_.Unrank(uncovered_[u], &unmet_points_[u * Size(p_)]);
    }
    work += unmet * Size(n_);

    // The best free move, and the best tabu one for a step where all are.
    std::array<TChoice, 2> choices{};
    std::array<int, 64> leaving{};
    std::array<int, 64> entering{};
    std::array<std::int64_t, std::size_t{64} * 64> met{};
    for (std::size_t c = 0; c < weighed; ++c) {
      const std::size_t b = candidates_[c];
      const std::uint8_t* in = &in_[b * Size(n_)];
      std::size_t leavings = 0;
      for (const int point : Block(b)) {
        if (mark_[Size(point)] == 0) leaving[leavings++] = point;
      }
      std::size_t enterings = 0;
      for (int i = 0; i < p_; ++i) {
        if (in[set[Size(i)]] == 0) entering[enterings++] = set[Size(i)];
      }
      // The unmet sets each swap would meet: those that meet the ticket in
      // t - 1 points, hold the entering point and not the leaving one.
      std::fill_n(met.begin(), leavings * enterings, 0);
      for (std::size_t u = 0; u < unmet; ++u) {
        const int* points = &unmet_points_[u * Size(p_)];
        int meet = 0;
        for (int i = 0; i < p_; ++i) meet += in[points[i]];
        if (meet != t_ - 1) continue;
        for (std::size_t y = 0; y < enterings; ++y) {
          if (std::find(points, points + p_, entering[y]) == points + p_) continue;
          for (std::size_t x = 0; x < leavings; ++x) {
            if (std::find(points, points + p_, leaving[x]) == points + p_) ++met[x * enterings + y];
          }
        }
      }
      work += unmet * Size(p_);
      const std::uint32_t* lose = &lose_[b * Size(n_)];
      const std::uint64_t* tabu = &tabu_[b * Size(n_)];
      for (std::size_t x = 0; x < leavings; ++x) {
        for (std::size_t y = 0; y < enterings; ++y) {
          const std::int64_t delta = static_cast<std::int64_t>(lose[leaving[x]]) -
                                     Kept(b, leaving[x], entering[y]) - met[x * enterings + y];
          work += KeptSets();
          const bool fewest =
              static_cast<std::int64_t>(unmet) + delta < static_cast<std::int64_t>(fewest_);
          TChoice& choice = choices[tabu[entering[y]] > step_ && !fewest ? 1 : 0];
          if (delta < choice.Delta) {
            choice.Delta = delta;
            choice.Ties = 0;
          }
          if (delta == choice.Delta && random_.Below(++choice.Ties) == 0) {
            choice.Ticket = b;
            choice.Leaving = leaving[x];
            choice.Entering = entering[y];
          }
        }
      }
    }
    for (int i = 0; i < p_; ++i) mark_[Size(set[Size(i)])] = 0;
    const TChoice& choice = choices[0].Ties != 0 ? choices[0] : choices[1];
    const std::size_t chosen = choice.Ticket;
    work += RemoveCover(chosen);
    int* const points = &blocks_[chosen * Size(k_)];
    *std::find(points, points + k_, choice.Leaving) = choice.Entering;
    in_[chosen * Size(n_) + Size(choice.Leaving)] = 0;
    in_[chosen * Size(n_) + Size(choice.Entering)] = 1;
    work += AddCover(chosen);
    tabu_[chosen * Size(n_) + Size(choice.Leaving)] = step_ + kTenure;
    fewest_ = std::min(fewest_, uncovered_.size());
    (void)work_.Add(work, best);
  }

  // The best swap of a step so far.
  struct TChoice {
    std::int64_t Delta = std::numeric_limits<std::int64_t>::max();
    std::uint32_t Ties = 0;
    std::size_t Ticket = 0;
    int Leaving = 0;
    int Entering = 0;
  };

  // How many p-sets Kept looks at.
  [[nodiscard]] std::uint64_t KeptSets() const {
    if (p_ - t_ - 1 < 0) return 1;
    return Binomial(Size(k_ - 1), Size(t_ - 1)) * Binomial(Size(n_ - k_ - 1), Size(p_ - t_ - 1));
  }

  int n_;
  int k_;
  int t_;
  int p_;
  TSetRanks ranks_;
  TWheelRandom& random_;
  TWork& work_;
  bool all_needed_;
  std::vector<std::uint32_t> cover_;      // by p-set: the tickets that meet it in t points
  std::vector<std::uint32_t> sole_;       // by p-set: those tickets' numbers, exclusive-ored
  std::vector<std::uint32_t> uncovered_;  // the p-sets no ticket meets so
  std::vector<std::uint32_t> where_;      // by p-set: its place in uncovered_
  std::vector<int> blocks_;               // the tickets, k points each
  std::vector<std::uint8_t> in_;          // by ticket and point: 1 where it holds it
  std::vector<std::uint32_t> lose_;       // by ticket and point: the sets only its leaving unmeets
  std::vector<std::uint64_t> tabu_;       // by ticket and point: the step it may come back
  std::vector<std::uint8_t> mark_;        // by point: scratch
  std::vector<int> inside_;
  std::vector<int> outside_;
  std::vector<std::uint32_t> candidates_;
  std::vector<int> unmet_points_;
  std::uint64_t step_ = 0;
  std::size_t fewest_ = 0;  // the fewest unmet p-sets of the attempt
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

namespace {

// Drops a ticket each time `state` meets every p-set, while an attempt at
// one fewer finds a cover within `attempt_work`; the best wheel it had.
TTickets DropWhileCovering(TPartState& state, std::uint64_t attempt_work, std::uint64_t floor) {
  TTickets best = state.Wheel();
  while (best.Count() > floor) {
    state.DropTicket(best.Count());
    if (!state.Search(attempt_work, best.Count())) break;
    best = state.Wheel();
  }
  return best;
}

// `count` tickets of k points drawn uniformly at random.
TTickets RandomTickets(const TWheelShape& shape, std::size_t count, TWheelRandom& random) {
  std::vector<int> points(static_cast<std::size_t>(shape.Points));
  TTickets tickets{shape.TicketSize, {}};
  for (std::size_t b = 0; b < count; ++b) {
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = static_cast<int>(i);
    for (std::size_t i = 0; i < static_cast<std::size_t>(shape.TicketSize); ++i) {
      const std::size_t j = i + random.Below(static_cast<std::uint32_t>(points.size() - i));
      std::swap(points[i], points[j]);
    }
    std::sort(points.begin(), points.begin() + shape.TicketSize);
    tickets.Points.insert(tickets.Points.end(), points.begin(), points.begin() + shape.TicketSize);
  }
  return tickets;
}

// Starts again from random tickets, one fewer than `best`, kRestarts times,
// each given kRestartWork attempts' work to find a first cover; the best
// wheel found.
TTickets Restart(const TWheelShape& shape, TTickets best, std::uint64_t attempt_work,
                 std::uint64_t floor, TWheelRandom& random, TWork& work) {
  for (int restart = 0; restart < kRestarts && best.Count() > floor && !work.Stopped(); ++restart) {
    TPartState state(shape, random, work);
    state.StartFrom(RandomTickets(shape, best.Count() - 1, random));
    if (!state.Search(attempt_work * kRestartWork, best.Count())) continue;
    TTickets found = DropWhileCovering(state, attempt_work, floor);
    if (found.Count() < best.Count()) best = std::move(found);
  }
  return best;
}

// A wheel "3 if 4" from a wheel of Turan's triples: that wheel searched
// (a greedy start and a ticket dropped at each cover), then tickets
// dropped while the 4-sets stay met.
TTickets FromTuranTriples(const TWheelShape& shape, const std::vector<std::uint8_t>& needed,
                          std::uint64_t attempt_work, std::uint64_t floor, TWheelRandom& random,
                          TWork& work) {
  const TWheelShape triples{shape.Points, shape.TicketSize, 3, 3};
  TPartState start(triples, random, work, &needed);
  if (!start.Start(0)) return {};
  const TTickets covering = DropWhileCovering(start, attempt_work, floor);
  TPartState state(shape, random, work);
  state.StartFrom(covering);
  return DropWhileCovering(state, attempt_work, floor);
}

}  // namespace

std::vector<std::uint8_t> TuranTriples(int n) {
  const TSetRanks ranks(n, 3);
  std::vector<std::uint8_t> needed(static_cast<std::size_t>(ranks.Count()), 1);
  const auto part = [n](int point) { return point * 3 / n; };
  std::array<int, 3> set{};
  for (std::uint32_t rank = 0; rank < ranks.Count(); ++rank) {
    ranks.Unrank(rank, set.data());
    std::array<int, 3> in{};
    for (const int point : set) ++in[static_cast<std::size_t>(part(point))];
    bool free = in[0] == 1 && in[1] == 1;
    for (std::size_t i = 0; i < 3; ++i) free = free || (in[i] == 2 && in[(i + 1) % 3] == 1);
    if (free) needed[rank] = 0;
  }
  return needed;
}

std::optional<TTickets> SearchPart(const TWheelShape& shape, std::uint64_t attempt_work,
                                   std::uint64_t floor, TWheelRandom& random, TWork& work) {
  TPartState state(shape, random, work);
  if (!state.Start(0)) return std::nullopt;
  TTickets best = DropWhileCovering(state, attempt_work, floor);
  if (work.Stopped()) return std::nullopt;
  return best;
}

std::optional<TTickets> ImprovePart(const TWheelShape& shape, const TTickets& found,
                                    std::uint64_t attempt_work, std::uint64_t floor,
                                    TWheelRandom& random, TWork& work) {
  TTickets best = found;
  if (shape.Matched == shape.Drawn) {
    best = Restart(shape, best, attempt_work, floor, random, work);
  } else if (shape.Matched == 3 && shape.Drawn == 4 && shape.Points >= kTuranMinPoints) {
    const std::vector<std::uint8_t> needed = TuranTriples(shape.Points);
    for (int round = 0; round < kTuranRounds && !work.Stopped(); ++round) {
      TTickets fewer = FromTuranTriples(shape, needed, attempt_work, floor, random, work);
      if (!work.Stopped() && fewer.Count() < best.Count()) best = std::move(fewer);
    }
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
