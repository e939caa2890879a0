// Conversions between the UTF-16 of the Windows API and the tool's UTF-8,
// lone surrogates carried through (WTF-8).
#include "platform/windows/wide_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ticketgen::platform {
namespace {

// Both directions work one code point at a time. Going to UTF-8, a high surrogate directly
// followed by a low one is joined into one code point before encoding, and any other unit is
// encoded by itself. Coming back, DecodeUtf8 reports how many bytes it used, and the caller
// advances by that length, or by one byte after a failure. NextUtf8Character steps by byte
// patterns alone, without decoding.
static_assert(sizeof(wchar_t) == 2, "the Windows API's wide characters are UTF-16 units");

// Surrogates are not filtered out: 0xD800 takes the three-byte branch and gives ED A0 80.
void AppendUtf8(std::string& text, std::uint32_t code) {
  const auto byte = [&](std::uint32_t value) { text += static_cast<char>(value); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point of the sequence at the start of `text` and its length, or a
// length of 0 where no well-formed sequence begins. Encoded surrogates are
// accepted, one at a time, so that a lone one comes back as it went.
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
  };
  // Reads the first byte unchecked, so `text` must not be empty; the loop in WideFromUtf8 ensures
  // that.
  const std::uint32_t lead = byte(0);
  std::size_t size = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return {lead, 1};
  // C0 and C1 could only begin overlong forms of ASCII, so starting at C2 spares two-byte
  // sequences the overlong test below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
  } else {
    return {0, 0};
  }
  if (text.size() < size) return {0, 0};
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // E0 80 80 decodes to 0 and is refused as overlong; F4 90 80 80 gives 0x110000, past the last
  // code point.
  const bool overlong = (size == 3 && code < 0x800) || (size == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF) return {0, 0};
  return {code, size};
}

}  // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    std::uint32_t code = static_cast<std::uint16_t>(wide[at]);
    if (IsHighSurrogate(code) && at + 1 < wide.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(wide[at + 1]);
      if (IsLowSurrogate(low)) {
        // D83C DFB2 gives 0x10000 + 0xF000 + 0x3B2 = 0x1F3B2.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++at;
      }
    }
    AppendUtf8(text, code);
  }
  return text;
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring wide;
  // Enough for any input: no sequence yields more units than it has bytes.
  wide.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [code, size] = DecodeUtf8(text.substr(at));
    if (size == 0) {
      wide += L'\xFFFD';
      // Only one byte is skipped, so a truncated E2 82 becomes two U+FFFD.
      ++at;
      continue;
    }
    if (code >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(code);
    }
    at += size;
  }
  return wide;
}

// Moves at least one byte forward when `at` is inside the text; a stray continuation byte counts
// as a character of its own.
std::size_t NextUtf8Character(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  const bool lead = static_cast<unsigned char>(text[at++]) >= 0xC0;
  while (lead && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace ticketgen::platform
