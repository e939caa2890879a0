// Wheels: the fewest tickets of K numbers out of a player's V such that
// whenever P of the V are drawn, some ticket matches T of them ("T if P"),
// a covering design for T = P and a lotto design for T < P. Their search, a
// lower bound on their size, their exhaustive check, the share of draws in
// which they do better than they promise, and their placing on the player's
// numbers in a random order. Pure computation: the randomness comes from the
// caller's generator and the search's work is counted, never timed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wheel/part_search.h"
#include "wheel/random.h"

namespace ticketgen {

// The most sets of up to K of the V numbers that the check and the report
// go through, one by one.
inline constexpr std::uint64_t kMaxWheelSubsets = std::uint64_t{1} << 27;

// Why the tool cannot find, check or report a wheel of `shape` (T <= P <= K
// <= V), in a phrase that follows "cannot wheel ...: ", or nothing when it
// can.
std::optional<std::string> WheelOutOfReach(const TWheelShape& shape);

// A lower bound on the tickets of any wheel of `shape`, and the bound's
// name: the Schönheim bound for T = P, else the larger of the counting
// bound (every draw of P must meet a ticket in T) and, for T = 2, the
// Turán bound.
struct TWheelBound {
  std::uint64_t Tickets = 0;
  const char* Name = "";
};
TWheelBound WheelLowerBound(const TWheelShape& shape);

// The Schönheim bound of a covering of the T-sets of V by K-sets:
// ceil(V/K ceil((V-1)/(K-1) ... ceil((V-T+1)/(K-T+1)))).
std::uint64_t SchoenheimBound(int v, int k, int t);

// The default work of an attempt at one ticket fewer, for a part of
// `sets` P-sets; `effort` times as much with --effort.
std::uint64_t AttemptWork(std::uint64_t sets, std::uint32_t effort);

// Searches a wheel of `shape` on the points 0..V-1 (WheelOutOfReach
// nothing): searched whole where that fits, or split in two parts, A
// wheeled "T if P1" and B "T if P + 1 - P1" (P drawn put P1 in A or
// P + 1 - P1 in B), each searched whole or split again, the plan chosen
// by the sizes the searches of its parts find; for T = K, every K of the
// points, with no search. Nothing when the observer stopped it.
std::optional<TTickets> FindWheel(const TWheelShape& shape, std::uint32_t effort,
                                  TWheelRandom& random, const TSearchObserver& observer);

// A set of P points of 0..V-1, ascending, that no ticket meets in T or
// more, or nothing when every one is met: the exhaustive check.
std::optional<std::vector<int>> FirstMissedSet(const TWheelShape& shape, const TTickets& tickets);

// For each m from T to K, how many of the m-subsets of 0..V-1 have a best
// ticket (the one meeting them most) that meets them in t, for t = 0..K:
// Counts[m - T][t].
struct TWheelStatistics {
  int Matched = 0;  // T, the first m
  std::vector<std::vector<std::uint64_t>> Counts;
};
TWheelStatistics BestMatches(const TWheelShape& shape, const TTickets& tickets);

// The tickets of `design` (points 0..V-1) on `numbers` (V of them): the
// points mapped by a uniformly random permutation, each ticket's numbers
// ascending, the tickets in a uniformly random order.
TTickets PlaceWheel(const TTickets& design, std::span<const int> numbers, TWheelRandom& random);

// V numbers of 1..N drawn uniformly at random, ascending.
std::vector<int> RandomNumbers(int v, int n, TWheelRandom& random);

// The report of a wheel on `numbers`: the guarantee proved, the number of
// tickets, the lower bound, and for each m the share of draws of m of the
// numbers in which the best ticket matches each t; each line ended by
// `line_end`.
std::string WheelReport(const TWheelShape& shape, std::size_t tickets,
                        const TWheelStatistics& statistics, std::string_view line_end);

}  // namespace ticketgen
