// Micro-benchmarks of everything a run does besides its write calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <variant>
#include <vector>

#include "ISAACP/isaacp.h"
#include "driver/block_writer.h"
#include "driver/draw.h"
#include "driver/run.h"
#include "game/game.h"
#include "tests/tools/plain_isaac.h"

namespace ticketgen {
namespace {

void BM_IsaacRefill(benchmark::State& st) {
  TIsaacState state;
  std::memset(&state, 0, sizeof state);
  for (auto _ : st) {
    IsaacRefill(state);
    benchmark::DoNotOptimize(state.Results.data());
  }
  st.SetItemsProcessed(st.iterations() * 256);  // items are words
}
BENCHMARK(BM_IsaacRefill);

void BM_PlainIsaacRefill(benchmark::State& st) {
  testing::TPlainIsaac state;
  for (auto _ : st) {
    testing::PlainIsaacRefill(state);
    benchmark::DoNotOptimize(state.results.data());
  }
  st.SetItemsProcessed(st.iterations() * 256);
}
BENCHMARK(BM_PlainIsaacRefill);

// The draw alone, as the run calls it (items are tickets).
void BM_Draw(benchmark::State& st, const TLottery& lottery) {
  TIsaacState state;
  IsaacSeedFromSystem(state);
  TDraw draw(GameOfLottery(lottery).Words());
  for (auto _ : st) {
    benchmark::DoNotOptimize(draw.DrawTicketNumber(state));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_Draw, L, kLotteryL);
BENCHMARK_CAPTURE(BM_Draw, M, kLotteryM);

void BM_IsaacSeedFromSystem(benchmark::State& st) {
  TIsaacState state;
  for (auto _ : st) {
    benchmark::DoNotOptimize(IsaacSeedFromSystem(state));
  }
}
BENCHMARK(BM_IsaacSeedFromSystem)->Unit(benchmark::kMillisecond);

// Takes the bytes and drops them: the per-ticket path without system calls.
class TDiscardSink final : public TWriteSink {
 public:
  TIoStatus Write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    benchmark::DoNotOptimize(size);
    return {};
  }
};

// The whole run without its system calls: draw, ticket line into the
// file's writer, counter into standard output's, as in a run with both
// redirected to files, `game`'s tickets or (--draws) their draws, 10,000
// a run (items are tickets). It also reports the generator words taken per
// ticket.
void TicketPath(benchmark::State& st, const TGame& game, bool draws, bool counted = true) {
  TIsaacState state;
  IsaacSeedFromSystem(state);
  TDiscardSink sink;
  constexpr std::int32_t kBatch = 10000;
  TRun run(game, draws, ELineEnd::CrLf, kBatch);
  const TRunOutput file{sink};
  const TRunOutput counter{sink};
  const std::uint32_t counter_before = state.Counter;
  const std::int64_t index_before = state.Index;
  for (auto _ : st) {
    benchmark::DoNotOptimize(run.Write(state, file, counted ? &counter : nullptr));
  }
  st.SetItemsProcessed(st.iterations() * kBatch);
  // Generator words taken per ticket; the block counter's difference is
  // taken modulo 2^32, since the seed may have started it near the top.
  const std::uint32_t blocks = state.Counter - counter_before;
  const std::int64_t words = std::int64_t{blocks} * 256 + state.Index - index_before;
  st.counters["words_per_ticket"] =
      static_cast<double>(words) / static_cast<double>(st.iterations() * kBatch);
}

void BM_TicketPath(benchmark::State& st, const TLottery& lottery) {
  TicketPath(st, GameOfLottery(lottery), false);
}
BENCHMARK_CAPTURE(BM_TicketPath, L, kLotteryL);
BENCHMARK_CAPTURE(BM_TicketPath, M, kLotteryM);

// The same without the counter (-q).
void BM_QuietTicketPath(benchmark::State& st, const TLottery& lottery) {
  TicketPath(st, GameOfLottery(lottery), false, false);
}
BENCHMARK_CAPTURE(BM_QuietTicketPath, L, kLotteryL);

// The same for a game, with its tickets' numbers or (--draws) their draws.
void BM_GamePath(benchmark::State& st, const char* shape, bool draws) {
  TicketPath(st, std::get<TGame>(ParseGame(shape)), draws);
}
BENCHMARK_CAPTURE(BM_GamePath, g5of50_2of12, "5/50+2/12", false);
BENCHMARK_CAPTURE(BM_GamePath, g20of80, "20/80", false);
BENCHMARK_CAPTURE(BM_GamePath, g6of90, "6/90", false);
BENCHMARK_CAPTURE(BM_GamePath, draws_g6of49, "6/49", true);

// Decoding: a ticket number to the text line of its draw, for tickets
// drawn as a run draws them.
void BM_DecodeTicket(benchmark::State& st, const TLottery& lottery) {
  TIsaacState state;
  IsaacSeedFromSystem(state);
  const TGame game = GameOfLottery(lottery);
  TDraw draw(game.Words());
  std::vector<std::uint64_t> tickets(1 << 16);
  for (auto& ticket : tickets) ticket = draw.DrawTicketNumber(state);
  std::vector<char> line(game.MaxLine());
  std::size_t at = 0;
  for (auto _ : st) {
    char* const end = game.WriteDraw(tickets[at], "\n", line.data());
    benchmark::DoNotOptimize(end);
    at = (at + 1) & (tickets.size() - 1);
  }
  st.SetItemsProcessed(st.iterations());  // items are tickets
}
BENCHMARK_CAPTURE(BM_DecodeTicket, L, kLotteryL);
BENCHMARK_CAPTURE(BM_DecodeTicket, M, kLotteryM);

}  // namespace
}  // namespace ticketgen
