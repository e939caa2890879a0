// Splitting one command-line string into arguments, for platforms that hand
// a program its command line as a single string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ticketgen {

// The position of the character after the one at `at` in `text`: at + 1 in
// a single-byte code page, at + 2 after the lead byte of a double-byte
// character. Never beyond text.size().
using TNextCharacter = std::size_t (*)(std::string_view text, std::size_t at);

std::size_t NextSingleByteCharacter(std::string_view text, std::size_t at);

// The arguments of `line` after the program's name:
//   - separators are the bytes 0x01..0x20; every other byte except '"' is an
//     ordinary character, and characters are stepped with `next`;
//   - at the start of an argument, after separators, a pair of double
//     quotes is dropped, as often as it occurs;
//   - an argument runs to the next separator outside quotes; a '"' opens a
//     quoted stretch up to the next '"' or the end of the line, in which
//     separators are ordinary; quotes never become part of an argument, and
//     a backslash has no special meaning;
//   - no argument is empty (a lone '"' at the very end adds nothing).
std::vector<std::string> SplitCommandLine(std::string_view line,
                                          TNextCharacter next = NextSingleByteCharacter);

}  // namespace ticketgen
