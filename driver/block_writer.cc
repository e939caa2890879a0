// Passing a run's output on in blocks.
#include "driver/block_writer.h"

#include <algorithm>
#include <cstring>

namespace ticketgen {

TBlockWriter::TBlockWriter(std::size_t piece) : buffer_(kBlockSize + std::max(piece, kMinPiece)) {}

void TBlockWriter::Open(TWriteSink& sink, bool immediate, TIoStatus status) {
  sink_ = &sink;
  pass_on_end_ = buffer_.data() + (status.Failed() ? 0 : immediate ? 1 : kBlockSize);
  status_ = status;
}

void TBlockWriter::Emit(const char* data, std::size_t size) {
  if (status_.Failed()) return;
  status_ = sink_->Write(data, size);
}

void TBlockWriter::PassOn() {
  if (pass_on_end_ == buffer_.data() + 1) {
    Flush();
    return;
  }
  const std::size_t used = Used();
  std::size_t at = 0;
  for (; used - at >= kBlockSize; at += kBlockSize) Emit(buffer_.data() + at, kBlockSize);
  const std::size_t rest = used - at;
  // What lies past the blocks is at most a piece: in the common case, one
  // fixed-size copy.
  if (at == kBlockSize && rest <= kMinPiece) {
    std::memcpy(buffer_.data(), buffer_.data() + kBlockSize, kMinPiece);
  } else {
    std::memmove(buffer_.data(), buffer_.data() + at, rest);
  }
  cursor_ = buffer_.data() + rest;
}

void TBlockWriter::Flush() {
  if (Used() == 0) return;
  Emit(buffer_.data(), Used());
  cursor_ = buffer_.data();
}

void TBlockWriter::Close() {
  Flush();
  const TIoStatus closed = sink_->Close();
  if (!status_.Failed()) status_ = closed;
}

}  // namespace ticketgen
