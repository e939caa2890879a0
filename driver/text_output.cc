// The text output's buffer and its writes.
#include "driver/text_output.h"

#include <algorithm>

namespace ticketgen {

// Splits a long text over several buffer fills instead of growing the buffer: with capacity 8 and
// 5 bytes used, 10 bytes go in as 3, then 7.
void TTextOutput::Write(std::string_view text) {
  while (!text.empty()) {
    char* const room = Room(1);
    if (room == nullptr) return;
    const std::size_t size = std::min(text.size(), buffer_.size() - used_);
    text.copy(room, size);
    Commit(room + size);
    text.remove_prefix(size);
  }
}

void TTextOutput::MakeRoom(std::size_t size) {
  Flush();
  if (buffer_.size() < size) buffer_.resize(size);
}

void TTextOutput::Flush() {
  if (used_ > 0 && !status_.Failed()) status_ = sink_.Write(buffer_.data(), used_);
  // Emptied after a failure too, which drops the unsent bytes.
  used_ = 0;
}

}  // namespace ticketgen
