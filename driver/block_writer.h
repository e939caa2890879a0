// Writing a run's output in blocks: bytes collect in a 128-byte buffer and
// reach the sink exactly 128 at a time, or at once when the output is
// immediate (a character device such as a terminal). Errors are sticky:
// after the first failed write nothing more is written, and Status() keeps
// that failure.
#pragma once

#include <cstddef>
#include <vector>

#include "driver/io_error.h"

namespace ticketgen {

// Where a writer's bytes go.
class TWriteSink {
 public:
  virtual ~TWriteSink() = default;
  // Writes all `size` bytes or reports why not.
  virtual TIoStatus Write(const char* data, std::size_t size) = 0;
  // Ends the writing; a sink that is not closed by the tool does nothing.
  virtual TIoStatus Close() { return {}; }
};

class TBlockWriter {
 public:
  static constexpr std::size_t kBlockSize = 128;
  // The least room past the block: a text is stored at Cursor() in whole
  // words, a few bytes past its end, with no call and no loop that depends
  // on its length.
  static constexpr std::size_t kMinPiece = 32;

  // A writer for pieces of up to `piece` bytes (at least kMinPiece): its
  // buffer, allocated here, holds a block and one piece more, so that a
  // piece that crosses the block's end is placed whole.
  explicit TBlockWriter(std::size_t piece = kMinPiece);
  TBlockWriter(const TBlockWriter&) = delete;
  TBlockWriter& operator=(const TBlockWriter&) = delete;

  // Starts writing to `sink`. A `status` that is a failure fails the
  // writer from the start: it writes nothing, and Status() reports it.
  void Open(TWriteSink& sink, bool immediate, TIoStatus status = {});

  // Where the next piece goes: room for the piece size given at
  // construction. Commit takes its end, and returns false once the writer
  // has failed: the status is read only where it can have changed, when
  // bytes are passed on, and a writer failed from the start passes on at
  // every commit.
  [[nodiscard]] char* Cursor() { return cursor_; }
  bool Commit(const char* end) {
    cursor_ += end - cursor_;
    if (end < pass_on_end_) return true;
    PassOn();
    return !status_.Failed();
  }

  // Passes any buffered bytes to the sink.
  void Flush();

  // Flush, then closes the sink; Status() keeps the first failure of either.
  void Close();

  [[nodiscard]] TIoStatus Status() const { return status_; }

 private:
  // Passes on what the buffer holds once it reaches pass_on_end_: all of
  // it when immediate, else each whole block, the rest moved down.
  void PassOn();
  void Emit(const char* data, std::size_t size);
  [[nodiscard]] std::size_t Used() const {
    return static_cast<std::size_t>(cursor_ - buffer_.data());
  }

  TWriteSink* sink_ = nullptr;
  TIoStatus status_;
  std::vector<char> buffer_;
  char* cursor_ = buffer_.data();  // the end of the bytes held
  // Where the bytes held are passed on: a block past the buffer's start, a
  // byte when immediate, the start itself once failed at the start.
  const char* pass_on_end_ = buffer_.data() + kBlockSize;
};

}  // namespace ticketgen
