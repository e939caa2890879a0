// The system random fill: fills a buffer from the operating system's
// cryptographic source and says whether that source really delivered.
// When it cannot, the buffer is still filled completely, from a weak
// clock-seeded generator, and the result is false.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ticketgen {

// State of the process-wide linear congruential generator of our run-time
// layer, 0 when the process starts. The fallback borrows it and always puts
// back the value it found.
extern std::uint32_t LcgSeed;

// Writes all `length` bytes of `buffer` and returns true if and only if the
// cryptographic source produced them. The whole request is one Generate call;
// `source` is the system's own unless a test scripts one.
bool FillSystemRandom(void* buffer, std::int32_t length,
                      const platform::TRandomSource& source = platform::SystemRandomSource());

// Writes `length` bytes from the weak generator: LcgSeed is reseeded from the
// clock, each byte is the top 8 bits of LcgSeed after the step
// LcgSeed := LcgSeed * 134775813 + 1, and LcgSeed is restored afterwards.
// A length of zero or less writes nothing.
void FillFallbackRandom(void* buffer, std::int32_t length, const platform::TRandomSource& source);

}  // namespace ticketgen
