// libFuzzer target: the count parser and the whole argument check against
// the reference reading of the rules.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/reference_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string differences = ticketgen::reference::CompareWithReference(data, size);
  if (!differences.empty()) {
    std::fputs(differences.c_str(), stderr);
    std::abort();
  }
  return 0;
}
