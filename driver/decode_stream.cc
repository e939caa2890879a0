#include "driver/decode_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/ticket_text.h"

namespace ticketgen {
namespace {

using EKind = TDecodeOutcome::EKind;

TDecodeOutcome WriteFailed(const TTextOutput& out) {
  return {EKind::WriteFailed, 0, {}, false, out.Status()};
}

// Writes the draw of `ticket` as a line; false once a write has failed.
bool WriteDraw(const TGame& game, std::uint64_t ticket, std::string_view line_end,
               TTextOutput& out) {
  char* const room = out.Room(game.MaxLine());
  if (room == nullptr) return false;
  out.Commit(game.WriteDraw(ticket, line_end, room));
  out.EndLine();
  return true;
}

}  // namespace

TDecodeOutcome DecodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                            TTextOutput& out, std::size_t buffer_size) {
  const std::uint64_t range = game.Range();
  TInputBuffer input(in, buffer_size);
  // Writes out what is decoded, then reads on: false at the end of the
  // input or on a failure, which `failure` then holds.
  TDecodeOutcome failure;
  const auto read_more = [&] {
    out.Flush();
    if (out.Status().Failed()) {
      failure = WriteFailed(out);
      return false;
    }
    if (input.Refill()) return true;
    if (input.Status().Failed()) failure = {EKind::ReadFailed, 0, {}, false, input.Status()};
    return false;
  };
  for (std::uint64_t line = 1;; ++line) {
    if (input.Next == input.End && !read_more()) break;
    // The common line, whole in the buffer: 1 to 19 digits of a ticket
    // number (below 10^19, so the value cannot overflow), then LF or CR LF.
    // The LF past the buffer's bytes ends the scan but not the line.
    char* at = input.Next;
    std::uint64_t value = 0;
    while (static_cast<unsigned char>(*at - '0') < 10) {
      value = value * 10 + static_cast<std::uint64_t>(*at++ - '0');
    }
    const auto digits = at - input.Next;
    at += *at == '\r' ? 1 : 0;
    std::uint64_t ticket = 0;
    if (*at == '\n' && at < input.End && digits >= 1 && digits <= 19 && value - 1 < range) {
      input.Next = at + 1;
      ticket = value;
    } else {
      // Any other line, which may run on past the bytes in the buffer.
      TTicketLine text(range, line == 1);
      bool input_ended = false;
      for (;;) {
        const auto available = static_cast<std::size_t>(input.End - input.Next);
        auto* const found = static_cast<char*>(std::memchr(input.Next, '\n', available));
        if (found != nullptr) {
          text.Add({input.Next, static_cast<std::size_t>(found - input.Next)});
          input.Next = found + 1;
          break;
        }
        text.Add({input.Next, available});
        input.Next = input.End;
        if (!read_more()) {
          input_ended = true;
          break;
        }
      }
      // A line cut short by a failed read is not decoded.
      if (failure.Kind != EKind::Done) return failure;
      text.End(input_ended);
      // Only a byte-order mark, then the end: an empty input.
      if (input_ended && text.Text().Shown().empty()) break;
      ticket = text.Ticket();
      if (ticket == 0) {
        out.Flush();
        if (out.Status().Failed()) return WriteFailed(out);
        return {EKind::BadLine, line, std::string(text.Text().Shown()), text.Text().Cut(), {}};
      }
    }
    if (!WriteDraw(game, ticket, line_end, out)) return WriteFailed(out);
  }
  if (failure.Kind != EKind::Done) return failure;
  out.Flush();
  return out.Status().Failed() ? WriteFailed(out) : TDecodeOutcome{};
}

TDecodeOutcome DecodeTickets(const TGame& game, std::span<const std::uint64_t> tickets,
                             std::string_view line_end, TTextOutput& out) {
  const bool written = std::all_of(tickets.begin(), tickets.end(), [&](std::uint64_t ticket) {
    return WriteDraw(game, ticket, line_end, out);
  });
  if (!written) return WriteFailed(out);
  out.Flush();
  return out.Status().Failed() ? WriteFailed(out) : TDecodeOutcome{};
}

}  // namespace ticketgen
