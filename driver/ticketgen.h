// The tool's main sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ISAACP/isaacp.h"
#include "driver/channel.h"
#include "driver/game.h"
#include "driver/io_error.h"
#include "driver/ticket_set.h"

namespace ticketgen {

// Draws `count` tickets from 1 to `range`. Each ticket's line ("n\r\n", or
// "n\n" with ELineEnd::Lf) goes to `file`, then, unless `counter` is null,
// the count so far ("i\r") goes to `counter`, counting on from `counted`;
// each write is followed by a check of its channel. Unless `written` is
// null, a ticket already in it is not written again but drawn anew, and
// each ticket written is added to it. Once a request to stop has come
// (platform::StopRequest), no further ticket is written. Returns the first
// failure found.
std::optional<EInOutError> WriteTickets(TIsaacState& state, std::int32_t range, std::int32_t count,
                                        TOutputChannel& file, TOutputChannel* counter,
                                        TCounterText& counted, TTicketSet* written = nullptr,
                                        ELineEnd line_end = ELineEnd::CrLf);

// The whole run after the outputs are open: WriteTickets, then the file's
// last block and its close, then standard output's last block. The file is
// closed whatever happens, after the lines already drawn are written (a
// file that failed is written no more). Returns the first failure with the
// check that found it.
std::optional<EInOutError> WriteRun(TIsaacState& state, std::int32_t range, std::int32_t count,
                                    TOutputChannel& file, TOutputChannel* counter,
                                    TTicketSet* written = nullptr,
                                    ELineEnd line_end = ELineEnd::CrLf);

// Ends the process for lack of memory: "ticketgen: not enough memory" on
// standard error, status 1. As the new-handler (std::set_new_handler) it
// ends every form, wherever an allocation fails, and needs no memory
// itself, not even for an exception.
[[noreturn]] void EndForLackOfMemory();

// What a run draws and how each line shows a ticket: from 1 to `Range`
// with the draw of L and M, or from a game with its own; each line the
// ticket's number or, with `Draws`, its draw, ended as `LineEnd` says.
struct TTicketSource {
  std::int32_t Range = 0;       // L or M: kRangeL or kRangeM; 0 for a game
  const TGame* Game = nullptr;  // the game, if any
  bool Draws = false;
  ELineEnd LineEnd = ELineEnd::CrLf;
  // With Draws and a game, room for one of its lines (MaxLine() bytes), in
  // which a line too long to be made in the file's buffer is made. A run
  // allocates it before it creates the file, so that a lack of memory
  // leaves the file as it was.
  std::span<char> LineRoom = {};
};

// WriteTickets for any source.
std::optional<EInOutError> WriteTickets(TIsaacState& state, const TTicketSource& source,
                                        std::int32_t count, TOutputChannel& file,
                                        TOutputChannel* counter, TCounterText& counted,
                                        TTicketSet* written = nullptr);

// WriteRun for any source.
std::optional<EInOutError> WriteRun(TIsaacState& state, const TTicketSource& source,
                                    std::int32_t count, TOutputChannel& file,
                                    TOutputChannel* counter, TTicketSet* written = nullptr);

// Runs the tool with the process's arguments; returns the exit status:
// 0 after a complete run, 1 after a failure of the seed source, the output
// file, a write, a read or an input line, 2 when the command line is refused.
int Run(int argc, const char* const* argv);

}  // namespace ticketgen
