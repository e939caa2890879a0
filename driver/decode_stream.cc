// The decode form's lines: a ticket number each, its draw written.
#include "driver/decode_stream.h"

#include <algorithm>
#include <string>

#include "driver/arguments.h"
#include "driver/ticket_text.h"

namespace ticketgen {
namespace {

// Writes the draw of `ticket` as a line; false once a write has failed.
bool WriteDraw(const TGame& game, std::uint64_t ticket, std::string_view line_end,
               TTextOutput& out) {
  // Room for the longest line is taken first, as the draw's length is known only once it is
  // written; Commit then gets what was written.
  char* const room = out.Room(game.MaxLine());
  if (room == nullptr) return false;
  out.Commit(game.WriteDraw(ticket, line_end, room));
  out.EndLine();
  return true;
}

// The decode form, as TLineReader reads it.
class TDecodeForm {
 public:
  TDecodeForm(const TGame& game, std::string_view line_end, TTextOutput& out)
      : game_(game), range_(game.Range()), line_end_(line_end), out_(out), text_(range_) {}

  // Null means the line was not taken and nothing was written, so Begin, Add and End can parse the
  // same line without writing its draw twice.
  const char* Fast(const char* at, const char* end, std::uint64_t /*line*/) {
    std::uint64_t ticket = 0;
    const char* const next = CommonTicketLine(at, end, range_, &ticket);
    // The result is dropped because the line itself was good; a failed write shows in the status
    // of `out`.
    if (next != nullptr) WriteDraw(game_, ticket, line_end_, out_);
    return next;
  }
  // A fresh parser for each line, so no digits carry over from the one before.
  void Begin() { text_ = TTicketText(range_); }
  void Add(std::string_view bytes) { text_.Add(bytes); }
  [[nodiscard]] bool Hopeless() const { return text_.Hopeless(); }
  bool End(std::uint64_t /*line*/, bool /*whole*/) {
    const std::uint64_t ticket = text_.Ticket();
    // Tickets count from 1, which leaves 0 free to mean that the text is no ticket number.
    if (ticket == 0) return false;
    WriteDraw(game_, ticket, line_end_, out_);
    return true;
  }
  [[nodiscard]] std::string Refusal(std::string_view quoted) const {
    return "invalid ticket " + std::string(quoted) + " " + TicketRule(game_);
  }

 private:
  const TGame& game_;
  // Declared before `text_`, whose initializer reads it.
  std::uint64_t range_;
  std::string_view line_end_;
  TTextOutput& out_;
  TTicketText text_;
};

}  // namespace

TReadOutcome DecodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                          TTextOutput& out, std::size_t buffer_size) {
  TDecodeForm form(game, line_end, out);
  TLineReader lines(in, out, buffer_size);
  return lines.Read(form);
}

TReadOutcome DecodeTickets(const TGame& game, std::span<const std::uint64_t> tickets,
                           std::string_view line_end, TTextOutput& out) {
  // Stops at the first failed write; with no tickets it is true, and `out` is still flushed.
  const bool written = std::all_of(tickets.begin(), tickets.end(), [&](std::uint64_t ticket) {
    return WriteDraw(game, ticket, line_end, out);
  });
  if (written) out.Flush();
  // Checked after the flush, since buffered lines may fail only there.
  if (out.Status().Failed()) return {TReadOutcome::EKind::WriteFailed, 0, {}, out.Status()};
  return {};
}

}  // namespace ticketgen
