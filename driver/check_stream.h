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

#include "driver/decode_stream.h"
#include "driver/text_output.h"
#include "game/check.h"

namespace ticketgen {

// How a run of --encode or --check, or the reading of one of its inputs,
// ended.
struct TLinesOutcome {
  enum class EKind { Done, BadLine, ReadFailed, WriteFailed };
  EKind Kind = EKind::Done;
  std::uint64_t Line = 0;  // BadLine: its number, from 1
  std::string Refusal;     // BadLine: "invalid draw '...' for L: ..."
  TIoStatus Status;        // ReadFailed, WriteFailed: the failure
};

// The input's lines, one at a time: LF or CR LF ends a line, a last line
// without a line end counts (a CR that ends the input ends it too), an
// input that ends with a line end has no empty line after it, and a UTF-8
// byte-order mark that starts the input is skipped. Whatever has been
// written is passed on before each read, so a reader sees each line's
// answer before the tool waits for the next line.
class TLineReader {
 public:
  TLineReader(TByteSource& in, TTextOutput& out, std::size_t buffer_size)
      : input_(in, buffer_size), out_(out) {}

  // The next line, without its line end; nothing at the end of the input
  // or on a failure (see Failure). The text lasts until the next call.
  std::optional<std::string_view> Next();

  // The number of the line Next gave last, from 1.
  [[nodiscard]] std::uint64_t Number() const { return number_; }

  // Done, or why no more lines came.
  [[nodiscard]] const TLinesOutcome& Failure() const { return failure_; }

 private:
  bool ReadMore();

  TInputBuffer input_;
  TTextOutput& out_;
  std::string pending_;  // a line that runs on past the buffer
  std::uint64_t number_ = 0;
  TLinesOutcome failure_;
};

// Writes each of `tickets` as a decimal line, then flushes `out`. Done, or
// WriteFailed.
TLinesOutcome WriteTicketNumbers(std::span<const std::uint64_t> tickets, std::string_view line_end,
                                 TTextOutput& out);

// Reads `in` to its end, one draw of `game` per line (see ParseDraw and
// TLineReader), and writes the ticket number of each. Stops at the first
// line that is no draw, after writing every line before it.
TLinesOutcome EncodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                           TTextOutput& out, std::size_t buffer_size = std::size_t{128} << 10);

// Checks tickets of `game` against the winning draw `winning` (as ParseDraw
// gives it): for each ticket a line, its draw as --draws writes it, ": "
// and each pool's count of matches joined by '+' ("6 18 25 30 45 + 2 4:
// 3+1"); at the end a blank line and the tier table of all the tickets
// read (TierTable).
class TChecker {
 public:
  // `out` has room for at least LineRoom() bytes.
  TChecker(const TGame& game, const std::vector<int>& winning, std::string_view line_end,
           TTextOutput& out);

  // The longest line of a ticket, with room to spare.
  [[nodiscard]] std::size_t LineRoom() const { return line_room_; }

  // Reads `in` to its end, each line a ticket number of the game or a
  // draw of it (numbers within a pool in any order), and writes its line.
  // Stops at the first line that is neither, after writing every line
  // before it.
  TLinesOutcome Read(TByteSource& in, std::size_t buffer_size = std::size_t{128} << 10);

  // Writes the blank line and the tier table, then flushes. Done, or
  // WriteFailed.
  TLinesOutcome Finish();

 private:
  // Read, with `ticket_line(ticket)` writing the line of a ticket, false
  // once a write has failed.
  template <typename TicketLine>
  TLinesOutcome ReadWith(TByteSource& in, std::size_t buffer_size, TicketLine ticket_line);

  // Writes the line of the ticket of `numbers_`; false once a write has
  // failed.
  bool WriteLine();

  // Counts the ticket in its tier, and ends its line at `out`, the blank
  // after its last number.
  void EndLine(std::size_t tier, char* out);

  const TGame& game_;
  TMatcher matcher_;
  std::string line_end_;
  TTextOutput& out_;
  std::vector<int> numbers_;
  std::vector<std::uint64_t> counts_;  // by tier index
  // The end of each tier's line, by tier index: ": 3+1" and the line end,
  // in kShortEnd bytes when they fit, for a copy of a fixed size.
  static constexpr std::size_t kShortEnd = 16;
  // Each padded to at least kShortEnd bytes, its own length apart.
  std::vector<std::string> line_ends_;
  std::vector<std::size_t> line_end_sizes_;
  bool short_ends_ = true;
  // Each number of the pools, 0..999, as its digits and a blank, in four
  // bytes, and the length of that text.
  std::vector<std::array<char, 4>> number_texts_;
  std::vector<std::uint8_t> number_lengths_;
  std::size_t line_room_ = 0;
};

}  // namespace ticketgen
