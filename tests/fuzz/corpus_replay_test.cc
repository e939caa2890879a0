// Replays the fuzzing corpus, and a table of hand-picked inputs, through the
// same comparison the fuzzer makes, so every build checks them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fuzz/reference_check.h"

namespace ticketgen::reference {
namespace {

std::string Compare(const std::string& input) {
  return CompareWithReference(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(ReferenceCheck, CorpusAgrees) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TICKETGEN_FUZZ_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream input;
    input << in.rdbuf();
    EXPECT_EQ(Compare(input.str()), "") << entry.path();
    ++files;
  }
  EXPECT_GT(files, 20u);
}

// `before`, `count` times `c`, then `after`: built by appending, which
// g++'s overflow warnings read right where a chain of + can confuse them.
std::string Repeated(const char* before, std::size_t count, char c, const char* after) {
  std::string text(before);
  text.append(count, c);
  text.append(after);
  return text;
}

TEST(ReferenceCheck, LongAndOddInputsAgree) {
  const std::string inputs[] = {
      Repeated("", 5000, '0', "2147483647"),
      Repeated("-", 3000, '0', "2147483648"),
      Repeated("$", 3000, '0', "FFFFFFFF"),
      Repeated("0x", 100, 'f', ""),
      Repeated("", 1000, ' ', "+x1"),
      std::string("L\0\0005\0f", 6),
      std::string("\0\0\0", 3),
      std::string("M\0-$FFFFFFFF\0out\0", 17),
  };
  for (const auto& input : inputs) EXPECT_EQ(Compare(input), "") << input.size() << " bytes";
}

}  // namespace
}  // namespace ticketgen::reference
