// What the process-level tests of the POSIX and the Windows builds both
// check: the output file's ticket lines and the counter's text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ticketgen::cli_test {

inline const std::string kUsage = "usage: ticketgen L|M COUNT FILE\n";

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

// The counter's text for tickets `from` to `to`: each number followed by CR.
inline std::string Counter(long from, long to) {
  std::string text;
  for (long i = from; i <= to; ++i) text += std::to_string(i) + "\r";
  return text;
}

}  // namespace ticketgen::cli_test
