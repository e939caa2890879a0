// Tests of the run: its lines, its counter, its stops and its failures,
// through sinks that record what reaches them.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "driver/block_writer.h"
#include "driver/ticket_set.h"
#include "game/game.h"
#include "platform/platform.h"
#include "tests/generator_fixtures.h"
#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

using testing::PlainDraw;
using testing::SeededWithByte;
using testing::TRecordingSink;

// The first M and L tickets after seeding from zero bytes.
constexpr const char* kFourM = "235879\r\n730042\r\n289401\r\n529357\r\n";

const TGame& GameL() {
  static const TGame game = GameOfLottery(kLotteryL);
  return game;
}
const TGame& GameM() {
  static const TGame game = GameOfLottery(kLotteryM);
  return game;
}
TGame ParsedGame(std::string_view text) { return std::get<TGame>(ParseGame(text)); }

// A generator seeded from zero bytes and a run's two outputs, each written
// to a recording sink.
struct TRecordedRun {
  explicit TRecordedRun(bool at_once) : immediate(at_once) {}

  std::optional<EInOutError> Write(const TGame& game, std::int32_t count, bool counted = true,
                                   bool draws = false, ELineEnd line_end = ELineEnd::CrLf,
                                   TTicketSet* written = nullptr) {
    TRun run(game, draws, line_end, count, written);
    const TRunOutput file{file_sink, immediate};
    const TRunOutput counter{counter_sink, immediate};
    return run.Write(state, file, counted ? &counter : nullptr);
  }

  bool immediate;
  TIsaacState state = SeededWithByte<0>();
  TRecordingSink file_sink;
  TRecordingSink counter_sink;
};

TEST(TRun, LinesThenCounterPerTicket) {
  TRecordedRun run(true);
  EXPECT_FALSE(run.Write(GameM(), 4));
  EXPECT_EQ(run.file_sink.writes,
            (std::vector<std::string>{"235879\r\n", "730042\r\n", "289401\r\n", "529357\r\n"}));
  EXPECT_EQ(run.counter_sink.writes, (std::vector<std::string>{"1\r", "2\r", "3\r", "4\r"}));
}

TEST(TRun, StopsAtTheFirstFailedCheck) {
  struct Case {
    bool file_fails;
    ECheckSite site;
  };
  for (const Case& c : {Case{true, ECheckSite::FileWrite}, Case{false, ECheckSite::StdoutWrite}}) {
    TRecordedRun run(true);
    (c.file_fails ? run.file_sink : run.counter_sink).fail_at = 1;
    const auto failure = run.Write(GameL(), 10);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Site(), c.site);
    EXPECT_EQ(failure->Status(), TIoStatus{ENOSPC});
    EXPECT_TRUE(run.counter_sink.writes.empty());
    EXPECT_EQ(run.file_sink.writes.size(), c.file_fails ? 0u : 1u);
    EXPECT_EQ(run.file_sink.closes, 1);
  }
}

// The end of a run: whichever output fails, and when, the file is closed
// once, the lines drawn before the failure are in it, standard output's
// pending text is written, and the first failure is the one reported.
TEST(TRun, EveryOutputIsFinishedAndTheFirstFailureReported) {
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
    const auto failure = run.Write(GameM(), 4);
    EXPECT_EQ(failure ? std::optional(failure->Site()) : std::nullopt, c.site) << c.what;
    EXPECT_EQ(run.file_sink.All(), c.file) << c.what;
    EXPECT_EQ(run.file_sink.closes, 1) << c.what;
    EXPECT_EQ(run.counter_sink.All(), c.counter) << c.what;
  }
}

// The run against drawing each ticket plainly and writing its line and
// count through block writers of its own: the same write calls on each
// output, asked in the same order, the same failure, and after a complete
// run the same state.
TEST(TRun, WritesWhatDrawingAndWritingEachTicketPlainlyWrites) {
  struct Case {
    const char* what;
    const TGame* game;
    std::int32_t count;
    bool immediate;
    std::size_t file_fail_at;
    std::size_t counter_fail_at;
  };
  const TGame g20of80 = ParsedGame("20/80");
  const TGame half = ParsedGame("5/50+2/12");  // about half of all words accepted
  std::vector<Case> cases = {
      {"20/80", &g20of80, 5000, false, SIZE_MAX, SIZE_MAX},
      {"20/80, the file fails", &g20of80, 5000, false, 300, SIZE_MAX},
      {"20/80, standard output fails", &g20of80, 5000, true, SIZE_MAX, 1000},
      {"many blocks", &GameM(), 20000, false, SIZE_MAX, SIZE_MAX},
      {"the file fails mid-run", &GameM(), 20000, false, 700, SIZE_MAX},
      {"standard output fails mid-run", &GameM(), 20000, false, SIZE_MAX, 700},
      {"written at once", &GameM(), 500, true, SIZE_MAX, SIZE_MAX},
      {"written at once, the file fails", &GameM(), 500, true, 77, SIZE_MAX},
      {"written at once, standard output fails", &GameM(), 500, true, SIZE_MAX, 77},
      {"half of all words accepted", &half, 5000, false, SIZE_MAX, SIZE_MAX},
      {"half of all words accepted, the file fails", &half, 5000, true, 3000, SIZE_MAX},
      {"L", &GameL(), 3000, false, 100, SIZE_MAX},
  };
  for (const std::int32_t count : {1, 2, 39, 40, 129}) {
    cases.push_back({"a short run", &GameM(), count, true, SIZE_MAX, SIZE_MAX});
    cases.push_back({"a short run of 20/80", &g20of80, count, false, SIZE_MAX, SIZE_MAX});
  }
  for (const Case& c : cases) {
    const std::string what = std::string(c.what) + ", " + std::to_string(c.count) + " tickets";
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
    const auto failure = run.Write(*c.game, c.count);

    TBlockWriter file;
    TBlockWriter counter;
    file.Open(plain.file_sink, c.immediate);
    counter.Open(plain.counter_sink, c.immediate);
    const auto put = [](TBlockWriter& writer, const std::string& text) {
      char* const at = writer.Cursor();
      text.copy(at, text.size());
      writer.Commit(at + text.size());
    };
    std::optional<ECheckSite> plain_site;
    for (std::int32_t i = 0; i < c.count && !plain_site; ++i) {
      put(file, std::to_string(PlainDraw(plain.state, c.game->Words())) + "\r\n");
      if (file.Status().Failed()) {
        plain_site = ECheckSite::FileWrite;
        break;
      }
      put(counter, std::to_string(i + 1) + "\r");
      if (counter.Status().Failed()) plain_site = ECheckSite::StdoutWrite;
    }
    file.Close();
    if (!plain_site && file.Status().Failed()) plain_site = ECheckSite::FileClose;
    counter.Flush();
    if (!plain_site && counter.Status().Failed()) plain_site = ECheckSite::StdoutWrite;

    EXPECT_EQ(failure ? std::optional(failure->Site()) : std::nullopt, plain_site) << what;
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

TEST(TRun, DistinctSkipsATicketDrawnAgain) {
  // Tickets 5, 7, 5, 5, 7, 9, 5, 2: the words differ in their low bits,
  // so the draw's skip of a repeated word does not come in.
  TRecordedRun run(false);
  run.state = ScriptedWords(
      {5u << 8, 7u << 8, 5u << 8 | 1, 5u << 8 | 2, 7u << 8 | 1, 9u << 8, 5u << 8 | 3, 2u << 8});
  TTicketSet written(kRangeM);
  EXPECT_FALSE(run.Write(GameM(), 4, true, false, ELineEnd::CrLf, &written));
  EXPECT_EQ(run.file_sink.All(), "5\r\n7\r\n9\r\n2\r\n");
  EXPECT_EQ(run.counter_sink.All(), "1\r2\r3\r4\r");
  EXPECT_EQ(run.state.Index, 8);
  EXPECT_FALSE(written.Insert(9));
  EXPECT_TRUE(written.Insert(1));
}

// Distinct draws of a whole game: each of its draws once, in a run of
// draws as in a run of numbers.
TEST(TRun, DistinctDrawsOfAWholeGameTakeEachDrawOnce) {
  const TGame game = ParsedGame("2/5+1/2");
  for (const bool draws : {false, true}) {
    TRecordedRun run(false);
    TTicketSet written(game.Range());
    ASSERT_FALSE(run.Write(game, 20, false, draws, ELineEnd::Lf, &written));
    std::vector<std::string> lines;
    std::string line;
    for (const char c : run.file_sink.All()) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    std::vector<std::string> expected;
    for (std::uint64_t ticket = 1; ticket <= game.Range(); ++ticket) {
      std::vector<char> text(game.MaxLine());
      expected.emplace_back(text.data(), game.WriteDraw(ticket, "\n", text.data()) - 1);
      if (!draws) expected.back() = std::to_string(ticket);
    }
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << (draws ? "--draws" : "numbers");
  }
}

// A draw far longer than a block, one of five pools of 999/999 (19,980
// bytes): each line is written whole.
TEST(TRun, DrawsLongerThanTheRoomAheadAreWrittenWhole) {
  const TGame game = ParsedGame("999/999+999/999+999/999+999/999+999/999");
  TRecordedRun run(false);
  ASSERT_FALSE(run.Write(game, 3, false, true, ELineEnd::Lf));
  std::string pool;
  for (int n = 1; n <= 999; ++n) pool += std::to_string(n) + (n < 999 ? " " : "");
  const std::string line = pool + " + " + pool + " + " + pool + " + " + pool + " + " + pool + "\n";
  EXPECT_EQ(run.file_sink.All(), line + line + line);
}

// A request to stop that comes while a ticket is written (here: at the
// counter's second write) lets that ticket's line and count through and no
// other; the run then ends as complete, its lines all written at the close.
TEST(TRun, StopsAfterTheTicketBeingWrittenWhenAskedTo) {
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
  for (const TGame* game : {&GameL(), &GameM()}) {
    for (const bool distinct : {false, true}) {
      TRecordedRun run(false);
      TStopAtSecondWrite counter_sink;
      TTicketSet written(game->Range());
      TRun tickets(*game, false, ELineEnd::CrLf, 1000, distinct ? &written : nullptr);
      const TRunOutput file{run.file_sink};
      const TRunOutput counter{counter_sink, true};
      const auto failure = tickets.Write(run.state, file, &counter);
      platform::gStopRequest = 0;
      EXPECT_FALSE(failure);
      EXPECT_EQ(counter_sink.text, "1\r2\r") << game->Name() << (distinct ? " distinct" : "");
      EXPECT_EQ(run.file_sink.All(),
                game == &GameL() ? "8066476\r\n10545616\r\n" : "235879\r\n730042\r\n")
          << game->Name() << (distinct ? " distinct" : "");
      EXPECT_EQ(run.file_sink.closes, 1);
    }
  }
}

// Tickets given (a wheel's) are written in their order, each line its
// number or its draw, with the counter, and the generator is left alone; a
// failed write ends them as it ends drawn ones, and so does a request to
// stop, after the ticket being written.
TEST(TRun, GivenTicketsAreWrittenInTheirOrder) {
  const TGame two_pools = ParsedGame("2/4+1/3");
  struct Case {
    const TGame* game;
    std::vector<std::uint64_t> tickets;
    bool draws;
    ELineEnd line_end;
    std::string file;
  };
  const Case cases[] = {
      {&GameM(), {850668, 1, 235879}, false, ELineEnd::CrLf, "850668\r\n1\r\n235879\r\n"},
      {&GameM(), {850668, 1}, true, ELineEnd::Lf, "38 39 40 41 42\n1 2 3 4 5\n"},
      {&two_pools, {18, 1, 4}, true, ELineEnd::CrLf, "3 4 + 3\r\n1 2 + 1\r\n1 3 + 1\r\n"},
  };
  for (const Case& c : cases) {
    TRecordedRun run(true);
    TIsaacState before = run.state;
    TRun given(*c.game, c.draws, c.line_end, c.tickets);
    const TRunOutput file{run.file_sink, true};
    const TRunOutput counter{run.counter_sink, true};
    EXPECT_FALSE(given.Write(run.state, file, &counter));
    EXPECT_EQ(run.file_sink.All(), c.file);
    EXPECT_EQ(run.file_sink.writes.size(), c.tickets.size());
    std::string counted;
    for (std::size_t i = 1; i <= c.tickets.size(); ++i) counted += std::to_string(i) + "\r";
    EXPECT_EQ(run.counter_sink.All(), counted);
    EXPECT_EQ(IsaacNextValue(run.state), IsaacNextValue(before));
  }
  const std::vector<std::uint64_t> tickets{850668, 1, 235879};
  for (const ECheckSite site : {ECheckSite::FileWrite, ECheckSite::StdoutWrite}) {
    TRecordedRun run(true);
    (site == ECheckSite::FileWrite ? run.file_sink : run.counter_sink).fail_at = 1;
    TRun given(GameM(), false, ELineEnd::CrLf, tickets);
    const TRunOutput file{run.file_sink, true};
    const TRunOutput counter{run.counter_sink, true};
    const auto failure = given.Write(run.state, file, &counter);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Site(), site);
    EXPECT_EQ(run.file_sink.All(), site == ECheckSite::FileWrite ? "" : "850668\r\n");
  }
  class TStopAtFirstWrite final : public TWriteSink {
   public:
    TIoStatus Write(const char* data, std::size_t size) override {
      platform::gStopRequest = 2;
      text.append(data, size);
      return {};
    }
    std::string text;
  };
  TRecordedRun run(true);
  TStopAtFirstWrite stopping;
  TRun given(GameM(), false, ELineEnd::CrLf, tickets);
  const TRunOutput file{stopping, true};
  EXPECT_FALSE(given.Write(run.state, file, nullptr));
  platform::gStopRequest = 0;
  EXPECT_EQ(stopping.text, "850668\r\n");
}

TEST(TRun, LinesEndInLfAloneWhenAskedTo) {
  TRecordedRun run(false);
  EXPECT_FALSE(run.Write(GameL(), 3, false, false, ELineEnd::Lf));
  EXPECT_EQ(run.file_sink.All(), "8066476\n10545616\n2183854\n");
}

TEST(TRun, WithoutACounterTheFileGetsTheTicketsOnly) {
  TRecordedRun run(false);
  EXPECT_FALSE(run.Write(GameM(), 4, false));
  EXPECT_EQ(run.file_sink.All(), kFourM);
  EXPECT_TRUE(run.counter_sink.writes.empty());
}

// Every shape of game a run can draw from, with its ticket numbers and
// with their draws: from one state, the tickets the plain draw gives, each
// line its number or its draw, the file in blocks of 128 bytes; and a file
// that fails mid-run keeps its whole blocks.
TEST(TRun, EachGameWritesItsTicketsOrTheirDraws) {
  const TGame games[] = {
      GameOfLottery(kLotteryL),
      GameOfLottery(kLotteryM),
      ParsedGame("6/49"),
      ParsedGame("5/42"),
      ParsedGame("5/50+2/12"),
      ParsedGame("20/80"),
      ParsedGame("20/80+2/3"),
      // One word a ticket, and lines longer than the writer's least piece.
      ParsedGame("12/24"),
      ParsedGame("1/1"),
      ParsedGame("3/999+3/999+1/13"),
      // The shapes of L and M followed by another pool.
      ParsedGame("6/49+1/2"),
      ParsedGame("5/42+2/10"),
      // Tickets of up to 14 digits, of 15, and more than half of 2^64.
      ParsedGame("22/50"),
      ParsedGame("23/50"),
      ParsedGame("30/67"),
  };
  for (const TGame& game : games) {
    for (const bool draws : {false, true}) {
      for (const std::size_t fail_at : {SIZE_MAX, std::size_t{5}, SIZE_MAX - 1, SIZE_MAX - 2}) {
        // SIZE_MAX - 1: written at once, each line in a write of its own;
        // SIZE_MAX - 2: lines ending in LF alone (--lf).
        const bool immediate = fail_at == SIZE_MAX - 1;
        const ELineEnd line_end = fail_at == SIZE_MAX - 2 ? ELineEnd::Lf : ELineEnd::CrLf;
        const char* const end_text = line_end == ELineEnd::Lf ? "\n" : "\r\n";
        const std::string what =
            game.Name() + (draws ? " --draws" : "") + (fail_at == 5 ? ", the file failing" : "") +
            (immediate ? ", written at once" : "") + (line_end == ELineEnd::Lf ? ", --lf" : "");
        constexpr std::int32_t kCount = 700;
        TRecordedRun run(immediate);
        run.file_sink.fail_at = fail_at;
        // The expected lines, from a copy of the state.
        TIsaacState copy = run.state;
        std::string expected;
        std::vector<char> line(game.MaxLine());
        for (std::int32_t i = 0; i < kCount; ++i) {
          const std::uint64_t ticket = PlainDraw(copy, game.Words());
          expected += draws
                          ? std::string(line.data(), game.WriteDraw(ticket, end_text, line.data()))
                          : std::to_string(ticket) + end_text;
        }
        const auto failure = run.Write(game, kCount, true, draws, line_end);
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

TEST(TRun, DistinctGameTicketsEachOnce) {
  const TGame game = ParsedGame("2/5+1/3");
  TRecordedRun run(false);
  TTicketSet written(game.Range(), 30);
  EXPECT_FALSE(run.Write(game, 30, false, false, ELineEnd::CrLf, &written));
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

TEST(TTicketSet, BitmapOrHashTableAlike) {
  for (const std::uint64_t range : {std::uint64_t{1000}, std::uint64_t{1} << 62}) {
    TTicketSet set(range, 300);
    std::mt19937_64 random(5);
    std::vector<std::uint64_t> inserted;
    for (int i = 0; i < 300; ++i) {
      const std::uint64_t ticket = random() % range + 1;
      const bool fresh = std::find(inserted.begin(), inserted.end(), ticket) == inserted.end();
      EXPECT_EQ(set.Insert(ticket), fresh) << ticket;
      if (fresh) inserted.push_back(ticket);
      EXPECT_FALSE(set.Insert(inserted[static_cast<std::size_t>(i) % inserted.size()]));
    }
  }
}

}  // namespace
}  // namespace ticketgen
