#include "driver/quote.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace ticketgen {
namespace {

// The length of the well-formed UTF-8 sequence of a character that may be
// shown at the start of `text`, or 0: a malformed or cut sequence, an
// overlong form, a surrogate, a code point above U+10FFFF, or a control.
std::size_t ShowableUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t size = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (size == 3 && code < 0x800) || (size == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool control = code <= 0x9F || code == 0x061C || code == 0x200E || code == 0x200F ||
                       (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
  return overlong || surrogate || control || code > 0x10FFFF ? 0 : size;
}

}  // namespace

std::string Quoted(std::string_view text, EHighBytes high_bytes) {
  std::string quoted(1, '\'');
  quoted.reserve(text.size() + 2);
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      quoted += text[at++];
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t size =
          high_bytes == EHighBytes::CodePage ? 1 : ShowableUtf8(text.substr(at));
      if (size > 0) {
        quoted.append(text.substr(at, size));
        at += size;
        continue;
      }
    }
    static constexpr std::string_view kNamed = "abtnvfr";  // escapes of bytes 7 to 13
    if (byte >= 7 && byte <= 13) {
      quoted.append(1, '\\').append(1, kNamed[byte - 7]);
    } else {
      quoted.append("\\x")
          .append(1, "0123456789abcdef"[byte >> 4])
          .append(1, "0123456789abcdef"[byte & 15]);
    }
    ++at;
  }
  quoted += '\'';
  return quoted;
}

std::string Quoted(std::string_view text) {
  return Quoted(text, platform::kUtf8Text ? EHighBytes::Utf8 : EHighBytes::CodePage);
}

}  // namespace ticketgen
