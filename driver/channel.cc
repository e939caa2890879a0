/*
 * Collects output in a buffer and hands it to a sink, keeping the first failed status so that
 * later writes are skipped; also builds a counter's starting text.
 */
#include "driver/channel.h"

#include <charconv>

namespace ticketgen {

void TOutputChannel::Emit(const char* data, std::size_t size) {
  if (status_.Failed()) return;
  status_ = sink_.Write(data, size);
}

void TOutputChannel::PassOn() {
  if (immediate_) {
    Flush();
    return;
  }
  Emit(buffer_.data(), kBufferSize);
  used_ -= kBufferSize;
  // Only the first kBufferSize bytes went out, so whatever lies behind them moves to the front for
  // the next write.
  std::memcpy(buffer_.data(), buffer_.data() + kBufferSize, kMaxPiece);
}

void TOutputChannel::Flush() {
  if (used_ == 0) return;
  Emit(buffer_.data(), used_);
  used_ = 0;
}

void TOutputChannel::Close() {
  Flush();
  const TIoStatus closed = sink_.Close();
  if (!status_.Failed()) status_ = closed;
}

TCounterText::TCounterText(std::uint32_t start) {
  char* end = text_.Bytes.data();
  if (start > 0) end = std::to_chars(end, end + 10, start).ptr;
  *end++ = '\r';
  text_.Size = static_cast<std::size_t>(end - text_.Bytes.data());
  NoteLastDigit();
}

}  // namespace ticketgen
