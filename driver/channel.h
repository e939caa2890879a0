// An output channel: bytes collect in a 128-byte buffer and reach the sink
// exactly 128 at a time, or at once when the channel is immediate (a
// character device such as a terminal). Errors are sticky: after the first
// failed write nothing more is written, and Status() keeps that failure.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/io_error.h"

namespace ticketgen {

// Where a channel's bytes go.
class TWriteSink {
 public:
  virtual ~TWriteSink() = default;
  // Writes all `size` bytes or reports why not.
  virtual TIoStatus Write(const char* data, std::size_t size) = 0;
  // Ends the writing; a sink that is not closed by the tool does nothing.
  virtual TIoStatus Close() { return {}; }
};

class TOutputChannel {
 public:
  static constexpr std::size_t kBufferSize = 128;
  // The longest piece WriteLine and WriteShort add in one go.
  static constexpr std::size_t kMaxPiece = 16;

  // A channel whose `status` is a failure has failed from the start: it
  // writes nothing, and its first check reports that failure.
  TOutputChannel(TWriteSink& sink, bool immediate, TIoStatus status = {})
      : sink_(sink), immediate_(immediate), status_(status) {}
  TOutputChannel(const TOutputChannel&) = delete;
  TOutputChannel& operator=(const TOutputChannel&) = delete;

  // `value` in decimal and CR LF, formatted in place in the buffer.
  void WriteLine(std::uint32_t value) {
    char* const start = buffer_.data() + used_;
    char* const end = std::to_chars(start, start + 10, value).ptr;
    std::memcpy(end, "\r\n", 2);
    Added(static_cast<std::size_t>(end + 2 - start));
  }

  // `text` of at most kMaxPiece bytes.
  void WriteShort(std::string_view text) {
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    Added(text.size());
  }

  // Passes any buffered bytes to the sink.
  void Flush();

  // Flush, then closes the sink; Status() keeps the first failure of either.
  void Close();

  [[nodiscard]] TIoStatus Status() const { return status_; }

 private:
  // Accounts for `size` bytes just placed at the end of the buffer. The
  // buffer has room for one piece beyond its 128 bytes, so a piece that
  // crosses the boundary is placed whole, and only what lies beyond is
  // moved down after the block is written.
  void Added(std::size_t size) {
    used_ += size;
    if (immediate_) {
      Flush();
    } else if (used_ >= kBufferSize) {
      Emit(buffer_.data(), kBufferSize);
      used_ -= kBufferSize;
      std::memcpy(buffer_.data(), buffer_.data() + kBufferSize, kMaxPiece);
    }
  }
  void Emit(const char* data, std::size_t size);

  TWriteSink& sink_;
  bool immediate_;
  TIoStatus status_;
  std::size_t used_ = 0;
  std::array<char, kBufferSize + kMaxPiece> buffer_{};
};

// The running counter's text, the count and a carriage return ("17\r"),
// counted up in place: most steps change one digit, and no number is
// formatted from scratch.
class TCounterText {
 public:
  // The text of `start`; 0 gives the empty text before the first count.
  explicit TCounterText(std::uint32_t start = 0);

  void Increment() {
    std::size_t at = length_;
    while (at > 0 && text_[at - 1] == '9') text_[--at] = '0';
    if (at > 0) {
      ++text_[at - 1];
      return;
    }
    // All nines, or nothing yet: one digit more, a 1 in front.
    std::memmove(text_.data() + 1, text_.data(), length_);
    text_[0] = '1';
    ++length_;
    text_[length_] = '\r';
  }

  [[nodiscard]] std::string_view Text() const { return {text_.data(), length_ + 1}; }

 private:
  std::array<char, 12> text_{};  // up to 10 digits, then CR
  std::size_t length_ = 0;       // digits in use
};

}  // namespace ticketgen
