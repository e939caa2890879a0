// The seed of --seed-text: SHA-256 of a fixed label, a block counter and
// the text, block after block, until the seed's bytes are filled.
#include "hash/seed_text.h"

#include <algorithm>
#include <string>

#include "hash/sha256.h"

namespace ticketgen {

void SeedFromText(std::string_view text, std::span<std::uint8_t> seed) {
  std::string message(kSeedTextLabel);
  const std::size_t counter = message.size();
  message.append(4, '\0').append(text);
  std::uint32_t block = 0;
  for (std::size_t at = 0; at < seed.size(); at += kSha256Bytes, ++block) {
    for (std::size_t i = 0; i < 4; ++i) {
      message[counter + i] = static_cast<char>(block >> (24 - 8 * i));
    }
    const TSha256Digest digest = Sha256(message);
    std::copy_n(digest.begin(), std::min(kSha256Bytes, seed.size() - at), seed.subspan(at).data());
  }
}

}  // namespace ticketgen
