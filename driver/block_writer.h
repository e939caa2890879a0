// Writing a run's output in blocks: bytes collect in a 128-byte buffer and
// reach the sink exactly 128 at a time, or at once when the output is
// immediate (a character device such as a terminal). Errors are sticky:
// after the first failed write nothing more is written, and Status() keeps
// that failure.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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

// The running counter's text, the count and a carriage return ("17\r"),
// counted up digit by digit with a carry.
class TCounterText {
 public:
  // The most bytes the text takes: ten digits and CR.
  static constexpr std::size_t kMaxSize = 11;

  // The text of `start`; 0 gives the empty text before the first count.
  explicit TCounterText(std::uint32_t start = 0);

  void Increment() {
    std::size_t at = size_ - 1;  // past the last digit, on the CR
    if (at > 0 && text_[at - 1] != '9') {
      // Nine steps in ten: one more in the last digit, added to the whole
      // word that holds it, which Write then copies as it was stored.
      const std::size_t word_at = (at - 1) & ~std::size_t{7};
      std::uint64_t word = 0;
      std::memcpy(&word, text_.data() + word_at, sizeof word);
      const std::size_t byte = (at - 1) & 7;
      word +=
          std::uint64_t{1} << (8 * (std::endian::native == std::endian::little ? byte : 7 - byte));
      std::memcpy(text_.data() + word_at, &word, sizeof word);
      return;
    }
    while (at > 0 && text_[at - 1] == '9') text_[--at] = '0';
    if (at > 0) {
      ++text_[at - 1];
      return;
    }
    // All nines, or nothing yet: one digit more, a 1 in front.
    for (std::size_t i = size_; i > 0; --i) text_[i] = text_[i - 1];
    text_[0] = '1';
    ++size_;
  }

  // Writes the text at `out`, which has room for 16 bytes, in whole words,
  // each as Increment stored it: the second only for a count of eight
  // digits or more.
  char* Write(char* out) const {
    std::uint64_t word = 0;
    std::memcpy(&word, text_.data(), sizeof word);
    std::memcpy(out, &word, sizeof word);
    if (size_ > sizeof word) {
      std::memcpy(&word, text_.data() + sizeof word, sizeof word);
      std::memcpy(out + sizeof word, &word, sizeof word);
    }
    return out + size_;
  }

  [[nodiscard]] std::string_view View() const { return {text_.data(), size_}; }

 private:
  alignas(8) std::array<char, 16> text_{'\r'};
  std::size_t size_ = 1;
};

}  // namespace ticketgen
