// The seed of --seed-text: the bytes a text stands for, derived by SHA-256
// in a form fixed for good, so that a text gives the same seed, and so the
// same tickets, on every system and in every later 1.x version, and so that
// anyone can rebuild it with a few lines in another language. Pure
// computation, no I/O.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ticketgen {

// The label every block's message begins with.
inline constexpr std::string_view kSeedTextLabel = "ticketgen --seed-text";

// Fills `seed` with block after block of SHA-256(label, counter, text): the
// 21 bytes of kSeedTextLabel, the block's number (0, 1, 2, ...) as 4 bytes,
// most significant first, and the bytes of `text` as they are; the last
// block is cut to fit.
void SeedFromText(std::string_view text, std::span<std::uint8_t> seed);

}  // namespace ticketgen
