#include "driver/ticket_text.h"

namespace ticketgen {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void TTicketText::Show(std::string_view bytes) {
  const std::size_t room = kShownBytes - shown_size_;
  if (bytes.size() > room) cut_ = true;
  shown_size_ += bytes.copy(shown_.data() + shown_size_, room);
}

void TTicketText::Add(std::string_view bytes) {
  Show(bytes);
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
  const bool number = state_ == EState::Digits || state_ == EState::After;
  return number && !above_ && value_ >= 1 && value_ <= range_ ? value_ : 0;
}

std::uint64_t ParseTicket(std::string_view text, std::uint64_t range) {
  TTicketText ticket(range);
  ticket.Add(text);
  return ticket.Ticket();
}

std::uint64_t ParseTicketArgument(std::string_view text, std::uint64_t range) {
  if (text.ends_with('\r')) text.remove_suffix(1);
  return ParseTicket(text, range);
}

void TTicketLine::Add(std::string_view bytes) {
  if (bom_open_) {
    while (!bytes.empty() && bom_matched_ < kByteOrderMark.size() &&
           bytes.front() == kByteOrderMark[bom_matched_]) {
      ++bom_matched_;
      bytes.remove_prefix(1);
    }
    if (bom_matched_ == kByteOrderMark.size()) {
      bom_open_ = false;
    } else if (!bytes.empty()) {
      // No byte-order mark: the bytes that looked like its start are text.
      bom_open_ = false;
      text_.Add(kByteOrderMark.substr(0, bom_matched_));
    }
  }
  if (bytes.empty()) return;
  if (held_cr_) text_.Add("\r");
  held_cr_ = bytes.back() == '\r';
  if (held_cr_) bytes.remove_suffix(1);
  text_.Add(bytes);
}

void TTicketLine::End(bool input_ended) {
  if (bom_open_) text_.Add(kByteOrderMark.substr(0, bom_matched_));
  bom_open_ = false;
  if (held_cr_ && input_ended) text_.Show("\r");
  held_cr_ = false;
}

}  // namespace ticketgen
