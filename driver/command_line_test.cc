// Tests of splitting a command-line string into arguments.
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace ticketgen {
namespace {

using namespace std::string_literals;
using Args = std::vector<std::string>;

TEST(SplitCommandLine, Rules) {
  struct Case {
    std::string line;
    Args arguments;
  };
  const Case cases[] = {
      {"prog L 3 out.txt", {"L", "3", "out.txt"}},
      {"prog   L  3\tout.txt  ", {"L", "3", "out.txt"}},
      {"prog\x01L\x1F"
       "3\x20out",
       {"L", "3", "out"}},  // 0x01..0x20 all separate
      // Empty quotes at an argument's start are no argument.
      {"prog L \"\" 3 out.txt", {"L", "3", "out.txt"}},
      {"prog L \"\"\"\" 3 out.txt", {"L", "3", "out.txt"}},
      {"prog \"\" \"\" \"\"", {}},
      {"prog \"\"ab", {"ab"}},
      {"prog \"\"\"ab\"", {"ab"}},
      // Quoted stretches: separators inside are ordinary, quotes are dropped.
      {"prog L 3 \"my file.txt\"", {"L", "3", "my file.txt"}},
      {"prog L 3 my\" \"file.txt", {"L", "3", "my file.txt"}},
      {"prog a\"b c\"d", {"ab cd"}},
      {"prog ab\"\"cd", {"abcd"}},
      {"prog \" \"", {" "}},
      {"prog \"a b", {"a b"}},  // an unclosed quote runs to the end
      {"prog L 3 f\"", {"L", "3", "f"}},
      {"prog L 3 f \"", {"L", "3", "f"}},  // a lone final quote adds nothing
      // A backslash is an ordinary character, also before a quote.
      {"prog a\\\"b c\"", {"a\\b c"}},
      {"prog C:\\dir\\ f", {"C:\\dir\\", "f"}},
      // Bytes 0x7F..0xFF are ordinary characters.
      {"prog \x7F\xE4\xFF x", {"\x7F\xE4\xFF", "x"}},
      // The program's name is not an argument, quoted or not.
      {"\"C:\\Program Files\\ticketgen.exe\" L 3 f", {"L", "3", "f"}},
      // Empty quotes where the program's name would start are no argument
      // either, so the next word becomes the program's name.
      {"\"\" L 3 f", {"3", "f"}},
      {"prog", {}},
      {"", {}},
      {"   ", {}},
      {"prog L 3 f\0hidden"s, {"L", "3", "f"}},  // the line ends at NUL
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line, NextSingleByteCharacter), c.arguments)
        << "line [" << c.line << "]";
  }
}

// A double-byte code page in which 0x81..0x9F and 0xE0..0xFC lead a
// two-byte character, as in Shift-JIS.
std::size_t NextDoubleByteCharacter(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  return std::min(at + (lead ? 2 : 1), text.size());
}

TEST(SplitCommandLine, DoubleByteCharactersAreSteppedWhole) {
  struct Case {
    std::string line;
    Args single_byte;
    Args double_byte;
  };
  const Case cases[] = {
      // The quote after a lead byte is its second byte, not a quote.
      {"prog \x81\" x", {"\x81 x"}, {"\x81\"", "x"}},
      {"prog \"\x95\" x\"", {"\x95", "x"}, {"\x95\" x"}},
      // A lead byte at the very end steps no further than the line.
      {"prog a\x81", {"a\x81"}, {"a\x81"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line, NextSingleByteCharacter), c.single_byte) << c.line;
    EXPECT_EQ(SplitCommandLine(c.line, NextDoubleByteCharacter), c.double_byte) << c.line;
  }
}

}  // namespace
}  // namespace ticketgen
