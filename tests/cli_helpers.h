// What the process-level tests of the POSIX and the Windows builds both
// check: the output file's ticket lines and the counter's text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plain_binomial.h"

namespace ticketgen::cli_test {

inline const std::string kUsage =
    "usage: ticketgen [OPTION...] L|M|-g GAME COUNT FILE\n"
    "       ticketgen --decode L|M|-g GAME [TICKET...]\n"
    "       ticketgen --help | --version\n";

// An argument as a diagnostic shows it, quoted: its first 64 bytes, then
// "..." when more followed (for text that needs no escapes).
inline std::string Shown(const std::string& argument) {
  return "'" + argument.substr(0, 64) + "'" + (argument.size() > 64 ? "..." : "");
}

// The whole file, or "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A ticket number as the tool writes it: decimal digits without a leading
// zero, from 1 to `range`.
inline ::testing::AssertionResult IsTicketNumber(const std::string& digits, long range) {
  if (digits.empty() || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
    return ::testing::AssertionFailure() << "bad line '" << digits << "'";
  }
  const long value = std::stol(digits);
  if (value > range) return ::testing::AssertionFailure() << value << " is above " << range;
  return ::testing::AssertionSuccess();
}

// The file's ticket numbers, each line checked to be one of 1..range ended
// by CR LF.
inline std::vector<long> TicketLines(const std::string& content, long range) {
  std::vector<long> tickets;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "unterminated last line";
    if (end == std::string::npos) break;
    const std::string digits = content.substr(at, end - at);
    const ::testing::AssertionResult is_ticket = IsTicketNumber(digits, range);
    EXPECT_TRUE(is_ticket);
    if (is_ticket) tickets.push_back(std::stol(digits));
    at = end + 2;
  }
  return tickets;
}

// The ticket number of a draw line "c1 c2 ... ck" of a lottery that draws
// k of 1..n: its place in the lexicographic list of all draws,
// C(n, k) - [C(n - c1, k) + C(n - c2, k - 1) + ... + C(n - ck, 1)]; 0 when
// the line is not k ascending numbers of 1..n, one blank apart.
inline long TicketOfDrawLine(const std::string& line, long k, long n) {
  std::istringstream in(line);
  std::vector<long> draw;
  for (long c = 0; in >> c;) draw.push_back(c);
  std::string rebuilt;
  for (const long c : draw) rebuilt.append(rebuilt.empty() ? "" : " ").append(std::to_string(c));
  if (rebuilt != line || static_cast<long>(draw.size()) != k) return 0;
  std::int64_t ticket = testing::PlainBinomial(n, k);
  for (std::size_t i = 0; i < draw.size(); ++i) {
    if (draw[i] < 1 || draw[i] > n || (i > 0 && draw[i] <= draw[i - 1])) return 0;
    ticket -= testing::PlainBinomial(n - draw[i], k - static_cast<long>(i));
  }
  return static_cast<long>(ticket);
}

// The counter's text for tickets `from` to `to`: each number followed by CR.
inline std::string Counter(long from, long to) {
  std::string text;
  for (long i = from; i <= to; ++i) text += std::to_string(i) + "\r";
  return text;
}

// The command that starts the tool. A cross build runs it under the
// emulator the tests themselves run under (TICKETGEN_EMULATOR: the program,
// found on PATH, and its options, one blank apart).
#ifdef TICKETGEN_EMULATOR
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#define TICKETGEN_EMULATOR ""
#endif

inline std::vector<std::string> ToolCommand(const std::string& binary,
                                            const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  std::istringstream words(TICKETGEN_EMULATOR);
  for (std::string word; words >> word;) command.push_back(word);
  command.push_back(binary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// `command` as execvp takes it, ended by a null pointer; it points into
// `command`, which must outlive it.
inline std::vector<char*> Argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace ticketgen::cli_test
