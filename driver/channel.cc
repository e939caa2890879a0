#include "driver/channel.h"

#include <algorithm>
#include <cstring>

namespace ticketgen {

void TOutputChannel::Emit(const char* data, std::size_t size) {
  if (status_.Failed()) return;
  status_ = sink_.Write(data, size);
}

void TOutputChannel::WriteBuffer() {
  Emit(buffer_.data(), used_);
  used_ = 0;
}

void TOutputChannel::Write(std::string_view bytes) {
  if (immediate_) {
    Emit(bytes.data(), bytes.size());
    return;
  }
  while (!bytes.empty()) {
    const std::size_t room = std::min(kBufferSize - used_, bytes.size());
    std::memcpy(buffer_.data() + used_, bytes.data(), room);
    used_ += room;
    bytes.remove_prefix(room);
    if (used_ == kBufferSize) WriteBuffer();
  }
}

void TOutputChannel::Flush() {
  if (used_ > 0) WriteBuffer();
}

}  // namespace ticketgen
