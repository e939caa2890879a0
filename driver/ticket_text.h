// Reading a ticket number typed by a user or read from a line of input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/quote.h"

namespace ticketgen {

// The UTF-8 byte-order mark, which some editors write at the start of a
// file; the forms that read lines skip it there.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A ticket number as text: decimal digits, leading zeros allowed, with
// blanks (spaces and tabs) before and after them; its value must lie in
// 1..range. Nothing else: no sign, no other character, not empty.
//
// The text may arrive in pieces of any size, so a line of any length is
// read in constant memory, without allocating; only its first kShownBytes
// are kept, for a diagnostic.
class TTicketText {
 public:
  static constexpr std::size_t kShownBytes = ticketgen::kShownBytes;

  explicit TTicketText(std::uint64_t range) : range_(range) {}

  // Adds the next bytes of the text.
  void Add(std::string_view bytes);

  // Adds `bytes` to the shown text only, as bytes that were in the input
  // but are not part of the ticket number.
  void Show(std::string_view bytes);

  // The ticket number of the text so far, or 0 when it is not one.
  [[nodiscard]] std::uint64_t Ticket() const;

  // The first kShownBytes of the text, and whether more followed.
  [[nodiscard]] std::string_view Shown() const { return {shown_.data(), shown_size_}; }
  [[nodiscard]] bool Cut() const { return cut_; }

 private:
  enum class EState { Before, Digits, After, Bad };

  std::uint64_t range_;
  EState state_ = EState::Before;
  // The digits' value so far, while it is within range_.
  std::uint64_t value_ = 0;
  bool above_ = false;  // the digits' value is past range_
  std::array<char, kShownBytes> shown_{};
  std::size_t shown_size_ = 0;
  bool cut_ = false;
};

// The ticket number `text` holds, or 0 when it holds none of 1..range.
std::uint64_t ParseTicket(std::string_view text, std::uint64_t range);

// A ticket number given as an argument: as ParseTicket, with one CR at its
// end taken for the end of a line, as on standard input. So the tool's own
// CR LF lines, split into arguments at their LF (by xargs), read as they are.
std::uint64_t ParseTicketArgument(std::string_view text, std::uint64_t range);

// One line of input, read as a ticket number: the line end (LF, with a CR
// directly before it, or the end of the input after a CR) is not part of
// it. Its bytes arrive in pieces; a CR at the end of a piece is held back
// until it is known whether the line ends after it. A CR that ends the
// input ends the line too, so a file cut between the CR and the LF of its
// last line still ends in a whole ticket; it stays in the shown text,
// since no LF made it part of a line end.
//
// On the input's first line a UTF-8 byte-order mark (EF BB BF), as some
// editors write at the start of a file, is skipped; anywhere else it is
// text like any other.
class TTicketLine {
 public:
  // `first`: the input's first line.
  explicit TTicketLine(std::uint64_t range, bool first = false) : text_(range), bom_open_(first) {}

  // Adds the next bytes of the line, without its LF.
  void Add(std::string_view bytes);

  // The line has ended, at a LF or, when `input_ended`, at the end of the
  // input.
  void End(bool input_ended);

  // The line is complete: its ticket number, or 0 when it is not one.
  [[nodiscard]] std::uint64_t Ticket() const { return text_.Ticket(); }
  [[nodiscard]] const TTicketText& Text() const { return text_; }

 private:
  TTicketText text_;
  bool held_cr_ = false;
  // Whether the line's bytes so far may still be the start of a byte-order
  // mark, and how many of its bytes they are.
  bool bom_open_;
  std::size_t bom_matched_ = 0;
};

}  // namespace ticketgen
