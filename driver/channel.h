// An output channel: bytes collect in a 128-byte buffer and reach the sink
// exactly 128 at a time, or at once when the channel is immediate (a
// character device such as a terminal). Errors are sticky: after the first
// failed write nothing more is written, and Status() keeps that failure until
// the owner checks it.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/io_error.h"

namespace ticketgen {

// Where a channel's bytes go.
class TWriteSink {
 public:
  virtual ~TWriteSink() = default;
  // Writes all `size` bytes or reports why not.
  virtual TIoStatus Write(const char* data, std::size_t size) = 0;
};

class TOutputChannel {
 public:
  static constexpr std::size_t kBufferSize = 128;

  TOutputChannel(TWriteSink& sink, bool immediate) : sink_(sink), immediate_(immediate) {}
  TOutputChannel(const TOutputChannel&) = delete;
  TOutputChannel& operator=(const TOutputChannel&) = delete;

  void Write(std::string_view bytes);

  // `value` in decimal followed by `ending` (at most 2 bytes), formatted
  // straight into the buffer when it has room.
  void WriteDecimal(std::uint32_t value, std::string_view ending) {
    constexpr std::size_t kMaxText = 10 + 2;
    if (!immediate_ && kBufferSize - used_ >= kMaxText) {
      char* const start = buffer_.data() + used_;
      char* end = std::to_chars(start, start + kMaxText, value).ptr;
      for (const char c : ending) *end++ = c;
      used_ += static_cast<std::size_t>(end - start);
      if (used_ == kBufferSize) WriteBuffer();
      return;
    }
    std::array<char, kMaxText> text;
    char* end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    for (const char c : ending) *end++ = c;
    Write({text.data(), static_cast<std::size_t>(end - text.data())});
  }

  // Passes any buffered bytes to the sink.
  void Flush();

  [[nodiscard]] TIoStatus Status() const { return status_; }

 private:
  void WriteBuffer();
  void Emit(const char* data, std::size_t size);

  TWriteSink& sink_;
  bool immediate_;
  TIoStatus status_;
  std::size_t used_ = 0;
  std::array<char, kBufferSize> buffer_;
};

}  // namespace ticketgen
