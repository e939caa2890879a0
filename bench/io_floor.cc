// The I/O floor of a run: given a ticket count and the size of the file that
// run wrote, makes exactly the write calls the output contract requires of
// it (the file in BLOCK-byte writes, the counter in BLOCK-byte writes when
// standard output is redirected, one write per value on a character device,
// and none at all on the null device, as with -q), with no random numbers
// and no formatting. The bytes are filler.
//
//   io_floor COUNT FILE_BYTES FILE [BLOCK]      (BLOCK defaults to 128)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace {

using ticketgen::platform::TFileHandle;

std::uint64_t Number(const char* text) {
  std::uint64_t value = 0;
  const std::string_view s(text);
  if (std::from_chars(s.data(), s.data() + s.size(), value).ptr != s.data() + s.size()) {
    std::fprintf(stderr, "io_floor: not a number: %s\n", text);
    std::exit(2);
  }
  return value;
}

// Bytes of the counter text "i\r".
std::uint64_t CounterBytes(std::uint64_t i) {
  std::uint64_t digits = 1;
  for (std::uint64_t limit = 10; i >= limit; limit *= 10) ++digits;
  return digits + 1;
}

class TBlockWriter {
 public:
  TBlockWriter(TFileHandle handle, std::size_t block, const std::vector<char>& filler)
      : handle_(handle), block_(block), filler_(filler) {}
  void Add(std::uint64_t bytes) {
    pending_ += bytes;
    while (pending_ >= block_) {
      Write(block_);
      pending_ -= block_;
    }
  }
  void Finish() {
    if (pending_ > 0) Write(pending_);
    pending_ = 0;
  }
  void Write(std::uint64_t bytes) {
    if (ticketgen::platform::WriteAll(handle_, filler_.data(), bytes) != 0) {
      std::fprintf(stderr, "io_floor: write failed\n");
      std::exit(1);
    }
  }

 private:
  TFileHandle handle_;
  std::uint64_t block_;
  const std::vector<char>& filler_;
  std::uint64_t pending_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: io_floor COUNT FILE_BYTES FILE [BLOCK]\n");
    return 2;
  }
  const std::uint64_t count = Number(argv[1]);
  const std::uint64_t file_bytes = Number(argv[2]);
  const std::uint64_t block = argc == 5 ? Number(argv[4]) : 128;
  if (count == 0 || block == 0) return 2;
  const std::vector<char> filler(block < 16 ? 16 : block, '7');

  TFileHandle file{};
  if (ticketgen::platform::CreateOutputFile(argv[3], &file) != 0) {
    std::fprintf(stderr, "io_floor: cannot create %s\n", argv[3]);
    return 1;
  }
  const bool counter_shown =
      !ticketgen::platform::IsNullDevice(ticketgen::platform::StandardOutput());
  bool stdout_is_device = false;
  (void)ticketgen::platform::IsImmediateDevice(ticketgen::platform::StandardOutput(),
                                               &stdout_is_device);
  TBlockWriter file_writer(file, block, filler);
  TBlockWriter counter_writer(ticketgen::platform::StandardOutput(), block, filler);

  // The file's bytes spread evenly over the tickets (Bresenham-style, no
  // division per ticket), so its writes interleave with the counter's as in
  // a real run.
  const std::uint64_t per_ticket = file_bytes / count;
  const std::uint64_t spread = file_bytes % count;
  std::uint64_t error = 0;
  for (std::uint64_t i = 1; i <= count; ++i) {
    std::uint64_t bytes = per_ticket;
    error += spread;
    if (error >= count) {
      error -= count;
      ++bytes;
    }
    file_writer.Add(bytes);
    if (!counter_shown) {
      continue;
    }
    if (stdout_is_device) {
      counter_writer.Write(CounterBytes(i));
    } else {
      counter_writer.Add(CounterBytes(i));
    }
  }
  file_writer.Finish();
  (void)ticketgen::platform::CloseFile(file);
  counter_writer.Finish();
  return 0;
}
