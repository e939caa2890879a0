// Standard output for the forms that print text (decoded tickets, the help
// and the version): bytes collect in a large buffer and go out when it is
// full, when a line ends on a terminal, and at the end. Errors are sticky:
// after the first failed write nothing more is written.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "driver/block_writer.h"

namespace ticketgen {

class TTextOutput {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{128} << 10;

  // Each line goes out as soon as it ends when `line_buffered`.
  TTextOutput(TWriteSink& sink, bool line_buffered, std::size_t capacity = kDefaultCapacity)
      : sink_(sink), line_buffered_(line_buffered), buffer_(capacity) {}

  // Room for `size` more bytes, writing out what is buffered first if it
  // is short of room (and growing the buffer for more than its capacity):
  // where to put them, then pass their end to Commit. Null once a write has
  // failed.
  [[nodiscard]] char* Room(std::size_t size) {
    if (buffer_.size() - used_ < size) MakeRoom(size);
    return status_.Failed() ? nullptr : buffer_.data() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

  // A line has been committed.
  void EndLine() {
    if (line_buffered_) Flush();
  }

  // Adds `text`, of any length.
  void Write(std::string_view text);

  // Passes the buffered bytes to the sink.
  void Flush();

  [[nodiscard]] TIoStatus Status() const { return status_; }

 private:
  // Flushes, and grows the buffer to `size` bytes if it is smaller.
  void MakeRoom(std::size_t size);

  TWriteSink& sink_;
  bool line_buffered_;
  TIoStatus status_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace ticketgen
