#include "driver/run.h"

#include <algorithm>
#include <cstring>

#include "driver/decimal.h"
#include "driver/draw.h"
#include "platform/platform.h"

namespace ticketgen {

TRun::TRun(const TGame& game, bool draws, ELineEnd line_end, std::int32_t count,
           TTicketSet* written)
    : game_(game),
      draws_(draws),
      line_end_(line_end == ELineEnd::CrLf ? "\r\n" : "\n"),
      count_(count),
      written_(written),
      file_(draws ? game.MaxLine() : TBlockWriter::kMinPiece) {
  if (draws) {
    // As many lines as 16 KiB holds, at least one, at most 256.
    const std::size_t lines = std::clamp<std::size_t>(16384 / game.MaxLine(), 1, 256);
    // A line is taken with a copy of kMinPiece bytes where it is shorter.
    lines_.resize(lines * game.MaxLine() + TBlockWriter::kMinPiece);
    line_starts_.resize(lines + 1);
  }
}

TRun::TRun(const TGame& game, bool draws, ELineEnd line_end,
           const std::vector<std::uint64_t>& given)
    : TRun(game, draws, line_end, static_cast<std::int32_t>(given.size())) {
  given_ = &given;
}

std::uint64_t TRun::NextTicket(TDraw& draw, TIsaacState& state) {
  std::uint64_t ticket = draw.DrawTicketNumber(state);
  if (written_ != nullptr) [[unlikely]] {
    while (!written_->Insert(ticket)) ticket = draw.DrawTicketNumber(state);
  }
  return ticket;
}

// Unranking reads the game's tables, which the write calls between the
// lines push out of the processor's caches; made in one pass, the lines
// find them in the cache. Only tickets still to be written are drawn, so
// that a run of distinct tickets never asks for more than it may.
std::size_t TRun::MakeLines(TDraw& draw, TIsaacState& state, std::int32_t left) {
  const std::size_t lines = std::min(line_starts_.size() - 1, static_cast<std::size_t>(left));
  char* at = lines_.data();
  for (std::size_t i = 0; i < lines; ++i) {
    line_starts_[i] = static_cast<std::uint32_t>(at - lines_.data());
    at = game_.WriteDraw(NextTicket(draw, state), line_end_, at);
  }
  line_starts_[lines] = static_cast<std::uint32_t>(at - lines_.data());
  return lines;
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
  // A run of draws makes the lines of its next tickets in one pass
  // (MakeLines) and writes them one by one.
  std::size_t line = 0;
  std::size_t lines_made = 0;
  for (std::int32_t left = count_; left > 0; --left) {
    // So that an interrupted run ends after a whole line.
    if (platform::StopRequest() != 0) [[unlikely]] {
      break;
    }
    // The number's path is laid out straight and the draw's apart.
    char* end = file_.Cursor();
    if (draws) [[unlikely]] {
      if (line == lines_made) {
        lines_made = MakeLines(draw, state, left);
        line = 0;
      }
      const char* const text = lines_.data() + line_starts_[line];
      const std::size_t size = line_starts_[line + 1] - line_starts_[line];
      // A fixed-size copy where it fits the writer's room.
      std::memcpy(end, text, size <= TBlockWriter::kMinPiece ? TBlockWriter::kMinPiece : size);
      end += size;
      ++line;
    } else {
      end = WriteDecimalLine(NextTicket(draw, state), form, end_word, end);
    }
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
  file_.Close();
  if (!failure) failure = Check(file_.Status(), ECheckSite::FileClose);
  if (counter != nullptr) {
    counter_.Flush();
    if (!failure) failure = Check(counter_.Status(), ECheckSite::StdoutWrite);
  }
  return failure;
}

}  // namespace ticketgen
