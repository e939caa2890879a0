// SHA-256, the hash of FIPS 180-4 (Secure Hash Standard, section 6.2):
// pure computation on bytes in memory, no I/O. Checked against the
// standard's examples and against sha256sum in sha256_test.cc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ticketgen {

inline constexpr std::size_t kSha256Bytes = 32;

using TSha256Digest = std::array<std::uint8_t, kSha256Bytes>;

// The SHA-256 digest of the bytes of `message`, as sha256sum prints it when
// read as hexadecimal from the first byte on.
TSha256Digest Sha256(std::string_view message);

}  // namespace ticketgen
