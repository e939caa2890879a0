#include "CryptAPI2/crypt_api2.h"

#include "platform/platform.h"

namespace ticketgen {

std::uint32_t LcgSeed = 0;

const TSystemRandomOps& PlatformRandomOps() {
  static constexpr TSystemRandomOps kOps{
      platform::AcquireSystemRandom, platform::GenerateSystemRandom,
      platform::ReleaseSystemRandom, platform::PerformanceCounter,
      platform::TickCount,
  };
  return kOps;
}

bool FillSystemRandom(void* buffer, std::int32_t length) {
  return FillSystemRandom(buffer, length, PlatformRandomOps());
}

bool FillSystemRandom(void* buffer, std::int32_t length, const TSystemRandomOps& ops) {
  if (!ops.Acquire()) {
    // Nothing was acquired, so there is nothing to release.
    FillFallbackRandom(buffer, length, ops);
    return false;
  }
  const bool delivered = ops.Generate(buffer, length);
  if (!delivered) FillFallbackRandom(buffer, length, ops);
  ops.Release();
  return delivered;
}

void FillFallbackRandom(void* buffer, std::int32_t length, const TSystemRandomOps& ops) {
  const std::uint32_t saved = LcgSeed;
  std::uint32_t counter = 0;
  LcgSeed = ops.PerformanceCounter(&counter) ? counter : ops.TickCount();
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::int32_t i = 0; i < length; ++i) {
    LcgSeed = LcgSeed * 134775813u + 1u;
    // (LcgSeed * 256) >> 32 in 64 bits: the top 8 bits of the new seed.
    bytes[i] = static_cast<unsigned char>(LcgSeed >> 24);
  }
  LcgSeed = saved;
}

}  // namespace ticketgen
