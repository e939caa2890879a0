// The run loop: tickets drawn, their lines and the count written, the
// outputs checked after each write.
#include "driver/run.h"

#include "driver/decimal.h"
#include "driver/draw.h"
#include "platform/platform.h"

namespace ticketgen {

// Turns tickets into lines in one writer and a running count in another. Write opens the writers,
// runs one of two loops, for drawn or for given tickets, and then finishes both outputs whatever
// the loop returned. Each line is built at the writer's cursor and then committed, and the line is
// committed before its count. The game, the set of written tickets and the given list are held by
// reference or pointer, so they must outlive the run. The file writer's piece is sized for the
// longest draw line when draws are written.
TRun::TRun(const TGame& game, bool draws, ELineEnd line_end, std::int32_t count,
           TTicketSet* written)
    : game_(game),
      draws_(draws),
      line_end_(line_end == ELineEnd::CrLf ? "\r\n" : "\n"),
      count_(count),
      written_(written),
      file_(draws ? game.MaxLine() : TBlockWriter::kMinPiece) {}

// Delegates without a ticket set, so repeats in the list are written as they stand.
TRun::TRun(const TGame& game, bool draws, ELineEnd line_end,
           const std::vector<std::uint64_t>& given)
    : TRun(game, draws, line_end, static_cast<std::int32_t>(given.size())) {
  given_ = &given;
}

// Insert returns false for a ticket already in the set, so the loop draws until one is new: 5, 7,
// 5, 5, 7, 9 gives 5, 7, 9. It needs a ticket still missing from the set, or it never ends.
std::uint64_t TRun::NextTicket(TDraw& draw, TIsaacState& state) {
  std::uint64_t ticket = draw.DrawTicketNumber(state);
  if (written_ != nullptr) [[unlikely]] {
    while (!written_->Insert(ticket)) ticket = draw.DrawTicketNumber(state);
  }
  return ticket;
}

[[gnu::flatten]] std::optional<EInOutError> TRun::WriteTickets(TIsaacState& state, bool counted) {
  // The run's settings, read once.
  TDraw draw(game_.Words());
  TCounterText counter_text;
  const TGame& game = game_;
  const bool draws = draws_;
  const EDecimalForm form = DecimalForm(game.Range());
  const std::string_view line_end = line_end_;
  const TLineEndWord end_word = LineEndWord(line_end);
  for (std::int32_t left = count_; left > 0; --left) {
    // So that an interrupted run ends after a whole line.
    if (platform::StopRequest() != 0) [[unlikely]] {
      // A stop leaves by the normal return, so the caller sees no failure.
      break;
    }
    // The number's path is laid out straight and the draw's apart.
    char* end = file_.Cursor();
    const std::uint64_t ticket = NextTicket(draw, state);
    if (draws) [[unlikely]] {
      end = game.WriteDraw(ticket, line_end, end);
    } else {
      end = WriteDecimalLine(ticket, form, end_word, end);
    }
    // A refused line returns before the counter is touched, so the count never runs ahead of the
    // lines committed.
    if (!file_.Commit(end)) [[unlikely]] {
      return EInOutError(file_.Status(), ECheckSite::FileWrite);
    }
    if (counted) {
      counter_text.Increment();
      if (!counter_.Commit(counter_text.Write(counter_.Cursor()))) {
        return EInOutError(counter_.Status(), ECheckSite::StdoutWrite);
      }
    }
  }
  return std::nullopt;
}

// Keeps the stop check and the commit order of the drawing loop but takes no generator state, so
// the caller's state cannot move.
std::optional<EInOutError> TRun::WriteGivenTickets(bool counted) {
  TCounterText counter_text;
  const EDecimalForm form = DecimalForm(game_.Range());
  const TLineEndWord end_word = LineEndWord(line_end_);
  for (const std::uint64_t ticket : *given_) {
    if (platform::StopRequest() != 0) break;
    char* end = file_.Cursor();
    end = draws_ ? game_.WriteDraw(ticket, line_end_, end)
                 : WriteDecimalLine(ticket, form, end_word, end);
    if (!file_.Commit(end)) return EInOutError(file_.Status(), ECheckSite::FileWrite);
    if (counted) {
      counter_text.Increment();
      if (!counter_.Commit(counter_text.Write(counter_.Cursor()))) {
        return EInOutError(counter_.Status(), ECheckSite::StdoutWrite);
      }
    }
  }
  return std::nullopt;
}

std::optional<EInOutError> TRun::Write(TIsaacState& state, const TRunOutput& file,
                                       const TRunOutput* counter) {
  file_.Open(file.Sink, file.Immediate, file.Status);
  if (counter != nullptr) counter_.Open(counter->Sink, counter->Immediate, counter->Status);
  std::optional<EInOutError> failure = given_ != nullptr ? WriteGivenTickets(counter != nullptr)
                                                         : WriteTickets(state, counter != nullptr);
  // Closed even after a failure. Four short lines can all sit in the block until now, so a write
  // error may first show here and is then reported as FileClose.
  file_.Close();
  if (!failure) failure = Check(file_.Status(), ECheckSite::FileClose);
  if (counter != nullptr) {
    counter_.Flush();
    // An earlier failure is kept, so when both outputs fail at the end the file's is returned.
    if (!failure) failure = Check(counter_.Status(), ECheckSite::StdoutWrite);
  }
  return failure;
}

}  // namespace ticketgen
