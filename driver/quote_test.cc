// Tests of quoting a user's text for a diagnostic.
#include "driver/quote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ticketgen {
namespace {

// `code` in UTF-8.
std::string Utf8(std::uint32_t code) {
  std::string text;
  const auto add = [&](std::uint32_t bits) { text += static_cast<char>(bits); };
  if (code < 0x80) {
    add(code);
  } else if (code < 0x800) {
    add(0xC0 | code >> 6);
    add(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    add(0xE0 | code >> 12);
    add(0x80 | (code >> 6 & 0x3F));
    add(0x80 | (code & 0x3F));
  } else {
    add(0xF0 | code >> 18);
    add(0x80 | (code >> 12 & 0x3F));
    add(0x80 | (code >> 6 & 0x3F));
    add(0x80 | (code & 0x3F));
  }
  return text;
}

// Each byte of `text` as \xHH.
std::string HexEscapes(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    escaped += "\\x";
    escaped += "0123456789abcdef"[byte >> 4];
    escaped += "0123456789abcdef"[byte & 15];
  }
  return escaped;
}

std::string Utf8Quoted(const std::string& text) {
  return Quoted(text, EHighBytes::Utf8, EBackslash::Escaped);
}

TEST(Quoted, ControlCharactersAreEscapedPrintableTextIsKept) {
  struct Case {
    std::string text;
    std::string utf8;       // Quoted with EHighBytes::Utf8, EBackslash::Escaped
    std::string code_page;  // Quoted with EHighBytes::CodePage, EBackslash::Kept
  };
  const Case cases[] = {
      {"tickets.txt", "'tickets.txt'", "'tickets.txt'"},
      {"3\r", "'3\\r'", "'3\\r'"},
      {"\x1b[2J", "'\\x1b[2J'", "'\\x1b[2J'"},
      {std::string("a\0b", 3), "'a\\x00b'", "'a\\x00b'"},
      {"\a\b\t\n\v\f\x7f", "'\\a\\b\\t\\n\\v\\f\\x7f'", "'\\a\\b\\t\\n\\v\\f\\x7f'"},
      // A backslash is doubled where it is no folder separator, so the
      // four characters \x1b never read as an escape character.
      {"C:\\tmp\\it's", "'C:\\\\tmp\\\\it's'", "'C:\\tmp\\it's'"},
      {"\\x1b", "'\\\\x1b'", "'\\x1b'"},
      // Well-formed UTF-8 of two, three and four bytes (a-umlaut, the euro
      // sign, a game die); in a code page every byte above 127 is shown.
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB2", "'\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB2'",
       "'\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB2'"},
      // Malformed, cut, overlong and surrogate sequences, byte by byte.
      {"\xE4", "'\\xe4'", "'\xE4'"},
      {"\x80", "'\\x80'", "'\x80'"},
      {"\xE2\x82", "'\\xe2\\x82'", "'\xE2\x82'"},
      {"\xF0\x9F\x8E", "'\\xf0\\x9f\\x8e'", "'\xF0\x9F\x8E'"},
      {"\xC0\xAF", "'\\xc0\\xaf'", "'\xC0\xAF'"},
      {"\xC1\xBF", "'\\xc1\\xbf'", "'\xC1\xBF'"},
      {"\xE0\x9F\xBF", "'\\xe0\\x9f\\xbf'", "'\xE0\x9F\xBF'"},
      {"\xF0\x8F\xBF\xBF", "'\\xf0\\x8f\\xbf\\xbf'", "'\xF0\x8F\xBF\xBF'"},
      {"\xED\xA0\x80", "'\\xed\\xa0\\x80'", "'\xED\xA0\x80'"},
      {"\xF4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'", "'\xF4\x90\x80\x80'"},
      {"\xF5\x80\x80\x80", "'\\xf5\\x80\\x80\\x80'", "'\xF5\x80\x80\x80'"},
      {"\xF8\x88\x80\x80\x80", "'\\xf8\\x88\\x80\\x80\\x80'", "'\xF8\x88\x80\x80\x80'"},
      // A stray lead byte, then a character that is shown: only the stray
      // byte is escaped.
      {"\xE2\xC3\xA4", "'\\xe2\xC3\xA4'", "'\xE2\xC3\xA4'"},
      {"\xF0\xE2\x82\xAC", "'\\xf0\xE2\x82\xAC'", "'\xF0\xE2\x82\xAC'"},
      // The largest code point and the last character before the
      // surrogates are shown.
      {"\xF4\x8F\xBF\xBD", "'\xF4\x8F\xBF\xBD'", "'\xF4\x8F\xBF\xBD'"},
      {"\xED\x9F\xBF", "'\xED\x9F\xBF'", "'\xED\x9F\xBF'"},
      // The C1 control CSI (U+009B), and U+202E RIGHT-TO-LEFT OVERRIDE,
      // which would show what follows reversed.
      {"\xC2\x9B"
       "2J",
       "'\\xc2\\x9b2J'",
       "'\xC2\x9B"
       "2J'"},
      {"a\xE2\x80\xAE"
       "txt",
       "'a\\xe2\\x80\\xaetxt'",
       "'a\xE2\x80\xAE"
       "txt'"},
      // The byte-order mark, which is invisible, before a digit.
      {"\xEF\xBB\xBF"
       "5",
       "'\\xef\\xbb\\xbf5'",
       "'\xEF\xBB\xBF"
       "5'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text, EHighBytes::Utf8, EBackslash::Escaped), c.utf8);
    EXPECT_EQ(Quoted(c.text, EHighBytes::CodePage, EBackslash::Kept), c.code_page);
  }
}

// Every C1 control, every invisible format character (Unicode 15.1's
// category Cf: the directional ones, the soft hyphen, the byte-order mark,
// the zero-width ones, the tags...) and the line and paragraph separators
// are escaped byte by byte, and the characters just outside each range are
// shown, between two letters.
TEST(Quoted, EveryHiddenCharacterIsEscapedItsNeighboursAreShown) {
  struct Range {
    std::uint32_t first;
    std::uint32_t last;
  };
  const Range hidden[] = {
      {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
      {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x2029},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x2069},   {0x206A, 0x206F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  const auto is_hidden = [&](std::uint32_t code) {
    for (const Range& r : hidden) {
      if (code >= r.first && code <= r.last) return true;
    }
    return false;
  };
  for (const Range& r : hidden) {
    for (std::uint32_t code = r.first; code <= r.last; ++code) {
      EXPECT_EQ(Utf8Quoted("a" + Utf8(code) + "b"), "'a" + HexEscapes(Utf8(code)) + "b'")
          << std::hex << "U+" << code;
    }
    for (const std::uint32_t neighbour : {r.first - 1, r.last + 1}) {
      if (neighbour < 0xA0 || is_hidden(neighbour)) continue;
      EXPECT_EQ(Utf8Quoted("a" + Utf8(neighbour) + "b"), "'a" + Utf8(neighbour) + "b'")
          << std::hex << "U+" << neighbour;
    }
  }
}

TEST(Quoted, ShowsTheFirst64BytesOfAnArgument) {
  const std::string bytes64(64, '7');
  EXPECT_EQ(Quoted(bytes64), "'" + bytes64 + "'");
  EXPECT_EQ(Quoted(bytes64 + "8"), "'" + bytes64 + "'...");
  // Escapes do not count against the 64 bytes.
  const std::string escapes(100000, '\x1b');
  std::string shown;
  for (int i = 0; i < 64; ++i) shown += "\\x1b";
  EXPECT_EQ(Quoted(escapes), "'" + shown + "'...");
  // Shown bare, as a game's name is, the same bytes.
  EXPECT_EQ(Shortened(bytes64), bytes64);
  EXPECT_EQ(Shortened(escapes), shown + "...");
}

TEST(Escaped, IsQuotedWithoutQuotesOrLimit) {
  const std::string long_text = std::string(100, 'a') + "\r";
  EXPECT_EQ(Escaped(long_text), std::string(100, 'a') + "\\r");
}

}  // namespace
}  // namespace ticketgen
