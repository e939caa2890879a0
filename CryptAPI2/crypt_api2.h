// The system random fill: fills a buffer from the operating system's
// cryptographic source and says whether that source really delivered.
// When it cannot, the buffer is still filled completely, from a weak
// clock-seeded generator, and the result is false.
#pragma once

#include <cstdint>

namespace ticketgen {

// State of the process-wide linear congruential generator of our run-time
// layer, 0 when the process starts. The fallback borrows it and always puts
// back the value it found.
extern std::uint32_t LcgSeed;

// The operating-system operations the fill relies on, in the
// acquire / generate / release shape of a cryptographic provider, and the
// two clocks that reseed the fallback.
struct TSystemRandomOps {
  // Opens the cryptographic source; false if it cannot be had.
  bool (*Acquire)();
  // Overwrites all `length` bytes with cryptographic random bytes; false on
  // failure.
  bool (*Generate)(void* buffer, std::int32_t length);
  // Releases what Acquire opened; its outcome does not matter.
  void (*Release)();
  // The low 32 bits of a high-resolution counter; false if there is none.
  bool (*PerformanceCounter)(std::uint32_t* value);
  // Milliseconds since the system started, modulo 2^32.
  std::uint32_t (*TickCount)();
};

// The operations of the platform the tool runs on.
const TSystemRandomOps& PlatformRandomOps();

// Writes all `length` bytes of `buffer` and returns true if and only if the
// cryptographic source produced them. The whole request is one Generate call.
bool FillSystemRandom(void* buffer, std::int32_t length);
bool FillSystemRandom(void* buffer, std::int32_t length, const TSystemRandomOps& ops);

// Writes `length` bytes from the weak generator: LcgSeed is reseeded from the
// clock, each byte is the top 8 bits of LcgSeed after the step
// LcgSeed := LcgSeed * 134775813 + 1, and LcgSeed is restored afterwards.
// A length of zero or less writes nothing.
void FillFallbackRandom(void* buffer, std::int32_t length, const TSystemRandomOps& ops);

}  // namespace ticketgen
