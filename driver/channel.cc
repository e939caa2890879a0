#include "driver/channel.h"

namespace ticketgen {

void TOutputChannel::Emit(const char* data, std::size_t size) {
  if (status_.Failed()) return;
  status_ = sink_.Write(data, size);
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
  if (start > 0) {
    length_ = static_cast<std::size_t>(std::to_chars(text_.data(), text_.data() + 10, start).ptr -
                                       text_.data());
  }
  text_[length_] = '\r';
}

}  // namespace ticketgen
