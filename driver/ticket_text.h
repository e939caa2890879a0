// Reading a ticket number typed by a user or read from a line of input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ticketgen {

// A ticket number as text: decimal digits, leading zeros allowed, with
// blanks (spaces and tabs) before and after them; its value must lie in
// 1..range. Nothing else: no sign, no other character, not empty.
//
// The text may arrive in pieces of any size, so a line of any length is
// read in constant memory; only its first kShownBytes are kept, for a
// diagnostic.
class TTicketText {
 public:
  static constexpr std::size_t kShownBytes = 64;

  explicit TTicketText(std::uint64_t range) : range_(range) {}

  // Adds the next bytes of the text.
  void Add(std::string_view bytes);

  // The ticket number of the text so far, or 0 when it is not one.
  [[nodiscard]] std::uint64_t Ticket() const;

  // The first kShownBytes of the text, and whether more followed.
  [[nodiscard]] std::string_view Shown() const { return shown_; }
  [[nodiscard]] bool Cut() const { return cut_; }

 private:
  enum class EState { Before, Digits, After, Bad };

  std::uint64_t range_;
  EState state_ = EState::Before;
  // The digits' value so far, while it is within range_.
  std::uint64_t value_ = 0;
  bool above_ = false;  // the digits' value is past range_
  std::string shown_;
  bool cut_ = false;
};

// The ticket number `text` holds, or 0 when it holds none of 1..range.
std::uint64_t ParseTicket(std::string_view text, std::uint64_t range);

// One line of input, read as a ticket number: the line end (LF, with a CR
// directly before it, or the end of the input after a CR) is not part of
// it. Its bytes arrive in pieces; a CR at the end of a piece is held back
// until it is known whether the line ends after it.
class TTicketLine {
 public:
  explicit TTicketLine(std::uint64_t range) : text_(range) {}

  // Adds the next bytes of the line, without its LF.
  void Add(std::string_view bytes);

  // The line is complete: its ticket number, or 0 when it is not one.
  [[nodiscard]] std::uint64_t Ticket() const { return text_.Ticket(); }
  [[nodiscard]] const TTicketText& Text() const { return text_; }

 private:
  TTicketText text_;
  bool held_cr_ = false;
};

}  // namespace ticketgen
