#include "driver/ticketgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "driver/arguments.h"
#include "driver/draw.h"
#include "driver/game.h"
#include "driver/ticket_set.h"
#include "platform/platform.h"
#include "tests/generator_fixtures.h"
#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

using testing::SeededWithByte;
using testing::TRecordingSink;

// The first M and L tickets after seeding from zero bytes.
constexpr const char* kFourM = "235879\r\n730042\r\n289401\r\n529357\r\n";
constexpr const char* kThreeL = "8066476\r\n10545616\r\n2183854\r\n";

// A generator seeded from zero bytes and a run's two outputs, each written
// to a recording sink.
struct TRecordedRun {
  explicit TRecordedRun(bool immediate)
      : file(file_sink, immediate), counter(counter_sink, immediate) {}

  TIsaacState state = SeededWithByte<0>();
  TRecordingSink file_sink;
  TRecordingSink counter_sink;
  TOutputChannel file;
  TOutputChannel counter;
};

TEST(WriteTickets, LinesThenCounterPerTicket) {
  TRecordedRun run(true);
  TCounterText counted;
  EXPECT_FALSE(WriteTickets(run.state, kRangeM, 4, run.file, &run.counter, counted));
  EXPECT_EQ(run.file_sink.writes,
            (std::vector<std::string>{"235879\r\n", "730042\r\n", "289401\r\n", "529357\r\n"}));
  EXPECT_EQ(run.counter_sink.writes, (std::vector<std::string>{"1\r", "2\r", "3\r", "4\r"}));
}

TEST(WriteTickets, CountsOnToTheLargestCount) {
  TRecordedRun run(false);
  TCounterText counted(2147483644);
  EXPECT_FALSE(WriteTickets(run.state, kRangeL, 3, run.file, &run.counter, counted));
  run.file.Flush();
  run.counter.Flush();
  EXPECT_EQ(run.file_sink.All(), kThreeL);
  EXPECT_EQ(run.counter_sink.All(), "2147483645\r2147483646\r2147483647\r");
}

TEST(WriteTickets, StopsAtTheFirstFailedCheck) {
  struct Case {
    bool file_fails;
    ECheckSite site;
  };
  for (const Case& c : {Case{true, ECheckSite::FileWrite}, Case{false, ECheckSite::StdoutWrite}}) {
    TRecordedRun run(true);
    (c.file_fails ? run.file_sink : run.counter_sink).fail_at = 1;
    TCounterText counted;
    const auto failure = WriteTickets(run.state, kRangeL, 10, run.file, &run.counter, counted);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Site(), c.site);
    EXPECT_EQ(failure->Status(), TIoStatus{ENOSPC});
    EXPECT_TRUE(run.counter_sink.writes.empty());
    EXPECT_EQ(run.file_sink.writes.size(), c.file_fails ? 0u : 1u);
  }
}

// The end of a run: whichever output fails, and when, the file is closed
// once, the lines drawn before the failure are in it, standard output's
// pending text is written, and the first failure is the one reported.
TEST(WriteRun, EveryOutputIsFinishedAndTheFirstFailureReported) {
  struct Case {
    const char* what;
    std::size_t file_fail_at;
    TIoStatus file_close;
    std::size_t counter_fail_at;
    std::optional<ECheckSite> site;
    std::string file;
    std::string counter;
  };
  const Case cases[] = {
      {"a complete run", SIZE_MAX, {}, SIZE_MAX, std::nullopt, kFourM, "1\r2\r3\r4\r"},
      {"the file's last block fails", 1, {}, SIZE_MAX, ECheckSite::FileClose, "", "1\r2\r3\r4\r"},
      {"the close fails", SIZE_MAX, {EIO}, SIZE_MAX, ECheckSite::FileClose, kFourM, "1\r2\r3\r4\r"},
      {"standard output's last block fails", SIZE_MAX, {}, 1, ECheckSite::StdoutWrite, kFourM, ""},
      {"both fail: the file's first", 1, {}, 1, ECheckSite::FileClose, "", ""},
  };
  for (const Case& c : cases) {
    TRecordedRun run(false);
    run.file_sink.fail_at = c.file_fail_at;
    run.file_sink.close_status = c.file_close;
    run.counter_sink.fail_at = c.counter_fail_at;
    const auto failure = WriteRun(run.state, kRangeM, 4, run.file, &run.counter);
    EXPECT_EQ(failure ? std::optional(failure->Site()) : std::nullopt, c.site) << c.what;
    EXPECT_EQ(run.file_sink.All(), c.file) << c.what;
    EXPECT_EQ(run.file_sink.closes, 1) << c.what;
    EXPECT_EQ(run.counter_sink.All(), c.counter) << c.what;
  }
}

// The run loop draws a block ahead of its writing, for L and M from each
// block's record and for a game of two words a try a block at a time.
// Against drawing each ticket by the plain scan and writing it at once: the
// same write calls on each output, asked in the same order, the same
// failure, and after a complete run the same state.
TEST(WriteTickets, DrawingAheadWritesWhatWritingEachTicketAtOnceWrites) {
  struct Case {
    const char* what;
    std::int32_t range;  // L or M; 0 for the game of two words a try
    std::int32_t count;
    bool immediate;
    std::size_t file_fail_at;
    std::size_t counter_fail_at;
  };
  // Over 32 tickets a block, more than the refill writes beside it: the
  // rest of each batch is written after the refill.
  constexpr std::int32_t kHalfAccepted = (1 << 23) - 1;
  const TGame game = std::get<TGame>(ParseGame("20/80"));
  const TGameDraw game_draw(game.Range());
  std::vector<Case> cases = {
      {"20/80", 0, 5000, false, SIZE_MAX, SIZE_MAX},
      {"20/80, the file fails", 0, 5000, false, 300, SIZE_MAX},
      {"20/80, standard output fails", 0, 5000, true, SIZE_MAX, 1000},
      {"many blocks", kRangeM, 20000, false, SIZE_MAX, SIZE_MAX},
      {"the file fails mid-run", kRangeM, 20000, false, 700, SIZE_MAX},
      {"standard output fails mid-run", kRangeM, 20000, false, SIZE_MAX, 700},
      {"written at once", kRangeM, 500, true, SIZE_MAX, SIZE_MAX},
      {"written at once, the file fails", kRangeM, 500, true, 77, SIZE_MAX},
      {"written at once, standard output fails", kRangeM, 500, true, SIZE_MAX, 77},
      {"half of all words accepted", kHalfAccepted, 5000, false, SIZE_MAX, SIZE_MAX},
      {"half of all words accepted, the file fails", kHalfAccepted, 5000, true, 3000, SIZE_MAX},
      {"L", kRangeL, 3000, false, 100, SIZE_MAX},
  };
  // Every way a short run can end within the first blocks.
  for (std::int32_t count = 1; count <= 40; ++count) {
    cases.push_back({"a short run", kRangeM, count, true, SIZE_MAX, SIZE_MAX});
  }
  for (const std::int32_t count : {1, 2, 97, 98, 99, 200}) {
    cases.push_back({"a short run of 20/80", 0, count, true, SIZE_MAX, SIZE_MAX});
  }
  for (const Case& c : cases) {
    const std::string what = std::string(c.what) + ", " + std::to_string(c.count) + " tickets";
    // The run under test, and the plain run it must match.
    TRecordedRun run(c.immediate);
    TRecordedRun plain(c.immediate);
    std::vector<int> run_order;
    std::vector<int> plain_order;
    for (auto [r, order] : {std::pair{&run, &run_order}, std::pair{&plain, &plain_order}}) {
      r->file_sink.fail_at = c.file_fail_at;
      r->counter_sink.fail_at = c.counter_fail_at;
      r->file_sink.order = r->counter_sink.order = order;
      r->counter_sink.id = 1;
    }
    TCounterText counted;
    const auto failure =
        c.range != 0 ? WriteTickets(run.state, c.range, c.count, run.file, &run.counter, counted)
                     : WriteTickets(run.state, TTicketSource{0, &game, false}, c.count, run.file,
                                    &run.counter, counted);

    std::optional<ECheckSite> plain_site;
    TCounterText plain_counted;
    for (std::int32_t i = 0; i < c.count && !plain_site; ++i) {
      if (c.range != 0) {
        plain.file.WriteLine(static_cast<std::uint32_t>(DrawTicketNumber(plain.state, c.range)));
      } else {
        plain.file.Write(std::to_string(game_draw.DrawTwoWords(plain.state)) + "\r\n");
      }
      if (plain.file.Status().Failed()) {
        plain_site = ECheckSite::FileWrite;
        break;
      }
      plain_counted.Increment();
      plain.counter.WriteShort(plain_counted.Text());
      if (plain.counter.Status().Failed()) plain_site = ECheckSite::StdoutWrite;
    }

    EXPECT_EQ(failure ? std::optional(failure->Site()) : std::nullopt, plain_site) << what;
    EXPECT_EQ(run.file_sink.writes.size(), plain.file_sink.writes.size()) << what;
    EXPECT_EQ(run_order.size(), plain_order.size()) << what;
    EXPECT_EQ(run.file_sink.writes, plain.file_sink.writes) << what;
    EXPECT_EQ(run.counter_sink.writes, plain.counter_sink.writes) << what;
    EXPECT_EQ(run_order, plain_order) << what;
    if (!plain_site) {
      EXPECT_TRUE(run.state == plain.state) << what;
    }
  }
}

// A generator whose next words are scripted: they are taken from Results
// in order, from Index 0, before any refill.
TIsaacState ScriptedWords(std::initializer_list<std::uint32_t> words) {
  TIsaacState state = SeededWithByte<0>();
  state.Index = 0;
  state.Current = 0;
  std::copy(words.begin(), words.end(), state.Results.begin());
  return state;
}

TEST(WriteTickets, DistinctSkipsATicketDrawnAgain) {
  // Tickets 5, 7, 5, 5, 7, 9, 5, 2: the words differ in their low bits,
  // so the draw's skip of a repeated word does not come in.
  TRecordedRun run(false);
  run.state = ScriptedWords(
      {5u << 8, 7u << 8, 5u << 8 | 1, 5u << 8 | 2, 7u << 8 | 1, 9u << 8, 5u << 8 | 3, 2u << 8});
  TTicketSet written(kRangeM);
  TCounterText counted;
  EXPECT_FALSE(WriteTickets(run.state, kRangeM, 4, run.file, &run.counter, counted, &written));
  run.file.Flush();
  run.counter.Flush();
  EXPECT_EQ(run.file_sink.All(), "5\r\n7\r\n9\r\n2\r\n");
  EXPECT_EQ(run.counter_sink.All(), "1\r2\r3\r4\r");
  EXPECT_EQ(run.state.Index, 8);
  EXPECT_FALSE(written.Insert(9));
  EXPECT_TRUE(written.Insert(1));
}

// A request to stop that comes while a ticket is written (here: at the
// counter's second write) lets that ticket's line and count through and no
// other; the run then ends as complete, its lines all written at the close.
// So for every run loop: L, M's record of each block, and --distinct.
TEST(WriteRun, StopsAfterTheTicketBeingWrittenWhenAskedTo) {
  class TStopAtSecondWrite final : public TWriteSink {
   public:
    TIoStatus Write(const char* data, std::size_t size) override {
      if (++writes == 2) platform::gStopRequest = 2;
      text.append(data, size);
      return {};
    }
    int writes = 0;
    std::string text;
  };
  for (const std::int32_t range : {kRangeL, kRangeM}) {
    for (const bool distinct : {false, true}) {
      TRecordedRun run(false);
      TStopAtSecondWrite counter_sink;
      TOutputChannel counter(counter_sink, true);
      TTicketSet written(static_cast<std::uint64_t>(range));
      const auto failure =
          WriteRun(run.state, range, 1000, run.file, &counter, distinct ? &written : nullptr);
      platform::gStopRequest = 0;
      EXPECT_FALSE(failure);
      EXPECT_EQ(counter_sink.text, "1\r2\r") << range << (distinct ? " distinct" : "");
      EXPECT_EQ(run.file_sink.All(),
                range == kRangeL ? "8066476\r\n10545616\r\n" : "235879\r\n730042\r\n")
          << range << (distinct ? " distinct" : "");
      EXPECT_EQ(run.file_sink.closes, 1);
    }
  }
}

TEST(WriteRun, LinesEndInLfAloneWhenAskedTo) {
  TRecordedRun run(false);
  EXPECT_FALSE(WriteRun(run.state, kRangeL, 3, run.file, nullptr, nullptr, ELineEnd::Lf));
  EXPECT_EQ(run.file_sink.All(), "8066476\n10545616\n2183854\n");
}

TEST(WriteRun, WithoutACounterTheFileGetsTheTicketsOnly) {
  TRecordedRun run(false);
  EXPECT_FALSE(WriteRun(run.state, kRangeM, 4, run.file, nullptr));
  EXPECT_EQ(run.file_sink.All(), kFourM);
  EXPECT_TRUE(run.counter_sink.writes.empty());
}

}  // namespace
}  // namespace ticketgen

namespace ticketgen {
namespace {

TGame ParsedGame(std::string_view text) { return std::get<TGame>(ParseGame(text)); }

// Every source a run can draw from, with its ticket numbers and with their
// draws: from one state, the tickets its own draw gives, each line its
// number or its draw, the file in blocks of 128 bytes; and a file that
// fails mid-run keeps its whole blocks.
TEST(WriteRun, EachSourceWritesItsTicketsOrTheirDraws) {
  struct Case {
    const char* what;
    std::int32_t lottery_range;  // L or M; 0 for a game
    std::optional<TGame> game;
  };
  const Case cases[] = {
      {"L", kRangeL, std::nullopt},
      {"M", kRangeM, std::nullopt},
      {"6/49", 0, ParsedGame("6/49")},
      {"5/42", 0, ParsedGame("5/42")},
      {"5/50+2/12", 0, ParsedGame("5/50+2/12")},
      {"20/80", 0, ParsedGame("20/80")},
      {"20/80+2/3", 0, ParsedGame("20/80+2/3")},
      // One word a ticket, and lines longer than the channel's piece.
      {"12/24", 0, ParsedGame("12/24")},
      {"1/1", 0, ParsedGame("1/1")},
      // The shapes of L and M followed by another pool, which their
      // decoders cannot decode.
      {"6/49+1/2", 0, ParsedGame("6/49+1/2")},
      {"5/42+2/10", 0, ParsedGame("5/42+2/10")},
      // Tickets of up to 14 digits, of 15, and more than half of 2^64.
      {"22/50", 0, ParsedGame("22/50")},
      {"23/50", 0, ParsedGame("23/50")},
      {"30/67", 0, ParsedGame("30/67")},
  };
  for (const Case& c : cases) {
    const TGame shown =
        c.game ? *c.game : GameOfLottery(c.lottery_range == kRangeL ? kLotteryL : kLotteryM);
    for (const bool draws : {false, true}) {
      for (const std::size_t fail_at : {SIZE_MAX, std::size_t{5}, SIZE_MAX - 1, SIZE_MAX - 2}) {
        // SIZE_MAX - 1: written at once, each line in a write of its own;
        // SIZE_MAX - 2: lines ending in LF alone (--lf).
        const bool immediate = fail_at == SIZE_MAX - 1;
        const ELineEnd line_end = fail_at == SIZE_MAX - 2 ? ELineEnd::Lf : ELineEnd::CrLf;
        const char* const end_text = line_end == ELineEnd::Lf ? "\n" : "\r\n";
        const std::string what = std::string(c.what) + (draws ? " --draws" : "") +
                                 (fail_at == 5 ? ", the file failing" : "") +
                                 (immediate ? ", written at once" : "") +
                                 (line_end == ELineEnd::Lf ? ", --lf" : "");
        constexpr std::int32_t kCount = 700;
        TRecordedRun run(immediate);
        run.file_sink.fail_at = fail_at;
        // The expected lines, from a copy of the state.
        TIsaacState copy = run.state;
        const TGameDraw game_draw(shown.Range());
        std::string expected;
        std::vector<char> line(shown.MaxLine());
        std::vector<char> room(shown.MaxLine());
        for (std::int32_t i = 0; i < kCount; ++i) {
          const std::uint64_t ticket =
              c.game ? game_draw.Draw(copy)
                     : static_cast<std::uint64_t>(DrawTicketNumber(copy, c.lottery_range));
          expected +=
              draws ? std::string(line.data(), shown.WriteDrawLine(ticket, end_text, line.data()))
                    : std::to_string(ticket) + end_text;
        }
        const TTicketSource source{c.lottery_range, c.game ? &*c.game : nullptr, draws, line_end,
                                   room};
        const auto failure = WriteRun(run.state, source, kCount, run.file, &run.counter);
        if (fail_at != 5) {
          EXPECT_FALSE(failure) << what;
          EXPECT_EQ(run.file_sink.All(), expected) << what;
          EXPECT_EQ(run.counter_sink.All().size(), std::string("1\r").size() * 9 + 3 * 90 + 4 * 601)
              << what;
          const auto sizes = run.file_sink.Sizes();
          if (immediate) {
            EXPECT_EQ(sizes.size(), static_cast<std::size_t>(kCount)) << what;
          } else {
            EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end() - 1, [](std::size_t s) {
              return s == 128;
            })) << what;
          }
          EXPECT_TRUE(copy == run.state) << what;
        } else {
          ASSERT_TRUE(failure) << what;
          EXPECT_EQ(failure->Site(), ECheckSite::FileWrite) << what;
          EXPECT_EQ(run.file_sink.All(), expected.substr(0, 4 * 128)) << what;
        }
      }
    }
  }
}

TEST(WriteRun, DistinctGameTicketsEachOnce) {
  const TGame game = ParsedGame("2/5+1/3");
  TRecordedRun run(false);
  TTicketSet written(game.Range(), 30);
  EXPECT_FALSE(
      WriteRun(run.state, TTicketSource{0, &game, false}, 30, run.file, nullptr, &written));
  std::string all = run.file_sink.All();
  std::vector<std::uint64_t> tickets;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find("\r\n", at);
    tickets.push_back(std::stoull(all.substr(at, end - at)));
    at = end + 2;
  }
  std::sort(tickets.begin(), tickets.end());
  std::vector<std::uint64_t> every(30);
  std::iota(every.begin(), every.end(), 1);
  EXPECT_EQ(tickets, every);
}

}  // namespace
}  // namespace ticketgen
