// Test helper, not part of ticketgen: writes a generator's 32-bit outputs to
// standard output without end (host byte order), for statistical suites such
// as `raw_stream | dieharder -g 200 -a`.
//
//   raw_stream          the tool's generator, seeded exactly as ticketgen seeds it
//   raw_stream drawn    the same words less each word equal to the word before
//                       it: the words the ticket draw actually uses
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
#include "platform/platform.h"
#include "tests/tools/plain_isaac.h"

namespace {

using ticketgen::kIsaacBlockWords;
using ticketgen::kIsaacRunAhead;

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
    ticketgen::testing::TPlainIsaac isaac;
    if (!ticketgen::FillSystemRandom(&isaac, static_cast<std::int32_t>(sizeof isaac))) {
      return Refuse();
    }
    // The variant's run-ahead: one refill, then kIsaacRunAhead words.
    for (std::size_t block = 0; block <= kIsaacRunAhead / kIsaacBlockWords; ++block) {
      ticketgen::testing::PlainIsaacRefill(isaac);
    }
    std::size_t index = kIsaacRunAhead % kIsaacBlockWords;
    return Stream([&] {
      if (index == kIsaacBlockWords) {
        ticketgen::testing::PlainIsaacRefill(isaac);
        index = 0;
      }
      return isaac.results[index++];
    });
  }
  if (which != "variant" && which != "drawn") {
    std::fputs("usage: raw_stream [variant|drawn|isaac]\n", stderr);
    return 2;
  }
  ticketgen::TIsaacState state;
  if (!ticketgen::IsaacSeedFromSystem(state)) return Refuse();
  if (which == "variant") return Stream([&] { return ticketgen::IsaacNextValue(state); });
  return Stream([&] {
    const std::uint32_t previous = state.Current;
    std::uint32_t word = ticketgen::IsaacNextValue(state);
    while (word == previous) word = ticketgen::IsaacNextValue(state);
    return word;
  });
}
