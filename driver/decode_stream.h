// The decode form: ticket numbers in, the numbers of their draws out, one
// line each, in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/line_reader.h"
#include "driver/text_output.h"
#include "game/game.h"

namespace ticketgen {

// Writes the draw of each of `tickets` (each in 1..game.Range()), then
// flushes `out`, whose capacity is at least game.MaxLine(). Done, or
// WriteFailed.
TReadOutcome DecodeTickets(const TGame& game, std::span<const std::uint64_t> tickets,
                           std::string_view line_end, TTextOutput& out);

// Reads `in` to its end (see TLineReader), one ticket number of `game` per
// line (see TTicketText), and writes the draw of each. Stops at the first
// line that is no ticket number, after writing every line before it.
// `buffer_size` is the most read at once.
TReadOutcome DecodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                          TTextOutput& out, std::size_t buffer_size = std::size_t{128} << 10);

}  // namespace ticketgen
