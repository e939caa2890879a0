// Showing text a user typed or fed in, inside a diagnostic.
#pragma once

#include <string>
#include <string_view>

namespace ticketgen {

// How the bytes of a text above 127 are read.
enum class EHighBytes {
  Utf8,      // UTF-8, as on POSIX systems
  CodePage,  // characters of a single-byte or double-byte code page, as on Windows
};

// `text` in single quotes, with every byte that could move the cursor,
// change the terminal or hide what follows written as an escape: \a \b \t
// \n \v \f \r by name, any other control character, DEL and a byte that is
// not printable as \xHH. So a carriage return or an escape sequence in a
// file name cannot overwrite the diagnostic that shows it. Printable text
// is shown as it is; with EHighBytes::Utf8 that is well-formed UTF-8 other
// than the C1 controls (U+0080..U+009F) and the controls that reorder text
// (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069).
std::string Quoted(std::string_view text, EHighBytes high_bytes);

// Quoted as the system the tool runs on reads text.
std::string Quoted(std::string_view text);

}  // namespace ticketgen
