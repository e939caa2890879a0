// Quoting a user's text for a diagnostic: shown as typed where it is
// printable, escaped where not, cut to its first bytes.
#include "driver/quote.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace ticketgen {
namespace {

struct TCodeRange {
  std::uint32_t First;
  std::uint32_t Last;
};

// The characters above U+007F that are not shown as they are: the C1
// controls, then Unicode's invisible format characters (general category
// Cf, as of Unicode 15.1), the directional ones among them, and the line
// and paragraph separators (Zl, Zp), ascending.
constexpr std::array<TCodeRange, 22> kHidden{{
    {0x0080, 0x009F},    // C1 controls, such as CSI
    {0x00AD, 0x00AD},    // soft hyphen
    {0x0600, 0x0605},    // Arabic number signs
    {0x061C, 0x061C},    // Arabic letter mark
    {0x06DD, 0x06DD},    // Arabic end of ayah
    {0x070F, 0x070F},    // Syriac abbreviation mark
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // Arabic disputed end of ayah
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space, joiners, left-to-right and right-to-left marks
    {0x2028, 0x202E},    // line and paragraph separators, directional embeddings and overrides
    {0x2060, 0x2064},    // word joiner, invisible operators
    {0x2066, 0x206F},    // directional isolates, deprecated format characters
    {0xFEFF, 0xFEFF},    // zero-width no-break space, the byte-order mark
    {0xFFF9, 0xFFFB},    // interlinear annotation
    {0x110BD, 0x110BD},  // Kaithi number sign
    {0x110CD, 0x110CD},  // Kaithi number sign above
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol format controls
    {0xE0001, 0xE0001},  // language tag
    {0xE0020, 0xE007F},  // tag characters
}};

bool IsHidden(std::uint32_t code) {
  // The first range that does not end below `code`.
  const auto* const range =
      std::lower_bound(kHidden.begin(), kHidden.end(), code,
                       [](const TCodeRange& r, std::uint32_t c) { return r.Last < c; });
  return range != kHidden.end() && range->First <= code;
}

// The length of the well-formed UTF-8 sequence of a character that may be
// shown at the start of `text`, or 0: a malformed or cut sequence, an
// overlong form, a surrogate, a code point above U+10FFFF, or a character
// that is hidden (see kHidden).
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
  return overlong || surrogate || code > 0x10FFFF || IsHidden(code) ? 0 : size;
}

}  // namespace

std::string Escaped(std::string_view text, EHighBytes high_bytes, EBackslash backslash) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\\' && backslash == EBackslash::Escaped) {
      escaped.append("\\\\");
      ++at;
      continue;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      escaped += text[at++];
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t size =
          high_bytes == EHighBytes::CodePage ? 1 : ShowableUtf8(text.substr(at));
      if (size > 0) {
        escaped.append(text.substr(at, size));
        at += size;
        continue;
      }
    }
    static constexpr std::string_view kNamed = "abtnvfr";  // escapes of bytes 7 to 13
    if (byte >= 7 && byte <= 13) {
      escaped.append(1, '\\').append(1, kNamed[byte - 7]);
    } else {
      escaped.append("\\x")
          .append(1, "0123456789abcdef"[byte >> 4])
          .append(1, "0123456789abcdef"[byte & 15]);
    }
    ++at;
  }
  return escaped;
}

std::string Quoted(std::string_view text, EHighBytes high_bytes, EBackslash backslash) {
  return '\'' + Escaped(text, high_bytes, backslash) + '\'';
}

std::string Escaped(std::string_view text) {
  return Escaped(text, platform::kUtf8Text ? EHighBytes::Utf8 : EHighBytes::CodePage,
                 platform::kBackslashSeparatesFolders ? EBackslash::Kept : EBackslash::Escaped);
}

std::string Quoted(std::string_view text) {
  const bool cut = text.size() > kShownBytes;
  return '\'' + Escaped(text.substr(0, kShownBytes)) + '\'' + (cut ? "..." : "");
}

std::string Shortened(std::string_view text) {
  const bool cut = text.size() > kShownBytes;
  return Escaped(text.substr(0, kShownBytes)) + (cut ? "..." : "");
}

}  // namespace ticketgen
