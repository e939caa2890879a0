// Wheels: the planner that splits a wheel in parts and searches them, the
// lower bounds, the exhaustive check, the best matches of every draw, the
// placing on the player's numbers, and the report.
#include "wheel/wheel.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <span>

#include "wheel/combinations.h"

namespace ticketgen {
namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::size_t Size(int value) { return static_cast<std::size_t>(value); }

std::uint64_t CeilDivide(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// How a part of n points, wheeled "T if p", is made: searched whole, split
// in two, one ticket (no more points than a ticket holds), or none (fewer
// points than p: never p of them drawn).
struct TPlan {
  enum class EKind : std::uint8_t { None, One, Search, Split } Kind = EKind::None;
  int First = 0;  // Split: the points of part A, and its p
  int FirstDrawn = 0;
  std::uint64_t Estimate = 0;  // the tickets it is expected to take
};

// Which parts of a wheel, by (n, p), can be wheeled at all.
class TReach {
 public:
  explicit TReach(const TWheelShape& shape) : k_(shape.TicketSize), t_(shape.Matched) {}

  // Recursive over the parts of a split, at most V deep.
  bool Reachable(int n, int p) {  // NOLINT(misc-no-recursion)
    const auto key = std::pair{n, p};
    if (const auto found = reachable_.find(key); found != reachable_.end()) return found->second;
    bool reachable = n < p || n <= k_ || PartSearchFits(TWheelShape{n, k_, t_, p});
    for (int p1 = t_; !reachable && p1 <= p + 1 - t_; ++p1) {
      for (int a = p1; !reachable && a <= n - (p + 1 - p1); ++a) {
        reachable = Reachable(a, p1) && Reachable(n - a, p + 1 - p1);
      }
    }
    reachable_[key] = reachable;
    return reachable;
  }

 private:
  int k_;
  int t_;
  std::map<std::pair<int, int>, bool> reachable_;
};

// The plans of a wheel's parts, by (n, p). A part searched whole counts
// the size of the best wheel found for it; before any, a covering (p = T)
// or a small part counts its lower bound, and a larger part with p > T its
// lower bound and then, once a plan of least count has it, the size of a
// quick greedy wheel. The
// plan of least count is found; its parts are weighed, searched, or, once
// searched, searched further (ImprovePart), each a step at a time, and so
// again until the plan of least count has only parts searched further:
// every other plan then counts at least as many by what is known of it.
// A part with p > T that can be split is searched whole only as the whole
// wheel: its lower bound is too weak a guide, its search too long.
class TPlanner {
  // A part with p > T of at most this many sets is searched without being
  // weighed first: its search is quick, and its greedy size a poor guide.
  static constexpr std::uint64_t kSmallPart = 4096;

 public:
  TPlanner(const TWheelShape& shape, std::uint32_t effort, TWheelRandom& random, TWork& work)
      : n_(shape.Points),
        k_(shape.TicketSize),
        t_(shape.Matched),
        p_(shape.Drawn),
        effort_(effort),
        reach_(shape),
        random_(random),
        work_(work) {}

  // Plans, weighs and searches until the plan of the whole wheel has only
  // parts searched further; false when the work was stopped.
  bool Settle() {
    for (;;) {
      plans_.clear();
      std::vector<std::pair<int, int>> open;
      CollectOpen(n_, p_, open);
      if (open.empty()) return true;
      if (!std::all_of(open.begin(), open.end(),
                       [this](const auto& key) { return Advance(key); })) {
        return false;
      }
    }
  }

  // The plan of least count by what is known so far.
  // Recursive over the parts of a split, at most V deep.
  const TPlan& Plan(int n, int p) {  // NOLINT(misc-no-recursion)
    const auto key = std::pair{n, p};
    if (const auto found = plans_.find(key); found != plans_.end()) return found->second;
    TPlan plan;
    if (n < p) {
      plan.Kind = TPlan::EKind::None;
    } else if (n <= k_) {
      plan = {TPlan::EKind::One, 0, 0, 1};
    } else {
      plan.Estimate = kSaturated;
      bool splits = false;
      // A split only where its count is below the whole's.
      for (int p1 = t_; p > t_ && p1 <= p + 1 - t_; ++p1) {
        const int p2 = p + 1 - p1;
        for (int a = p1; a <= n - p2; ++a) {
          if (!reach_.Reachable(a, p1) || !reach_.Reachable(n - a, p2)) continue;
          splits = true;
          const std::uint64_t estimate = Plan(a, p1).Estimate + Plan(n - a, p2).Estimate;
          if (estimate < plan.Estimate) plan = {TPlan::EKind::Split, a, p1, estimate};
        }
      }
      const TWheelShape part{n, k_, t_, p};
      if (PartSearchFits(part) && (p == t_ || !splits || (n == n_ && p == p_))) {
        const std::uint64_t whole = Count(key, part);
        if (whole <= plan.Estimate) plan = {TPlan::EKind::Search, 0, 0, whole};
      }
    }
    return plans_[key] = plan;
  }

  // The best wheel found for the part (n, p), searched whole.
  [[nodiscard]] const TTickets& Searched(int n, int p) const { return parts_.at({n, p}).Wheel; }

 private:
  // What is known of a part searched whole: the best wheel found, and
  // whether it was searched further.
  struct TPart {
    TTickets Wheel;  // cppcheck-suppress unusedStructMember
    bool Further = false;
  };

  // What a part searched whole counts, by what is known of it.
  [[nodiscard]] std::uint64_t Count(const std::pair<int, int>& key, const TWheelShape& part) const {
    if (const auto found = parts_.find(key); found != parts_.end())
      return found->second.Wheel.Count();
    if (const auto found = greedy_.find(key); found != greedy_.end()) return found->second;
    return WheelLowerBound(part).Tickets;
  }

  // The parts of the plan of (n, p) searched whole and not yet searched
  // further, in the plan's order, each once.
  void CollectOpen(int n, int p,  // NOLINT(misc-no-recursion): as deep as the plan
                   std::vector<std::pair<int, int>>& open) {
    const TPlan plan = Plan(n, p);
    if (plan.Kind == TPlan::EKind::Search) {
      const auto key = std::pair{n, p};
      const auto found = parts_.find(key);
      if ((found == parts_.end() || !found->second.Further) &&
          std::find(open.begin(), open.end(), key) == open.end()) {
        open.push_back(key);
      }
    } else if (plan.Kind == TPlan::EKind::Split) {
      CollectOpen(plan.First, plan.FirstDrawn, open);
      CollectOpen(n - plan.First, p + 1 - plan.FirstDrawn, open);
    }
  }

  // The next step for a part: a part with p > T and more than kSmallPart
  // sets first weighed by a quick greedy wheel, then searched, then
  // searched further. False when the work was stopped.
  bool Advance(const std::pair<int, int>& key) {
    const auto [n, p] = key;
    const TWheelShape part{n, k_, t_, p};
    const std::uint64_t attempt = AttemptWork(Binomial(Size(n), Size(p)), effort_);
    const std::uint64_t floor = WheelLowerBound(part).Tickets;
    const auto found = parts_.find(key);
    if (found != parts_.end()) {
      auto better = ImprovePart(part, found->second.Wheel, attempt, floor, random_, work_);
      if (!better) return false;
      found->second = {std::move(*better), true};
      return true;
    }
    if (p > t_ && !greedy_.contains(key) && !(n == n_ && p == p_) &&
        Binomial(Size(n), Size(p)) > kSmallPart) {
      const std::size_t size = GreedyPartSize(part, random_, work_);
      if (work_.Stopped()) return false;
      greedy_.emplace(key, size);
      return true;
    }
    auto wheel = SearchPart(part, attempt, floor, random_, work_);
    if (!wheel) return false;
    parts_.emplace(key, TPart{std::move(*wheel), false});
    return true;
  }

  int n_;
  int k_;
  int t_;
  int p_;
  std::uint32_t effort_;
  TReach reach_;
  TWheelRandom& random_;
  TWork& work_;
  std::map<std::pair<int, int>, TPlan> plans_;
  std::map<std::pair<int, int>, TPart> parts_;
  std::map<std::pair<int, int>, std::uint64_t> greedy_;  // sizes of quick greedy wheels
};

// Adds the tickets of the part of the points `points` wheeled "T if p" by
// its plan to `wheel` (every part searched whole already searched); `all`
// are the wheel's points, for filling a ticket of a part smaller than one.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the plan
void AddByPlan(TPlanner& planner, std::span<const int> points, int p, std::span<const int> all,
               int ticket_size, TTickets& wheel) {
  const int n = static_cast<int>(points.size());
  const TPlan plan = planner.Plan(n, p);
  switch (plan.Kind) {
    case TPlan::EKind::None:
      return;
    case TPlan::EKind::One: {
      std::vector<int> ticket(points.begin(), points.end());
      for (const int point : all) {
        if (static_cast<int>(ticket.size()) == ticket_size) break;
        if (std::find(points.begin(), points.end(), point) == points.end()) ticket.push_back(point);
      }
      wheel.Points.insert(wheel.Points.end(), ticket.begin(), ticket.end());
      return;
    }
    case TPlan::EKind::Search:
      for (const int point : planner.Searched(n, p).Points) {
        wheel.Points.push_back(points[Size(point)]);
      }
      return;
    case TPlan::EKind::Split:
      break;
  }
  AddByPlan(planner, points.first(Size(plan.First)), plan.FirstDrawn, all, ticket_size, wheel);
  AddByPlan(planner, points.subspan(Size(plan.First)), p + 1 - plan.FirstDrawn, all, ticket_size,
            wheel);
}

// The edges of the complete r-partite graph on v vertices with parts as
// equal as can be (Turán's graph): the most edges a graph on v vertices
// has without r + 1 of them all joined.
std::uint64_t TuranEdges(int v, int r) {
  const std::uint64_t all = Binomial(Size(v), 2);
  std::uint64_t inside = 0;
  for (int part = 0; part < r; ++part) {
    const int size = v / r + (part < v % r ? 1 : 0);
    inside += Binomial(Size(size), 2);
  }
  return all - inside;
}

}  // namespace

std::uint64_t SchoenheimBound(int v, int k, int t) {
  std::uint64_t bound = 1;
  for (int i = t - 1; i >= 0; --i) {
    const auto vi = static_cast<std::uint64_t>(v - i);
    if (bound > kSaturated / vi) return kSaturated;
    bound = CeilDivide(vi * bound, static_cast<std::uint64_t>(k - i));
  }
  return bound;
}

TWheelBound WheelLowerBound(const TWheelShape& shape) {
  const int v = shape.Points;
  const int k = shape.TicketSize;
  const int t = shape.Matched;
  const int p = shape.Drawn;
  if (v < p) return {0, "counting"};
  if (t == p) return {SchoenheimBound(v, k, t), "Schoenheim"};
  // Each ticket meets sum over i >= t of C(K, i) C(V - K, P - i) draws of P.
  std::uint64_t met = 0;
  for (int i = t; i <= std::min(k, p); ++i) {
    met += Binomial(Size(k), Size(i)) * Binomial(Size(v - k), Size(p - i));
  }
  if (met == 0) return {0, "counting"};  // T > K: no ticket meets a draw in T
  TWheelBound bound{CeilDivide(Binomial(Size(v), Size(p)), met), "counting"};
  if (t == 2) {
    // The pairs inside tickets make a graph in which no P numbers are
    // all apart: its complement has no P vertices all joined, so at most
    // Turán's edges, and the tickets hold at least the rest.
    const std::uint64_t pairs = Binomial(Size(v), 2) - TuranEdges(v, p - 1);
    const std::uint64_t turan = CeilDivide(pairs, Binomial(Size(k), 2));
    if (turan > bound.Tickets) bound = {turan, "Turan"};
  }
  return bound;
}

std::optional<std::string> WheelOutOfReach(const TWheelShape& shape) {
  std::uint64_t subsets = 0;
  for (int m = 0; m <= shape.TicketSize; ++m) {
    subsets += Binomial(Size(shape.Points), Size(m));
    if (subsets > kMaxWheelSubsets) {
      return "its " + std::to_string(shape.Points) + " numbers have more than " +
             std::to_string(kMaxWheelSubsets) + " sets of up to " +
             std::to_string(shape.TicketSize) + " to check and report";
    }
  }
  if (!TReach(shape).Reachable(shape.Points, shape.Drawn)) {
    return "its " + std::to_string(Binomial(Size(shape.Points), Size(shape.Drawn))) + " sets of " +
           std::to_string(shape.Drawn) +
           " numbers are more than the search keeps or weighs in one move, and split in parts "
           "they still are";
  }
  return std::nullopt;
}

std::uint64_t AttemptWork(std::uint64_t sets, std::uint32_t effort) {
  return std::max<std::uint64_t>(std::uint64_t{1} << 24, sets << 12) * effort;
}

std::optional<TTickets> FindWheel(const TWheelShape& shape, std::uint32_t effort,
                                  TWheelRandom& random, const TSearchObserver& observer) {
  if (shape.Matched == shape.TicketSize) {
    // "K if K": a draw of K is matched in K by itself alone, so every K of
    // the points is a ticket, and they are the wheel: nothing to search.
    TTickets every{shape.TicketSize, {}};
    ForEachCombination(Size(shape.Points), Size(shape.TicketSize),
                       [&](std::span<const std::size_t> set) {
                         for (const std::size_t point : set) {
                           every.Points.push_back(static_cast<int>(point));
                         }
                       });
    return every;
  }
  TWork work(observer);
  TPlanner planner(shape, effort, random, work);
  if (!planner.Settle()) return std::nullopt;
  std::vector<int> points(Size(shape.Points));
  std::iota(points.begin(), points.end(), 0);
  TTickets wheel{shape.TicketSize, {}};
  AddByPlan(planner, points, shape.Drawn, points, shape.TicketSize, wheel);
  return wheel;
}

namespace {

// The sets of points of 0..V-1 in turn, each with the most points a ticket
// has in it: `visit(depth, chosen, most)` for each set of 1..depth_limit
// points; it returns false to go no deeper below that set.
class TSubsetWalk {
 public:
  TSubsetWalk(const TWheelShape& shape, const TTickets& tickets)
      : v_(shape.Points), of_point_(Size(shape.Points)), count_(tickets.Count(), 0) {
    const std::size_t k = Size(tickets.TicketSize);
    for (std::size_t ticket = 0; ticket < tickets.Count(); ++ticket) {
      for (std::size_t i = 0; i < k; ++i) {
        of_point_[Size(tickets.Points[ticket * k + i])].push_back(
            static_cast<std::uint32_t>(ticket));
      }
    }
  }

  // Depth first, each set's points ascending, the sets in ascending order:
  // below the set chosen, the next point to try is `point`; past the last
  // one, the walk goes back up to try the chosen set's last point's next.
  template <typename Visit>
  void Walk(int depth_limit, Visit&& visit) {
    chosen_.clear();
    most_.clear();
    int point = 0;
    for (;;) {
      if (point <= v_ - 1) {
        const int depth = static_cast<int>(chosen_.size()) + 1;
        int here = most_.empty() ? 0 : most_.back();
        for (const std::uint32_t ticket : of_point_[Size(point)]) {
          here = std::max(here, static_cast<int>(++count_[ticket]));
        }
        chosen_.push_back(point);
        most_.push_back(here);
        if (visit(depth, std::span<const int>(chosen_), here) && depth < depth_limit) {
          ++point;  // the first point of the sets below
          continue;
        }
      } else if (chosen_.empty()) {
        return;
      }
      // Done below the set chosen: its last point's next.
      point = chosen_.back();
      for (const std::uint32_t ticket : of_point_[Size(point)]) --count_[ticket];
      chosen_.pop_back();
      most_.pop_back();
      ++point;
    }
  }

 private:
  int v_;
  std::vector<std::vector<std::uint32_t>> of_point_;  // the tickets holding each point
  std::vector<std::uint8_t> count_;                   // by ticket: its points chosen
  std::vector<int> chosen_;
  std::vector<int> most_;  // by point chosen: the most points a ticket has of the set up to it
};

// For a wheel "K if K", whose draws are met only by tickets equal to them:
// by rank of each set of K of the points (TSetRanks), whether a ticket is
// that set. A ticket with a point twice, or one past V, is none of them.
std::vector<std::uint8_t> TicketsByRank(const TWheelShape& shape, const TTickets& tickets) {
  const TSetRanks ranks(shape.Points, shape.TicketSize);
  std::vector<std::uint8_t> held(static_cast<std::size_t>(ranks.Count()), 0);
  const std::size_t k = Size(shape.TicketSize);
  std::vector<int> ticket(k);
  for (std::size_t t = 0; t < tickets.Count(); ++t) {
    const auto first = tickets.Points.begin() + static_cast<std::ptrdiff_t>(t * k);
    std::copy(first, first + static_cast<std::ptrdiff_t>(k), ticket.begin());
    std::sort(ticket.begin(), ticket.end());
    if (ticket.front() < 0 || ticket.back() >= shape.Points ||
        std::adjacent_find(ticket.begin(), ticket.end()) != ticket.end()) {
      continue;
    }
    held[ranks.Rank(ticket.data())] = 1;
  }
  return held;
}

// For a wheel "K if K": the first set of K of the points, in ascending
// order, that is no ticket; the walk over the sets would take as long as
// the sets times the tickets of a point, and the tickets are all the sets.
std::optional<std::vector<int>> FirstSetNoTicketIs(const TWheelShape& shape,
                                                   const TTickets& tickets) {
  const std::vector<std::uint8_t> held = TicketsByRank(shape, tickets);
  const TSetRanks ranks(shape.Points, shape.TicketSize);
  std::optional<std::vector<int>> missed;
  std::vector<int> set(Size(shape.TicketSize));
  ForEachCombination(Size(shape.Points), Size(shape.TicketSize),
                     [&](std::span<const std::size_t> chosen) {
                       if (missed) return;
                       std::transform(chosen.begin(), chosen.end(), set.begin(),
                                      [](std::size_t point) { return static_cast<int>(point); });
                       if (held[ranks.Rank(set.data())] == 0) missed = set;
                     });
  return missed;
}

}  // namespace

std::optional<std::vector<int>> FirstMissedSet(const TWheelShape& shape, const TTickets& tickets) {
  if (shape.Matched == shape.TicketSize) return FirstSetNoTicketIs(shape, tickets);
  std::optional<std::vector<int>> missed;
  TSubsetWalk walk(shape, tickets);
  // Below a set that a ticket meets in T points every larger one is met.
  walk.Walk(shape.Drawn, [&](int depth, std::span<const int> chosen, int most) {
    if (missed) return false;
    if (most >= shape.Matched) return false;
    if (depth == shape.Drawn) missed.emplace(chosen.begin(), chosen.end());
    return true;
  });
  return missed;
}

TWheelStatistics BestMatches(const TWheelShape& shape, const TTickets& tickets) {
  TWheelStatistics statistics;
  statistics.Matched = shape.Matched;
  statistics.Counts.assign(Size(shape.TicketSize - shape.Matched + 1),
                           std::vector<std::uint64_t>(Size(shape.TicketSize) + 1, 0));
  if (shape.Matched == shape.TicketSize && !FirstSetNoTicketIs(shape, tickets)) {
    // Every set of K is a ticket, so each draw of K is matched in K.
    statistics.Counts[0][Size(shape.TicketSize)] =
        Binomial(Size(shape.Points), Size(shape.TicketSize));
    return statistics;
  }
  TSubsetWalk walk(shape, tickets);
  walk.Walk(shape.TicketSize, [&](int depth, std::span<const int>, int most) {
    if (depth >= shape.Matched) ++statistics.Counts[Size(depth - shape.Matched)][Size(most)];
    return true;
  });
  return statistics;
}

TTickets PlaceWheel(const TTickets& design, std::span<const int> numbers, TWheelRandom& random) {
  std::vector<int> place(numbers.begin(), numbers.end());
  random.Shuffle(std::span<int>(place));
  const std::size_t k = Size(design.TicketSize);
  std::vector<std::size_t> order(design.Count());
  std::iota(order.begin(), order.end(), 0);
  random.Shuffle(std::span<std::size_t>(order));
  TTickets placed{design.TicketSize, {}};
  placed.Points.reserve(design.Points.size());
  for (const std::size_t ticket : order) {
    const auto start = placed.Points.size();
    for (std::size_t i = 0; i < k; ++i) {
      placed.Points.push_back(place[Size(design.Points[ticket * k + i])]);
    }
    std::sort(placed.Points.begin() + static_cast<std::ptrdiff_t>(start), placed.Points.end());
  }
  return placed;
}

std::vector<int> RandomNumbers(int v, int n, TWheelRandom& random) {
  std::vector<int> pool(Size(n));
  std::iota(pool.begin(), pool.end(), 1);
  // The first v places of a Fisher-Yates shuffle.
  for (std::size_t i = 0; i < Size(v); ++i) {
    const std::size_t j = i + random.Below(static_cast<std::uint32_t>(Size(n) - i));
    std::swap(pool[i], pool[j]);
  }
  pool.resize(Size(v));
  std::sort(pool.begin(), pool.end());
  return pool;
}

namespace {

// count / total as a percentage with two decimals, rounded half up:
// "87.27".
std::string Percent(std::uint64_t count, std::uint64_t total) {
  const std::uint64_t hundredths = (count * 20000 + total) / (2 * total);
  const std::string decimals = std::to_string(100 + hundredths % 100).substr(1);
  return std::to_string(hundredths / 100) + "." + decimals;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string WheelReport(const TWheelShape& shape, std::size_t tickets,
                        const TWheelStatistics& statistics, std::string_view line_end) {
  const std::string v = std::to_string(shape.Points);
  const std::string eol(line_end);
  std::string report = "guarantee: " + std::to_string(shape.Matched) + " if " +
                       std::to_string(shape.Drawn) + ", proved for each of the " +
                       std::to_string(Binomial(Size(shape.Points), Size(shape.Drawn))) +
                       " draws of " + std::to_string(shape.Drawn) + " of the " + v + " numbers" +
                       eol;
  report += "tickets: " + std::to_string(tickets) + eol;
  const TWheelBound bound = WheelLowerBound(shape);
  report += std::string(bound.Name) + " bound: " + std::to_string(bound.Tickets) + eol;
  // Columns from the fewest matches any row shows to K.
  std::size_t first = Size(shape.TicketSize);
  for (const auto& row : statistics.Counts) {
    for (std::size_t t = 0; t < row.size(); ++t) {
      if (row[t] != 0) first = std::min(first, t);
    }
  }
  constexpr std::size_t kWidth = 8;
  report += "drawn of the " + v + ": % of such draws whose best ticket matches" + eol;
  std::string header = RightAligned("drawn", kWidth);
  for (std::size_t t = first; t <= Size(shape.TicketSize); ++t) {
    header += RightAligned(std::to_string(t), kWidth);
  }
  report += header + eol;
  for (std::size_t row = 0; row < statistics.Counts.size(); ++row) {
    const std::size_t m = Size(statistics.Matched) + row;
    const auto& counts = statistics.Counts[row];
    const std::uint64_t total = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    std::string line = RightAligned(std::to_string(m), kWidth);
    for (std::size_t t = first; t <= m && total != 0; ++t) {
      line += RightAligned(Percent(counts[t], total), kWidth);
    }
    report += line + eol;
  }
  return report;
}

}  // namespace ticketgen
