// An output channel: bytes collect in a 128-byte buffer and reach the sink
// exactly 128 at a time, or at once when the channel is immediate (a
// character device such as a terminal). Errors are sticky: after the first
// failed write nothing more is written, and Status() keeps that failure.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/io_error.h"

namespace ticketgen {

// A text of at most 16 bytes in a fixed array, copied as a whole: one
// 16-byte move, with no call and no loop that depends on its length.
struct TShortText {
  std::array<char, 16> Bytes{};
  std::size_t Size = 0;

  [[nodiscard]] std::string_view View() const { return {Bytes.data(), Size}; }
};

// `value`, below 10^8, in decimal followed by CR LF. Four two-digit pairs
// from a table, then one fixed-size copy that leaves out the leading zeros:
// no division loop and no branch on the number of digits.
inline TShortText DecimalLine(std::uint32_t value) {
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  static constexpr std::array<std::uint32_t, 9> kPowers{1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};
  // Eight digits with leading zeros, then CR LF, then room for the copy.
  std::array<char, 8 + 2 + 16> padded{};
  const auto pair = [](std::uint32_t n) { return kPairs.data() + 2 * std::size_t{n}; };
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  std::memcpy(padded.data(), pair(high / 100), 2);
  std::memcpy(&padded[2], pair(high % 100), 2);
  std::memcpy(&padded[4], pair(low / 100), 2);
  std::memcpy(&padded[6], pair(low % 100), 2);
  std::memcpy(&padded[8], "\r\n", 2);
  // The number of digits: about log10 from the bit length (1233 / 4096 is
  // just above log10(2)), one more where the value reaches the next power.
  const auto estimate = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
  const std::size_t digits = estimate + (value >= kPowers[estimate] ? 1 : 0);
  TShortText line;
  std::memcpy(line.Bytes.data(), &padded[8 - digits], line.Bytes.size());
  line.Size = digits + 2;
  return line;
}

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
  // The most bytes WriteLine and WriteShort place in one go.
  static constexpr std::size_t kMaxPiece = sizeof(TShortText::Bytes);

  // A channel whose `status` is a failure has failed from the start: it
  // writes nothing, and its first check reports that failure.
  TOutputChannel(TWriteSink& sink, bool immediate, TIoStatus status = {})
      : sink_(sink), immediate_(immediate), status_(status) {}
  TOutputChannel(const TOutputChannel&) = delete;
  TOutputChannel& operator=(const TOutputChannel&) = delete;

  // `value` (below 10^8, as every ticket is) in decimal and CR LF, placed
  // in the buffer with one fixed-size copy.
  void WriteLine(std::uint32_t value) {
    const TShortText line = DecimalLine(value);
    std::memcpy(buffer_.data() + used_, line.Bytes.data(), kMaxPiece);
    Added(line.Size);
  }

  void WriteShort(const TShortText& text) {
    std::memcpy(buffer_.data() + used_, text.Bytes.data(), kMaxPiece);
    Added(text.Size);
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
    auto& digits = text_.Bytes;
    std::size_t at = text_.Size - 1;  // past the last digit, on the CR
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at > 0) {
      ++digits[at - 1];
      return;
    }
    // All nines, or nothing yet: one digit more, a 1 in front.
    std::memmove(digits.data() + 1, digits.data(), text_.Size);
    digits[0] = '1';
    ++text_.Size;
  }

  [[nodiscard]] const TShortText& Text() const { return text_; }

 private:
  TShortText text_;  // up to 10 digits, then CR
};

}  // namespace ticketgen
