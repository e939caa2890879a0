// Micro-benchmarks of everything a run does besides its write calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <variant>
#include <vector>

#include "ISAACP/isaacp.h"
#include "driver/arguments.h"
#include "driver/channel.h"
#include "driver/decode.h"
#include "driver/draw.h"
#include "driver/game.h"
#include "driver/ticketgen.h"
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

// The refill that also notes the words the draw accepts for a range, as
// the run loop uses it for M (items are words).
void BM_AcceptedWordsRefill(benchmark::State& st, std::int32_t range) {
  TIsaacState state;
  std::memset(&state, 0, sizeof state);
  TAcceptedWords accepted;
  for (auto _ : st) {
    accepted.Refill(state, LotteryWords(range), [] {});
    benchmark::DoNotOptimize(state.Results.data());
    benchmark::DoNotOptimize(&accepted);
  }
  st.SetItemsProcessed(st.iterations() * 256);
}
BENCHMARK_CAPTURE(BM_AcceptedWordsRefill, M, kRangeM);

// The draw alone, as the run loop calls it (items are tickets).
void BM_Draw(benchmark::State& st, std::int32_t range) {
  TIsaacState state;
  IsaacSeedFromSystem(state);
  TAcceptedWords accepted;
  for (auto _ : st) {
    benchmark::DoNotOptimize(DrawTicketNumber(state, range, accepted));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_Draw, L, kRangeL);
BENCHMARK_CAPTURE(BM_Draw, M, kRangeM);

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

// Draw, ticket line into the file's channel, counter into standard output's,
// as in a run with both redirected to files: `source`'s tickets, written
// 10,000 at a time (items are tickets). For L and M it also reports the
// generator words taken per ticket.
void TicketPath(benchmark::State& st, const TTicketSource& source) {
  TIsaacState state;
  IsaacSeedFromSystem(state);
  TDiscardSink sink;
  TOutputChannel file(sink, false);
  TOutputChannel counter(sink, false);
  constexpr std::int32_t kBatch = 10000;
  // Counter values in the millions, as in a large run.
  TCounterText counted(1000000);
  const std::uint32_t counter_before = state.Counter;
  const std::int64_t index_before = state.Index;
  for (auto _ : st) {
    benchmark::DoNotOptimize(WriteTickets(state, source, kBatch, file, &counter, counted));
  }
  st.SetItemsProcessed(st.iterations() * kBatch);
  if (source.Game != nullptr) return;
  // Generator words taken per ticket; the block counter's difference is
  // taken modulo 2^32, since the seed may have started it near the top.
  const std::uint32_t blocks = state.Counter - counter_before;
  const std::int64_t words = std::int64_t{blocks} * 256 + state.Index - index_before;
  st.counters["words_per_ticket"] =
      static_cast<double>(words) / static_cast<double>(st.iterations() * kBatch);
}

void BM_TicketPath(benchmark::State& st, std::int32_t range) {
  TicketPath(st, TTicketSource{range});
}
BENCHMARK_CAPTURE(BM_TicketPath, L, kRangeL);
BENCHMARK_CAPTURE(BM_TicketPath, M, kRangeM);

// The same for a game, with its tickets' numbers or (--draws) their draws.
void BM_GamePath(benchmark::State& st, const char* shape, bool draws) {
  const auto game = std::get<TGame>(ParseGame(shape));
  TicketPath(st, TTicketSource{0, &game, draws});
}
BENCHMARK_CAPTURE(BM_GamePath, g5of50_2of12, "5/50+2/12", false);
BENCHMARK_CAPTURE(BM_GamePath, g20of80, "20/80", false);
BENCHMARK_CAPTURE(BM_GamePath, g6of90, "6/90", false);
BENCHMARK_CAPTURE(BM_GamePath, draws_g6of49, "6/49", true);

// Decoding: a ticket number to the text line of its draw, for tickets
// drawn as a run draws them.
template <typename Decoder>
void BM_DecodeTicket(benchmark::State& st, const Decoder& decoder) {
  TIsaacState state;
  IsaacSeedFromSystem(state);
  std::vector<std::int32_t> tickets(1 << 16);
  for (auto& ticket : tickets) ticket = DrawTicketNumber(state, Decoder::kRange);
  std::array<char, Decoder::kMaxLine + 3> line{};
  std::size_t at = 0;
  for (auto _ : st) {
    char* const end = WriteDrawLine(decoder.Decode(tickets[at]), "\n", line.data());
    benchmark::DoNotOptimize(end);
    at = (at + 1) & (tickets.size() - 1);
  }
  st.SetItemsProcessed(st.iterations());  // items are tickets
}
BENCHMARK_CAPTURE(BM_DecodeTicket, L, kDecoderL);
BENCHMARK_CAPTURE(BM_DecodeTicket, M, kDecoderM);

}  // namespace
}  // namespace ticketgen
