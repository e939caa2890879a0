// The forms that read draws: --encode, draws in and their ticket numbers
// out, and --check, tickets in and their matches with a winning draw out,
// then the tier table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/line_reader.h"
#include "driver/text_output.h"
#include "driver/ticket_text.h"
#include "game/check.h"

namespace ticketgen {

// Writes each of `tickets` as a decimal line, then flushes `out`. Done, or
// WriteFailed.
TReadOutcome WriteTicketNumbers(std::span<const std::uint64_t> tickets, std::string_view line_end,
                                TTextOutput& out);

// Reads `in` to its end (see TLineReader), one draw of `game` per line
// (see TDrawText; no extras), and writes the ticket number of each. Stops
// at the first line that is no draw, after writing every line before it.
TReadOutcome EncodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                          TTextOutput& out, std::size_t buffer_size = std::size_t{128} << 10);

// What --check prints of each ticket.
struct TCheckLines {
  // Each line begins with the ticket's line number and ':' ("12:").
  bool LineNumbers = false;
  // Only the tickets of this tier or a rarer one are printed (a tier as
  // TTiers::Text writes it, one the game has); all when none.
  std::optional<std::string> AtLeast;
};

// Checks tickets of `game` against the winning draw `winning` (whose tiers
// number at most TTiers::kMost): for each ticket a line, its draw as
// --draws writes it, ": " and the tier it is in ("6 18 25 30 45 + 2 4:
// 3+1"); at the end a blank line and the tier table of all the tickets
// read (TierTable).
class TChecker {
 public:
  TChecker(const TGame& game, const TWinningDraw& winning, std::string_view line_end,
           TTextOutput& out, const TCheckLines& lines = {});

  // Reads `in` to its end (see TLineReader), each line a ticket number of
  // the game or a draw of it (numbers within a pool in any order), and
  // writes its line. Stops at the first line that is neither, after
  // writing every line before it. With line numbers, `name` and ':' come
  // before each line's number, when `name` is not empty.
  TReadOutcome Read(TByteSource& in, std::string_view name = {},
                    std::size_t buffer_size = std::size_t{128} << 10);

  // Writes the blank line and the tier table, then flushes. Done, or
  // WriteFailed.
  TReadOutcome Finish();

  // TLineReader's form.
  const char* Fast(const char* at, const char* end, std::uint64_t line);
  void Begin();
  void Add(std::string_view bytes);
  [[nodiscard]] bool Hopeless() const { return ticket_.Hopeless() && draw_.Hopeless(); }
  bool End(std::uint64_t line, bool whole);
  [[nodiscard]] std::string Refusal(std::string_view quoted) const;

 private:
  // Writes the line of `ticket`, line `line` of its input, when its tier
  // is shown, and counts it in its tier.
  void WriteTicketLine(std::uint64_t ticket, std::uint64_t line);

  const TGame& game_;
  std::uint64_t range_;
  TTiers tiers_;
  std::string line_end_;
  TTextOutput& out_;
  bool line_numbers_;
  std::string name_;  // with its ':', or empty
  std::vector<int> numbers_;
  std::vector<std::uint64_t> counts_;  // by tier index
  std::vector<std::uint8_t> shown_;    // by tier index: 1 when its tickets are printed
  // The line being read in pieces, as a ticket number and as a draw; the
  // way it was refused.
  TTicketText ticket_;
  TDrawText draw_;
  bool refused_ticket_ = false;
  // The end of each tier's line, by tier index: ": 3+1" and the line end,
  // in kShortEnd bytes when they fit, for a copy of a fixed size.
  static constexpr std::size_t kShortEnd = 16;
  // Each padded to at least kShortEnd bytes, its own length apart.
  std::vector<std::string> line_ends_;
  std::vector<std::size_t> line_end_sizes_;
  bool short_ends_ = true;
  std::size_t line_room_ = 0;
};

}  // namespace ticketgen
