// Test helper, not part of ticketgen: writes a generator's 32-bit outputs to
// standard output without end (host byte order), for statistical suites such
// as `raw_stream | dieharder -g 200 -a`.
//
//   raw_stream          the tool's generator, seeded exactly as ticketgen seeds it
//   raw_stream isaac    the published ISAAC, its whole state filled from the
//                       same source and run the same million steps ahead, as
//                       a yardstick
//
// Refuses to run on the weak fallback seed.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "CryptAPI2/crypt_api2.h"
#include "ISAACP/isaacp.h"
#include "bench/plain_isaac.h"
#include "platform/platform.h"

namespace {

template <typename NextWord>
int Stream(NextWord next_word) {
  std::array<std::uint32_t, 4096> words;
  for (;;) {
    for (auto& word : words) word = next_word();
    if (ticketgen::platform::WriteAll(ticketgen::platform::StandardOutput(),
                                      reinterpret_cast<const char*>(words.data()),
                                      sizeof words) != 0) {
      return 0;  // the reader has had enough
    }
  }
}

int Refuse() {
  std::fputs("raw_stream: the system's cryptographic random source failed\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view which = argc > 1 ? argv[1] : "variant";
  if (which == "isaac") {
    ticketgen::bench::TPlainIsaac isaac;
    if (!ticketgen::FillSystemRandom(&isaac, static_cast<std::int32_t>(sizeof isaac))) {
      return Refuse();
    }
    for (int block = 0; block < 3907; ++block) ticketgen::bench::PlainIsaacRefill(isaac);
    std::size_t index = 64;
    return Stream([&] {
      if (index == 256) {
        ticketgen::bench::PlainIsaacRefill(isaac);
        index = 0;
      }
      return isaac.results[index++];
    });
  }
  if (which != "variant") {
    std::fputs("usage: raw_stream [variant|isaac]\n", stderr);
    return 2;
  }
  ticketgen::TIsaacState state;
  if (!ticketgen::IsaacSeedFromSystem(state)) return Refuse();
  return Stream([&] { return ticketgen::IsaacNextValue(state); });
}
