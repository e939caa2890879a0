#include "driver/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace ticketgen {
namespace {

TEST(Quoted, ControlCharactersAreEscapedPrintableTextIsKept) {
  struct Case {
    std::string text;
    std::string utf8;       // Quoted with EHighBytes::Utf8
    std::string code_page;  // Quoted with EHighBytes::CodePage
  };
  const Case cases[] = {
      {"tickets.txt", "'tickets.txt'", "'tickets.txt'"},
      {"3\r", "'3\\r'", "'3\\r'"},
      {"\x1b[2J", "'\\x1b[2J'", "'\\x1b[2J'"},
      {std::string("a\0b", 3), "'a\\x00b'", "'a\\x00b'"},
      {"\a\b\t\n\v\f\x7f", "'\\a\\b\\t\\n\\v\\f\\x7f'", "'\\a\\b\\t\\n\\v\\f\\x7f'"},
      {"C:\\tmp\\it's", "'C:\\tmp\\it's'", "'C:\\tmp\\it's'"},
      // Well-formed UTF-8 of two, three and four bytes (a-umlaut, the euro
      // sign, a game die); in a code page every byte above 127 is shown.
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB2", "'\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB2'",
       "'\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB2'"},
      // Malformed, cut, overlong and surrogate sequences, and the C1
      // control CSI (U+009B), byte by byte.
      {"\xE4", "'\\xe4'", "'\xE4'"},
      {"\xE2\x82", "'\\xe2\\x82'", "'\xE2\x82'"},
      {"\xC0\xAF", "'\\xc0\\xaf'", "'\xC0\xAF'"},
      {"\xED\xA0\x80", "'\\xed\\xa0\\x80'", "'\xED\xA0\x80'"},
      {"\xC2\x9B"
       "2J",
       "'\\xc2\\x9b2J'",
       "'\xC2\x9B"
       "2J'"},
      // U+202E RIGHT-TO-LEFT OVERRIDE, which would show what follows reversed.
      {"a\xE2\x80\xAE"
       "txt",
       "'a\\xe2\\x80\\xaetxt'",
       "'a\xE2\x80\xAE"
       "txt'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text, EHighBytes::Utf8), c.utf8);
    EXPECT_EQ(Quoted(c.text, EHighBytes::CodePage), c.code_page);
  }
}

}  // namespace
}  // namespace ticketgen
