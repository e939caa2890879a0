// Test helper, not part of ticketgen: writes the generator's 32-bit outputs,
// seeded from the system exactly as ticketgen seeds it, to standard output
// without end (host byte order), for statistical test suites such as
// `raw_stream | dieharder -g 200 -a`. Refuses to run on the weak fallback seed.
#include <array>
#include <cstdint>
#include <cstdio>

#include "ISAACP/isaacp.h"
#include "platform/platform.h"

int main() {
  ticketgen::TIsaacState state;
  if (!ticketgen::IsaacSeedFromSystem(state)) {
    std::fputs("raw_stream: the system's cryptographic random source failed\n", stderr);
    return 1;
  }
  std::array<std::uint32_t, 4096> words;
  for (;;) {
    for (auto& word : words) word = ticketgen::IsaacNextValue(state);
    if (ticketgen::platform::WriteAll(ticketgen::platform::StandardOutput(),
                                      reinterpret_cast<const char*>(words.data()),
                                      sizeof words) != 0) {
      return 0;  // the reader has had enough
    }
  }
}
