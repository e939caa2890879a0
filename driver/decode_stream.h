// The decode form: ticket numbers in, the numbers of their draws out, one
// line each, in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/io_error.h"
#include "driver/text_output.h"
#include "game/game.h"

namespace ticketgen {

// Where the decode form's input comes from.
class TByteSource {
 public:
  struct TRead {
    std::size_t Size = 0;  // bytes read; 0 at the end of the input
    TIoStatus Status;      // why nothing could be read
  };
  virtual ~TByteSource() = default;
  // Reads at most `size` bytes (size > 0) into `data`.
  virtual TRead Read(char* data, std::size_t size) = 0;
};

// The input buffer of the forms that read lines: bytes [Next, End) are
// still to be read, and a LF is kept just past them, so a scan for the end
// of a line always stops.
class TInputBuffer {
 public:
  TInputBuffer(TByteSource& in, std::size_t size) : in_(in), bytes_(size + 1, '\n') {
    Next = End = bytes_.data();
  }

  // Replaces the buffer's bytes by the next ones read: false at the end of
  // the input or when the read failed (see Status). Once the input has
  // ended it is not read again, since a terminal would wait for more.
  bool Refill() {
    Next = End = bytes_.data();
    if (!ended_) {
      const TByteSource::TRead read = in_.Read(bytes_.data(), bytes_.size() - 1);
      status_ = read.Status;
      if (!status_.Failed()) End += read.Size;
      ended_ = End == Next;
    }
    *End = '\n';
    return Next != End;
  }

  [[nodiscard]] TIoStatus Status() const { return status_; }

  char* Next = nullptr;
  char* End = nullptr;

 private:
  TByteSource& in_;
  std::vector<char> bytes_;
  TIoStatus status_;
  bool ended_ = false;
};

// How a decode run ended.
struct TDecodeOutcome {
  enum class EKind { Done, BadLine, ReadFailed, WriteFailed };
  EKind Kind = EKind::Done;
  std::uint64_t Line = 0;  // BadLine: its number, from 1
  std::string Shown;       // BadLine: its first bytes, without the line end
  bool Cut = false;        // BadLine: more bytes followed those shown
  TIoStatus Status;        // ReadFailed, WriteFailed: the failure
};

// Writes the draw of each of `tickets` (each in 1..game.Range()), then
// flushes `out`, whose capacity is at least game.MaxLine(). Done, or
// WriteFailed.
TDecodeOutcome DecodeTickets(const TGame& game, std::span<const std::uint64_t> tickets,
                             std::string_view line_end, TTextOutput& out);

// Reads `in` to its end, one ticket number of `game` per line (see
// TTicketLine; a last line without a line end counts, an input that ends
// with a line end has no empty line after it, and a byte-order mark that
// starts the input is skipped), and writes the draw of
// each. Stops at the first line that is no ticket number, after writing
// every line before it. Whatever has been decoded is written out before
// each read, so a reader sees each line's draw before the tool waits for
// the next line. `buffer_size` is the most read at once.
TDecodeOutcome DecodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                            TTextOutput& out, std::size_t buffer_size = std::size_t{128} << 10);

}  // namespace ticketgen
