// The search for one wheel of points 0..n-1: tickets of k points such that
// every p of the n points meet some ticket in t or more ("t if p"). A greedy
// start, then a tabu search on the count of p-sets no ticket meets in t
// points, a move taking one point of one ticket out for another, weighed
// from tables of what each point of each ticket alone keeps met; each time
// that count reaches 0 the wheel is kept and a ticket dropped, until an
// attempt at one ticket fewer spends its work without a cover. Searched
// further, it starts again from random tickets, and a "3 if 4" wheel from
// one of the triples of Turan's construction. Pure computation: the
// randomness comes from the caller's generator, the work is counted, never
// timed, so that the same generator gives the same wheel on every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "wheel/random.h"

namespace ticketgen {

// A wheel's shape: tickets of `TicketSize` numbers out of `Points`, every
// `Drawn` of them meeting a ticket in `Matched` or more.
struct TWheelShape {
  int Points = 0;      // V (or a part's n)
  int TicketSize = 0;  // K
  int Matched = 0;     // T
  int Drawn = 0;       // P
};

// Tickets, each `TicketSize` points in a row.
struct TTickets {
  int TicketSize = 0;
  std::vector<int> Points;
  [[nodiscard]] std::size_t Count() const {
    return TicketSize == 0 ? 0 : Points.size() / static_cast<std::size_t>(TicketSize);
  }
};

// Told of the search's headway every few million units of work: the size of
// the best wheel so far and the work done of all there is to do; returns
// false to end the search at once.
using TSearchObserver = std::function<bool(std::size_t best, std::uint64_t done)>;

// The work of a search, counted: one unit per p-set looked at, per ticket
// compared with a p-set, per point weighed.
class TWork {
 public:
  explicit TWork(TSearchObserver observer) : observer_(std::move(observer)) {}
  // Adds `units`; false once the observer has asked to stop.
  bool Add(std::uint64_t units, std::size_t best) {
    done_ += units;
    if (done_ >= next_report_) {
      next_report_ = done_ + kReportEvery;
      if (observer_ && !observer_(best, done_)) stopped_ = true;
    }
    return !stopped_;
  }
  [[nodiscard]] std::uint64_t Done() const { return done_; }
  [[nodiscard]] bool Stopped() const { return stopped_; }
  void Stop() { stopped_ = true; }

  static constexpr std::uint64_t kReportEvery = std::uint64_t{1} << 22;

 private:
  TSearchObserver observer_;
  std::uint64_t done_ = 0;
  std::uint64_t next_report_ = kReportEvery;
  bool stopped_ = false;
};

// Whether the part search can take the shape directly: its p-sets fit in
// memory and a move looks at few enough of them.
bool PartSearchFits(const TWheelShape& shape);

// The number of p-sets one move looks at: C(k - 1, t - 1) C(n - k - 1, p - t),
// for each of the two points it swaps.
std::uint64_t SetsPerMove(const TWheelShape& shape);

// Searches a wheel of `shape` (n >= k, t <= p <= k, PartSearchFits): a
// greedy start, then a ticket dropped at each cover, an attempt at one
// ticket fewer given `attempt_work` units and the search ending where it
// finds no cover, or at `floor` tickets. Nothing when `work` was stopped.
std::optional<TTickets> SearchPart(const TWheelShape& shape, std::uint64_t attempt_work,
                                   std::uint64_t floor, TWheelRandom& random, TWork& work);

// Seeks a wheel of `shape` with fewer tickets than `found`, a wheel
// SearchPart found: searches that start again from random tickets, and
// for "3 if 4" one from a wheel of Turan's triples. The best wheel of
// all, or nothing when `work` was stopped.
std::optional<TTickets> ImprovePart(const TWheelShape& shape, const TTickets& found,
                                    std::uint64_t attempt_work, std::uint64_t floor,
                                    TWheelRandom& random, TWork& work);

// For "3 if 4" on n points: by rank among the triples of 0..n-1, 1 for the
// triples a wheel must hold, so that every 4 points hold one, by Turan's
// construction: the points in three parts V0, V1, V2 as equal as can be,
// and every triple needed but those with a point in each part or two in Vi
// and one in Vi+1, a family with no 4 points all of whose triples are in
// it.
std::vector<std::uint8_t> TuranTriples(int n);

// The size of a quick greedy wheel of `shape`, its tickets built point by
// point: a first estimate of what a search finds, for choosing how to split
// a wheel.
std::size_t GreedyPartSize(const TWheelShape& shape, TWheelRandom& random, TWork& work);

}  // namespace ticketgen
