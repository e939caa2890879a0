// The system random fill: the platform's cryptographic source, and the weak
// clock-seeded generator that fills the buffer when that source fails.
#include "CryptAPI2/crypt_api2.h"

namespace ticketgen {

std::uint32_t LcgSeed = 0;

bool FillSystemRandom(void* buffer, std::int32_t length, const platform::TRandomSource& source) {
  if (source.Acquire() != 0) {
    // Nothing was acquired, so there is nothing to release.
    FillFallbackRandom(buffer, length, source);
    return false;
  }
  const bool delivered = source.Generate(buffer, length) == 0;
  if (!delivered) FillFallbackRandom(buffer, length, source);
  source.Release();
  return delivered;
}

void FillFallbackRandom(void* buffer, std::int32_t length, const platform::TRandomSource& source) {
  const std::uint32_t saved = LcgSeed;
  std::uint32_t counter = 0;
  LcgSeed = source.PerformanceCounter(&counter) == 0 ? counter : source.TickCount();
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::int32_t i = 0; i < length; ++i) {
    LcgSeed = LcgSeed * 134775813u + 1u;
    // (LcgSeed * 256) >> 32 in 64 bits: the top 8 bits of the new seed.
    bytes[i] = static_cast<unsigned char>(LcgSeed >> 24);
  }
  LcgSeed = saved;
}

}  // namespace ticketgen
