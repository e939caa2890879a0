// Ticket numbers as text, read in pieces.
#include "driver/ticket_text.h"

namespace ticketgen {
namespace {

// Reads a number byte by byte through a small state machine whose state outlasts each call, so
// pieces may split anywhere, even between digits.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void TTicketText::Add(std::string_view bytes) {
  for (const char c : bytes) {
    const bool digit = c >= '0' && c <= '9';
    switch (state_) {
      case EState::Before:
        if (IsBlank(c)) continue;
        state_ = digit ? EState::Digits : EState::Bad;
        if (digit) value_ = static_cast<std::uint64_t>(c - '0');
        continue;
      case EState::Digits:
        if (digit) {
          // Checked before it is computed, so it cannot overflow.
          const auto d = static_cast<std::uint64_t>(c - '0');
          // With range 25 and value 2, digit 5 passes, as (25 - 5) / 10 is 2, but digit 6 gives 1
          // and marks the number as above. The first test keeps the subtraction from wrapping.
          if (range_ < d || value_ > (range_ - d) / 10) above_ = true;
          if (!above_) value_ = value_ * 10 + d;
        } else {
          state_ = IsBlank(c) ? EState::After : EState::Bad;
        }
        continue;
      case EState::After:
        if (!IsBlank(c)) state_ = EState::Bad;
        continue;
      case EState::Bad:
        return;
    }
  }
}

std::uint64_t TTicketText::Ticket() const {
  // The first digit is stored unchecked, so the upper bound is tested here too: "2" with range 1
  // gives 0.
  return IsNumber() && !above_ && value_ >= 1 && value_ <= range_ ? value_ : 0;
}

std::uint64_t ParseTicket(std::string_view text, std::uint64_t range) {
  TTicketText ticket(range);
  ticket.Add(text);
  return ticket.Ticket();
}

std::uint64_t ParseTicketArgument(std::string_view text, std::uint64_t range) {
  // Add takes a CR for a bad character, so a second one still refuses the text.
  if (text.ends_with('\r')) text.remove_suffix(1);
  return ParseTicket(text, range);
}

}  // namespace ticketgen
