// Splitting a command-line string into arguments by the rules of the
// platforms that pass a program its command line whole.
#include "driver/command_line.h"

#include <algorithm>

namespace ticketgen {
namespace {

bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x01 && byte <= 0x20;
}

// Reads one argument starting at `at` (separators and leading quote pairs
// already skipped); returns its text and moves `at` past it.
std::string ReadArgument(std::string_view line, std::size_t& at, TNextCharacter next) {
  std::string argument;
  const auto take = [&] {
    const std::size_t after = std::min(next(line, at), line.size());
    argument.append(line.substr(at, after - at));
    at = after;
  };
  while (at < line.size() && line[at] != '\0' && !IsSeparator(line[at])) {
    if (line[at] != '"') {
      take();
      continue;
    }
    ++at;  // the opening quote
    while (at < line.size() && line[at] != '\0' && line[at] != '"') take();
    if (at < line.size() && line[at] == '"') ++at;  // the closing quote
  }
  return argument;
}

}  // namespace

std::size_t NextSingleByteCharacter(std::string_view text, std::size_t at) {
  return std::min(at + 1, text.size());
}

std::vector<std::string> SplitCommandLine(std::string_view line, TNextCharacter next) {
  // The line ends at its first NUL, as a C string would.
  line = line.substr(0, line.find('\0'));
  std::vector<std::string> arguments;
  std::size_t at = 0;
  bool program_name = true;
  for (;;) {
    for (;;) {
      while (at < line.size() && IsSeparator(line[at])) ++at;
      if (line.substr(at, 2) != "\"\"") break;
      at += 2;
    }
    if (at >= line.size()) break;
    std::string argument = ReadArgument(line, at, next);
    if (program_name) {
      program_name = false;
    } else if (!argument.empty()) {
      arguments.push_back(std::move(argument));
    }
  }
  return arguments;
}

}  // namespace ticketgen
