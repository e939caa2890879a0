// The run: `count` tickets drawn one at a time, each written as a line to
// the file, the count so far to standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ISAACP/isaacp.h"
#include "driver/block_writer.h"
#include "driver/draw.h"
#include "driver/io_error.h"
#include "driver/ticket_set.h"
#include "game/game.h"

namespace ticketgen {

// How a ticket line ends.
enum class ELineEnd {
  CrLf,  // CR LF, the default
  Lf,    // LF alone (--lf)
};

// Where a run writes one of its outputs.
struct TRunOutput {
  TWriteSink& Sink;
  bool Immediate = false;  // each line (or count) passed on at once
  TIoStatus Status = {};   // a failure here fails the output from the start
};

class TRun {
 public:
  // A run of `count` tickets of `game`, each line its number or, with
  // `draws`, its draw, ended as `line_end` says; unless `written` is null,
  // a ticket already in it is drawn anew and each ticket written is added
  // to it. Everything the run needs is allocated here, before any output is
  // touched.
  TRun(const TGame& game, bool draws, ELineEnd line_end, std::int32_t count,
       TTicketSet* written = nullptr);
  // A run that writes the tickets `given` (each 1..Range), in their order,
  // in place of drawing them; the state is then used for nothing.
  TRun(const TGame& game, bool draws, ELineEnd line_end, const std::vector<std::uint64_t>& given);

  // Draws the tickets from `state` and writes them: each line to `file`,
  // then, unless `counter` is null, the count so far ("17\r") to it. Each
  // write is followed by a check of its output, and the first failure ends
  // the drawing; so does a request to stop (platform::StopRequest), checked
  // before each ticket. Then the file is closed, after the lines already
  // drawn are written (a file that failed is written no more), and the
  // counter's last text is written. Returns the first failure with the check
  // that found it.
  std::optional<EInOutError> Write(TIsaacState& state, const TRunOutput& file,
                                   const TRunOutput* counter);

 private:
  // The drawing and writing, up to the first failure.
  std::optional<EInOutError> WriteTickets(TIsaacState& state, bool counted);
  // The writing of the tickets given, in a loop of its own, up to the first
  // failure.
  std::optional<EInOutError> WriteGivenTickets(bool counted);
  // The next ticket, with `written` one not in it.
  std::uint64_t NextTicket(TDraw& draw, TIsaacState& state);

  const TGame& game_;
  bool draws_;
  std::string_view line_end_;
  std::int32_t count_;
  TTicketSet* written_;
  const std::vector<std::uint64_t>* given_ = nullptr;
  TBlockWriter file_;
  TBlockWriter counter_;
};

}  // namespace ticketgen
