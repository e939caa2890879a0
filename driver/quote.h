// Showing text a user typed or fed in, inside a diagnostic.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ticketgen {

// How the bytes of a text above 127 are read.
enum class EHighBytes {
  Utf8,      // UTF-8, as on POSIX systems
  CodePage,  // characters of a single-byte or double-byte code page, as on Windows
};

// Whether a backslash is escaped. Where it separates folders (Windows) it is
// kept, so a path reads as typed; elsewhere it is written \\, so that the
// four characters \x1b and an escape character are never shown alike.
enum class EBackslash { Escaped, Kept };

// `text` with every byte that could move the cursor, change the terminal or
// hide what follows written as an escape: \a \b \t \n \v \f \r by name, any
// other control character, DEL and a byte that is not printable as \xHH.
// So a carriage return or an escape sequence in a file name cannot overwrite
// the diagnostic that shows it. Printable text is shown as it is; with
// EHighBytes::Utf8 that is well-formed UTF-8 other than the C1 controls
// (U+0080..U+009F), the invisible format characters (Unicode's category
// Cf: the soft hyphen, the byte-order mark, the zero-width characters and
// the controls that reorder text, among others) and the line and paragraph
// separators (U+2028, U+2029), whose bytes are escaped one by one.
std::string Escaped(std::string_view text, EHighBytes high_bytes, EBackslash backslash);

// Escaped, in single quotes.
std::string Quoted(std::string_view text, EHighBytes high_bytes, EBackslash backslash);

// The most bytes of a text a diagnostic shows.
inline constexpr std::size_t kShownBytes = 64;

// Escaped as the system the tool runs on reads text.
std::string Escaped(std::string_view text);

// The first kShownBytes of `text`, quoted as the system the tool runs on
// reads text, then "..." when more followed: so an argument of any length
// gives a diagnostic of one short line.
std::string Quoted(std::string_view text);

// The same without the quotes, for text a diagnostic shows bare, such as a
// game's name.
std::string Shortened(std::string_view text);

}  // namespace ticketgen
