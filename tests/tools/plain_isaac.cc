// The published ISAAC refill, as a yardstick for the variant's tests and
// benchmarks.
#include "tests/tools/plain_isaac.h"

namespace ticketgen::testing {
namespace {

template <typename Mix>
inline void Step(TPlainIsaac& s, unsigned i, std::uint32_t& aa, std::uint32_t& bb, Mix mix) {
  const std::uint32_t x = s.mm[i];
  // From i = 128 on the index wraps, so step 200 reads mm[72], already rewritten in this pass.
  aa = mix(aa) + s.mm[(i + 128) & 255];
  const std::uint32_t y = s.mm[(x >> 2) & 255] + aa + bb;
  s.mm[i] = y;
  // Must follow the store: when the index equals i this reads the new y, while x still holds the
  // old word.
  bb = s.mm[(y >> 10) & 255] + x;
  s.results[i] = bb;
}

}  // namespace

void PlainIsaacRefill(TPlainIsaac& state) {
  // Counted before use, so the first refill of a zeroed state starts with bb = 1, not 0.
  state.cc += 1;
  std::uint32_t aa = state.aa;
  std::uint32_t bb = state.bb + state.cc;
  for (unsigned i = 0; i < 256; i += 4) {
    Step(state, i, aa, bb, [](std::uint32_t a) { return a ^ (a << 13); });
    Step(state, i + 1, aa, bb, [](std::uint32_t a) { return a ^ (a >> 6); });
    Step(state, i + 2, aa, bb, [](std::uint32_t a) { return a ^ (a << 2); });
    Step(state, i + 3, aa, bb, [](std::uint32_t a) { return a ^ (a >> 16); });
  }
  state.aa = aa;
  state.bb = bb;
}

}  // namespace ticketgen::testing
