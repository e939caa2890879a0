// Conversions between the UTF-16 of the Windows API and the UTF-8 the tool
// works in.
//
// A Windows name is a sequence of 16-bit units that need not be valid
// UTF-16: a surrogate may stand alone. Such a unit is carried through as the
// three-byte form UTF-8 would give its code point (the "WTF-8" extension of
// UTF-8), so that every name the system hands over converts back to the same
// units, and no unit is ever replaced. Valid UTF-16 gives plain UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ticketgen::platform {

// `wide` as UTF-8, lone surrogates as their three-byte forms.
[[nodiscard]] std::string Utf8FromWide(std::wstring_view wide);

// `text` as UTF-16: the inverse of Utf8FromWide. A byte that begins no
// well-formed sequence (which text from Utf8FromWide never holds) becomes
// U+FFFD.
[[nodiscard]] std::wstring WideFromUtf8(std::string_view text);

// The position after the character at `at` in UTF-8 `text`: past its lead
// byte and the continuation bytes that follow; never beyond text.size().
[[nodiscard]] std::size_t NextUtf8Character(std::string_view text, std::size_t at);

}  // namespace ticketgen::platform
