// Tests of the wheel module: the sizes the search reaches, the bounds, the
// exhaustive check against a plain one, the same wheel from the same seed,
// the uniformity of a wheel of random numbers, and the report.
#include "wheel/wheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "wheel/combinations.h"
#include "wheel/wheel_text.h"

namespace ticketgen {
namespace {

TIsaacState Seeded(std::uint8_t seed) {
  std::array<std::uint8_t, kIsaacSeedBytes> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(seed * 31u + i);
  }
  TIsaacState state;
  IsaacSeedFromBytes(state, bytes);
  return state;
}

TTickets Find(const TWheelShape& shape, std::uint8_t seed) {
  TIsaacState state = Seeded(seed);
  TWheelRandom random(state);
  return *FindWheel(shape, 1, random, nullptr);
}

// Whether every P-set of 0..V-1 meets a ticket in T points, plainly: each
// set against each ticket.
bool PlainlyCovers(const TWheelShape& shape, const TTickets& tickets) {
  bool all = true;
  ForEachCombination(static_cast<std::size_t>(shape.Points), static_cast<std::size_t>(shape.Drawn),
                     [&](std::span<const std::size_t> set) {
                       bool met = false;
                       for (std::size_t t = 0; t < tickets.Count() && !met; ++t) {
                         int common = 0;
                         for (int i = 0; i < shape.TicketSize; ++i) {
                           const auto point = static_cast<std::size_t>(
                               tickets.Points[t * static_cast<std::size_t>(shape.TicketSize) +
                                              static_cast<std::size_t>(i)]);
                           common += std::count(set.begin(), set.end(), point) > 0 ? 1 : 0;
                         }
                         met = common >= shape.Matched;
                       }
                       all = all && met;
                     });
  return all;
}

TEST(WheelBounds, SchoenheimAndOthers) {
  EXPECT_EQ(SchoenheimBound(8, 5, 4), 18u);
  EXPECT_EQ(SchoenheimBound(11, 5, 4), 66u);
  EXPECT_EQ(SchoenheimBound(12, 6, 3), 14u);
  EXPECT_EQ(SchoenheimBound(10, 6, 5), 44u);
  EXPECT_EQ(SchoenheimBound(22, 6, 3), 77u);
  EXPECT_EQ(WheelLowerBound({59, 6, 2, 6}).Tickets, 22u);
  EXPECT_STREQ(WheelLowerBound({59, 6, 2, 6}).Name, "Turan");
  EXPECT_EQ(WheelLowerBound({49, 6, 3, 6}).Tickets, 54u);
  EXPECT_STREQ(WheelLowerBound({12, 6, 3, 3}).Name, "Schoenheim");
  // 20 draws of 3 of 6, each ticket meeting 9 in 2 and one in 3.
  EXPECT_EQ(WheelLowerBound({6, 3, 2, 3}).Tickets, 2u);
}

// The published best sizes of small coverings, at the default work; and
// never below the lower bound. Searches of about a second in all, natively.
TEST(FindWheel, ReachesThePublishedSizes) {
  struct Case {
    TWheelShape shape;
    std::size_t best;
  };
  // And the Steiner system S(5, 6, 12), at the Schoenheim bound: found from
  // random tickets, not from the greedy start.
  for (const Case& c : {Case{{8, 5, 4, 4}, 20}, Case{{11, 5, 4, 4}, 66}, Case{{12, 6, 3, 3}, 15},
                        Case{{10, 6, 5, 5}, 50}, Case{{12, 6, 5, 5}, 132}}) {
    const TTickets wheel = Find(c.shape, 1);
    EXPECT_LE(wheel.Count(), c.best) << c.shape.Points << " " << c.shape.TicketSize;
    EXPECT_GE(wheel.Count(), WheelLowerBound(c.shape).Tickets);
    EXPECT_FALSE(FirstMissedSet(c.shape, wheel));
  }
}

// The whole 6/59 pool "2 if 6" at its proved optimum, 27 tickets: five
// parts "2 if 2" (six numbers drawn put two in one), of the sizes whose
// searched coverings take the fewest tickets, 14, 14, 14, 9 and 8.
TEST(FindWheel, SplitsByTheSizesItsSearchesFind) {
  const TWheelShape shape{59, 6, 2, 6};
  const TTickets wheel = Find(shape, 1);
  EXPECT_EQ(wheel.Count(), 27u);
  EXPECT_FALSE(FirstMissedSet(shape, wheel));
}

// Turan's triples for "3 if 4": every 4 points hold a needed triple, and
// the triples left out are those of Turan's construction, for 27 points
// 9 * 9 * 9 with a point in each part and 3 * 36 * 9 with two in one part
// and one in the next.
TEST(TuranTriples, MeetEvery4PointsAndLeaveOutTuransConstruction) {
  for (const int n : {7, 10, 27}) {
    const std::vector<std::uint8_t> needed = TuranTriples(n);
    ASSERT_EQ(needed.size(), Binomial(static_cast<std::size_t>(n), 3));
    const TSetRanks triples(n, 3);
    bool all = true;
    ForEachCombination(static_cast<std::size_t>(n), 4, [&](std::span<const std::size_t> set) {
      bool held = false;
      ForEachCombination(4, 3, [&](std::span<const std::size_t> three) {
        std::array<int, 3> points{};
        for (std::size_t i = 0; i < 3; ++i) points[i] = static_cast<int>(set[three[i]]);
        held = held || needed[triples.Rank(points.data())] != 0;
      });
      all = all && held;
    });
    EXPECT_TRUE(all) << n;
  }
  const std::vector<std::uint8_t> needed = TuranTriples(27);
  EXPECT_EQ(std::count(needed.begin(), needed.end(), 0), 729 + 972);
}

// The check agrees with a plain one, on wheels found and on the same wheels
// without one ticket, which then miss at least one set.
TEST(FirstMissedSet, AgreesWithAPlainCheck) {
  for (const TWheelShape shape : {TWheelShape{9, 4, 2, 3}, TWheelShape{8, 4, 3, 3},
                                  TWheelShape{10, 5, 2, 4}, TWheelShape{9, 3, 2, 2}}) {
    const TTickets wheel = Find(shape, 2);
    ASSERT_TRUE(PlainlyCovers(shape, wheel));
    EXPECT_FALSE(FirstMissedSet(shape, wheel));
    for (std::size_t drop = 0; drop < wheel.Count(); ++drop) {
      TTickets fewer = wheel;
      const auto k = static_cast<std::ptrdiff_t>(shape.TicketSize);
      fewer.Points.erase(fewer.Points.begin() + static_cast<std::ptrdiff_t>(drop) * k,
                         fewer.Points.begin() + static_cast<std::ptrdiff_t>(drop + 1) * k);
      const auto missed = FirstMissedSet(shape, fewer);
      EXPECT_EQ(missed.has_value(), !PlainlyCovers(shape, fewer));
      if (missed) {
        // The set it names is one no ticket meets in T.
        int best = 0;
        for (std::size_t t = 0; t < fewer.Count(); ++t) {
          int common = 0;
          for (std::ptrdiff_t i = 0; i < k; ++i) {
            common += static_cast<int>(std::count(
                missed->begin(), missed->end(),
                fewer.Points[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t) * k + i)]));
          }
          best = std::max(best, common);
        }
        EXPECT_LT(best, shape.Matched);
      }
    }
  }
}

// The check and the statistics against a reference of their own: sets of
// tickets whose missed P-sets and best matches were found with itertools
// (tests/wheel_reference.py), among them sets missing exactly one P-set,
// first, last or in the middle in ascending order, and sets missing many.
TEST(FirstMissedSet, AgreesWithAnItertoolsReference) {
  struct Fixture {
    const char* name;
    TWheelShape shape;
    TTickets tickets;
    std::size_t missed;  // how many P-sets no ticket meets in T
    std::vector<int> first_missed;
    std::vector<std::vector<std::uint64_t>> counts;
  };
  const std::vector<Fixture> fixtures = {
#include "wheel/wheel_reference_fixtures.inc"
  };
  ASSERT_GT(fixtures.size(), 40u);
  std::size_t missing_one = 0;
  for (const Fixture& f : fixtures) {
    const auto missed = FirstMissedSet(f.shape, f.tickets);
    EXPECT_EQ(missed.has_value(), f.missed != 0) << f.name << " " << f.shape.Points;
    // Walked in ascending order, the first set missed is the reference's.
    if (missed) {
      EXPECT_EQ(*missed, f.first_missed) << f.name << " " << f.shape.Points;
    }
    const TWheelStatistics statistics = BestMatches(f.shape, f.tickets);
    EXPECT_EQ(statistics.Matched, f.shape.Matched);
    EXPECT_EQ(statistics.Counts, f.counts) << f.name << " " << f.shape.Points;
    missing_one += f.missed == 1 ? 1 : 0;
  }
  EXPECT_GT(missing_one, 20u);
}

// A function of the seed alone: the same tickets from the same seed, on
// every machine (the digest was taken on x86-64).
// "K if K" is every ticket of K of the numbers, made without a search:
// the observer of the search's work is never told of any.
TEST(FindWheel, KIfKIsEveryTicketWithoutASearch) {
  for (const TWheelShape shape : {TWheelShape{25, 5, 5, 5}, TWheelShape{6, 6, 6, 6}}) {
    TIsaacState state = Seeded(1);
    TWheelRandom random(state);
    bool searched = false;
    const auto wheel = FindWheel(shape, 1, random, [&](std::size_t, std::uint64_t) {
      searched = true;
      return false;
    });
    ASSERT_TRUE(wheel) << shape.Points;
    EXPECT_FALSE(searched);
    EXPECT_EQ(wheel->Count(), Binomial(static_cast<std::size_t>(shape.Points),
                                       static_cast<std::size_t>(shape.TicketSize)));
    EXPECT_FALSE(FirstMissedSet(shape, *wheel));
  }
}

TEST(FindWheel, SameSeedSameWheel) {
  const TWheelShape shape{12, 6, 3, 4};
  const TTickets first = Find(shape, 3);
  EXPECT_EQ(first.Points, Find(shape, 3).Points);
  std::uint64_t digest = 14695981039346656037u;
  for (const int point : first.Points) {
    digest = (digest ^ static_cast<std::uint64_t>(point)) * 1099511628211u;
  }
  EXPECT_EQ(digest, 16107030857800377479u) << first.Count();
}

// Each number of a 12-number pool is as frequent as any other over many
// wheels of 5 random numbers: chi-square with 11 degrees of freedom below
// 31.26 (p = 0.001).
TEST(PlaceWheel, RandomNumbersAreUniform) {
  const TWheelShape shape{5, 3, 2, 2};
  const TTickets design = Find(shape, 4);
  TIsaacState state = Seeded(5);
  TWheelRandom random(state);
  std::array<double, 13> counts{};
  double all = 0;
  for (int wheel = 0; wheel < 2000; ++wheel) {
    const std::vector<int> numbers = RandomNumbers(5, 12, random);
    const TTickets placed = PlaceWheel(design, numbers, random);
    for (const int number : placed.Points) {
      ++counts[static_cast<std::size_t>(number)];
      ++all;
    }
  }
  double chi_square = 0;
  for (int number = 1; number <= 12; ++number) {
    const double expected = all / 12;
    const double d = counts[static_cast<std::size_t>(number)] - expected;
    chi_square += d * d / expected;
  }
  EXPECT_LT(chi_square, 31.26);
}

// A wheel of the player's numbers shows no pattern of its own: the number
// placed on a design's point (here the one every ticket holds) is uniform
// over the numbers, and so is the place among the tickets written of a
// ticket unlike the others (here the one apart from the rest); chi-square
// below 18.47 (4 degrees of freedom) and 13.82 (2), p = 0.001.
TEST(PlaceWheel, NumbersAndOrderAreUniform) {
  const TTickets star{3, {0, 1, 2, 0, 3, 4, 0, 1, 3}};
  const TTickets apart{2, {0, 1, 0, 2, 3, 4}};
  const std::vector<int> numbers{4, 9, 17, 30, 41};
  TIsaacState state = Seeded(6);
  TWheelRandom random(state);
  constexpr int kWheels = 3000;
  std::array<double, 5> centre{};
  std::array<double, 3> place{};
  for (int wheel = 0; wheel < kWheels; ++wheel) {
    const TTickets placed = PlaceWheel(star, numbers, random);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (std::count(placed.Points.begin(), placed.Points.end(), numbers[i]) == 3) ++centre[i];
    }
    const TTickets ordered = PlaceWheel(apart, numbers, random);
    for (std::size_t t = 0; t < ordered.Count(); ++t) {
      const int first = ordered.Points[2 * t];
      const int second = ordered.Points[2 * t + 1];
      const auto held = [&](int number) {
        return std::count(ordered.Points.begin(), ordered.Points.end(), number);
      };
      if (held(first) == 1 && held(second) == 1) ++place[t];
    }
  }
  const auto chi_square = [](auto counts) {
    double all = 0;
    for (const double count : counts) all += count;
    double sum = 0;
    for (const double count : counts) {
      const double d = count - all / static_cast<double>(counts.size());
      sum += d * d / (all / static_cast<double>(counts.size()));
    }
    return sum;
  };
  EXPECT_LT(chi_square(centre), 18.47);
  EXPECT_LT(chi_square(place), 13.82);
  EXPECT_EQ(centre[0] + centre[1] + centre[2] + centre[3] + centre[4], kWheels);
  EXPECT_EQ(place[0] + place[1] + place[2], kWheels);
}

TEST(WheelReport, ShowsTheGuaranteeTheBoundAndTheShares) {
  const TWheelShape shape{7, 3, 2, 2};
  // The Fano plane: every pair in exactly one line.
  const TTickets fano{3, {0, 1, 2, 0, 3, 4, 0, 5, 6, 1, 3, 5, 1, 4, 6, 2, 3, 6, 2, 4, 5}};
  ASSERT_FALSE(FirstMissedSet(shape, fano));
  EXPECT_EQ(WheelReport(shape, fano.Count(), BestMatches(shape, fano), "\n"),
            "guarantee: 2 if 2, proved for each of the 21 draws of 2 of the 7 numbers\n"
            "tickets: 7\n"
            "Schoenheim bound: 7\n"
            "drawn of the 7: % of such draws whose best ticket matches\n"
            "   drawn       2       3\n"
            "       2  100.00\n"
            "       3   80.00   20.00\n");
}

}  // namespace
}  // namespace ticketgen
