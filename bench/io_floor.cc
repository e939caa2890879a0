// The I/O floor of a run: given a ticket count and the size of the file that
// run wrote, makes exactly the write calls the output contract requires of
// it (the file in BLOCK-byte writes, the counter in BLOCK-byte writes when
// standard output is redirected, one write per value on a character device,
// and none at all on the null device, as with -q), with no random numbers
// and no formatting. The bytes are filler. Where the writes are blocks, it
// works out after which ticket each block fills and walks those points,
// not the tickets: between two write calls it does a few additions, so
// its time is the calls' own.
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

// Writes `bytes` bytes of filler to `handle`, or ends the program.
void Write(TFileHandle handle, const std::vector<char>& filler, std::uint64_t bytes) {
  if (ticketgen::platform::WriteAll(handle, filler.data(), bytes) != 0) {
    std::fprintf(stderr, "io_floor: write failed\n");
    std::exit(1);
  }
}

// The tickets after which the file's blocks fill up. The file's bytes are
// spread evenly over the tickets, so that after ticket i it holds
// F(i) = floor(i x bytes / count) of them, and its k-th block fills at the
// first i with F(i) >= k x block: i = ceil(k x block x count / bytes). The
// product is kept as a quotient and a remainder of `bytes`, each step
// adding block x count, so that nothing overflows and no division is made
// per block.
class TFileBlocks {
 public:
  TFileBlocks(std::uint64_t count, std::uint64_t bytes, std::uint64_t block)
      : bytes_(bytes), left_(bytes / block) {
    if (left_ == 0) return;
    step_quotient_ = block * count / bytes;
    step_remainder_ = block * count % bytes;
    Step();
  }
  // The ticket after which the next block fills, or 0 when none is left.
  [[nodiscard]] std::uint64_t Next() const { return left_ > 0 ? next_ : 0; }
  // After the block is written.
  void Advance() {
    --left_;
    if (left_ > 0) Step();
  }

 private:
  void Step() {
    quotient_ += step_quotient_;
    remainder_ += step_remainder_;
    if (remainder_ >= bytes_) {
      remainder_ -= bytes_;
      ++quotient_;
    }
    next_ = quotient_ + (remainder_ > 0 ? 1 : 0);
  }

  std::uint64_t bytes_;
  std::uint64_t left_;  // the blocks still to fill
  std::uint64_t step_quotient_ = 0;
  std::uint64_t step_remainder_ = 0;
  // k x block x count for the next block k, as quotient_ x bytes_ + remainder_.
  std::uint64_t quotient_ = 0;
  std::uint64_t remainder_ = 0;
  std::uint64_t next_ = 0;
};

// The tickets after which the counter's blocks fill up: its text after
// ticket i is the count i and a CR, so the numbers of d digits add d + 1
// bytes each. The k-th block fills at the first i whose texts so far reach
// k x block bytes, found within the run of numbers of one length.
class TCounterBlocks {
 public:
  TCounterBlocks(std::uint64_t count, std::uint64_t block) : count_(count), block_(block) {
    Advance();
  }
  [[nodiscard]] std::uint64_t Next() const { return next_; }
  // The bytes of the blocks filled so far.
  [[nodiscard]] std::uint64_t Written() const { return target_ - block_; }
  void Advance() {
    target_ += block_;
    for (;;) {
      const std::uint64_t width = digits_ + 1;
      const std::uint64_t group_bytes = (last_ - first_ + 1) * width;
      if (target_ <= before_ + group_bytes) {
        next_ = first_ - 1 + (target_ - before_ + width - 1) / width;
        if (next_ > count_) next_ = 0;
        return;
      }
      if (last_ >= count_) {
        next_ = 0;
        return;
      }
      before_ += group_bytes;
      first_ = last_ + 1;
      last_ = first_ * 10 - 1;
      ++digits_;
    }
  }
  // The bytes of the texts of tickets 1 to count.
  [[nodiscard]] std::uint64_t Total() const {
    std::uint64_t total = 0;
    std::uint64_t first = 1;
    for (std::uint64_t digits = 1; first <= count_; ++digits, first *= 10) {
      const std::uint64_t last = first * 10 - 1 < count_ ? first * 10 - 1 : count_;
      total += (last - first + 1) * (digits + 1);
    }
    return total;
  }

 private:
  std::uint64_t count_;
  std::uint64_t block_;
  std::uint64_t target_ = 0;
  // The numbers of the current length, first_ to last_, and the bytes of
  // all shorter ones.
  std::uint64_t first_ = 1;
  std::uint64_t last_ = 9;
  std::uint64_t digits_ = 1;
  std::uint64_t before_ = 0;
  std::uint64_t next_ = 0;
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
  const TFileHandle counter = ticketgen::platform::StandardOutput();

  // The blocks are written in the order a real run fills them: after ticket
  // i, the file's blocks before the counter's. The work between two write
  // calls is a few additions, not a loop over the tickets, so the floor
  // holds next to nothing but the calls themselves.
  TFileBlocks file_blocks(count, file_bytes, block);
  std::uint64_t counter_rest = 0;
  if (counter_shown && stdout_is_device) {
    // One write per value: a loop over the tickets, as the run makes.
    std::uint64_t digits = 1;
    std::uint64_t next_length = 10;
    for (std::uint64_t i = 1; i <= count; ++i) {
      for (; file_blocks.Next() == i; file_blocks.Advance()) Write(file, filler, block);
      if (i == next_length) {
        ++digits;
        next_length *= 10;
      }
      Write(counter, filler, digits + 1);
    }
  } else {
    TCounterBlocks counter_blocks(count, block);
    for (;;) {
      const std::uint64_t next_file = file_blocks.Next();
      const std::uint64_t next_counter = counter_shown ? counter_blocks.Next() : 0;
      if (next_file == 0 && next_counter == 0) break;
      if (next_file != 0 && (next_counter == 0 || next_file <= next_counter)) {
        Write(file, filler, block);
        file_blocks.Advance();
      } else {
        Write(counter, filler, block);
        counter_blocks.Advance();
      }
    }
    if (counter_shown) counter_rest = counter_blocks.Total() - counter_blocks.Written();
  }
  // What is left of the file, then of the counter, as a run flushes them.
  if (file_bytes % block > 0) Write(file, filler, file_bytes % block);
  (void)ticketgen::platform::CloseFile(file);
  if (counter_rest > 0) Write(counter, filler, counter_rest);
  return 0;
}
