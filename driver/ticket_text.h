// Reading a ticket number typed by a user or read from a line of input.
#pragma once

#include <cstdint>
#include <string_view>

namespace ticketgen {

// A ticket number as text: decimal digits, leading zeros allowed, with
// blanks (spaces and tabs) before and after them; its value must lie in
// 1..range. Nothing else: no sign, no other character, not empty.
//
// The text may arrive in pieces of any size, so a line of any length is
// read in constant memory, without allocating.
class TTicketText {
 public:
  explicit TTicketText(std::uint64_t range) : range_(range) {}

  // Adds the next bytes of the text.
  void Add(std::string_view bytes);

  // The ticket number of the text so far, or 0 when it is not one.
  [[nodiscard]] std::uint64_t Ticket() const;

  // Whether the text so far is a number, one run of digits with blanks
  // around it only, whatever its value.
  [[nodiscard]] bool IsNumber() const {
    return state_ == EState::Digits || state_ == EState::After;
  }

  // Whether no bytes added can make the text a ticket number.
  [[nodiscard]] bool Hopeless() const { return state_ == EState::Bad || above_; }

 private:
  enum class EState { Before, Digits, After, Bad };

  std::uint64_t range_;
  EState state_ = EState::Before;
  // The digits' value so far, while it is within range_.
  std::uint64_t value_ = 0;
  bool above_ = false;  // the digits' value is past range_
};

// The ticket number `text` holds, or 0 when it holds none of 1..range.
std::uint64_t ParseTicket(std::string_view text, std::uint64_t range);

// The common line of ticket numbers at `at`, read whole from a buffer
// whose bytes end at `end`, where a LF stands past them: 1 to 19 digits of
// a ticket in 1..range (below 10^19, so the value cannot overflow), then LF
// or CR LF before `end`. Its ticket and where the next line starts; null
// for any other line, which is read as TTicketText reads it.
inline const char* CommonTicketLine(const char* at, const char* end, std::uint64_t range,
                                    std::uint64_t* ticket) {
  const char* const start = at;
  std::uint64_t value = 0;
  while (static_cast<unsigned char>(*at - '0') < 10) {
    value = value * 10 + static_cast<std::uint64_t>(*at++ - '0');
  }
  const auto digits = at - start;
  at += *at == '\r' ? 1 : 0;
  if (*at != '\n' || at >= end || digits < 1 || digits > 19 || value - 1 >= range) return nullptr;
  *ticket = value;
  return at + 1;
}

// A ticket number given as an argument: as ParseTicket, with one CR at its
// end taken for the end of a line, as on standard input. So the tool's own
// CR LF lines, split into arguments at their LF (by xargs), read as they are.
std::uint64_t ParseTicketArgument(std::string_view text, std::uint64_t range);

}  // namespace ticketgen
