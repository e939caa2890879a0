// An output channel: bytes collect in a 128-byte buffer and reach the sink
// exactly 128 at a time, or at once when the channel is immediate (a
// character device such as a terminal). Errors are sticky: after the first
// failed write nothing more is written, and Status() keeps that failure.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/io_error.h"

namespace ticketgen {

// A text of at most 16 bytes in a fixed array, copied as a whole, as two
// 8-byte words: no call and no loop that depends on its length.
//
// Whoever writes the text writes it in the same two words, never byte by
// byte where it can be helped: a processor hands a word just stored to a
// load of the same word at once, but a load of a word that a narrower store
// has changed waits until that store has reached the cache, some dozen
// cycles on every ticket.
struct TShortText {
  alignas(8) std::array<char, 16> Bytes{};
  std::size_t Size = 0;

  [[nodiscard]] std::string_view View() const { return {Bytes.data(), Size}; }
};

// A text of up to 32 bytes in four 8-byte words, such as a game's ticket
// number of 15 digits or more, or a draw line of L or M: placed, like a
// short text, with no call and no loop that depends on its length.
struct TMediumText {
  alignas(8) std::array<char, 32> Bytes{};
  std::size_t Size = 0;
};

namespace text_words {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
static_assert(kLittleEndian || std::endian::native == std::endian::big);

inline std::uint64_t Load(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}
inline void Store(char* at, std::uint64_t word) { std::memcpy(at, &word, sizeof word); }

// The shift that reaches the byte at `offset` (0..7) of a word in memory.
constexpr unsigned ByteShift(std::size_t offset) {
  return static_cast<unsigned>(8 * (kLittleEndian ? offset : 7 - offset));
}
// A word's bytes, as they lie in memory, moved `bits` / 8 places towards
// its first byte or its last; bytes moved out are lost, zeros come in.
constexpr std::uint64_t TowardsFirst(std::uint64_t word, unsigned bits) {
  return kLittleEndian ? word >> bits : word << bits;
}
constexpr std::uint64_t TowardsLast(std::uint64_t word, unsigned bits) {
  return kLittleEndian ? word << bits : word >> bits;
}
// The word whose bytes at `offset` (0..6) are the two of `pair`, as they lie
// in memory, and zero elsewhere.
constexpr std::uint64_t PairAt(std::uint16_t pair, std::size_t offset) {
  return std::uint64_t{pair} << ByteShift(kLittleEndian ? offset : offset + 1);
}
constexpr std::uint16_t Pair(char first, char second) {
  return std::bit_cast<std::uint16_t>(std::array<char, 2>{first, second});
}

}  // namespace text_words

// How a ticket line ends.
enum class ELineEnd {
  CrLf,  // CR LF, the default
  Lf,    // LF alone (--lf)
};

namespace text_words {

// `value`, below 10^8, as eight decimal digits with leading zeros, in one
// word as the characters lie in memory, made in the word's lanes with no
// table and no division loop: the two halves of four digits go in two
// 32-bit lanes, each splits into two 16-bit lanes of two digits and those
// into bytes of one, the quotient by 100 or 10 of every lane at once by a
// multiplication and a shift (for a lane below 10^4, x / 100 is
// x * 10486 >> 20; below 100, x / 10 is x * 103 >> 10; neither product
// reaches the next lane). A table of digit pairs would be a page of its
// own, read on every ticket: on a machine whose write calls empty the
// processor's address cache, that costs a page walk after each of them.
inline std::uint64_t PaddedDigits(std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t low = value % 10000;
  // The digits that come first go where memory comes first: the low lanes
  // on a little-endian machine, the high ones on a big-endian one.
  const auto join = [](std::uint64_t first, std::uint64_t then, unsigned bits) {
    return kLittleEndian ? first | then << bits : then | first << bits;
  };
  std::uint64_t lanes = join(high, low, 32);
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
  lanes = join(hundreds, lanes - hundreds * 100, 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
  lanes = join(tens, lanes - tens * 10, 8);
  return lanes | 0x3030303030303030u;
}

// The leading zeros of PaddedDigits' word, as bits: the '0' bytes before
// the first other digit, found as the zero bytes of the digits' values at
// the word's start, at most seven, so that 0 is written as "0".
inline unsigned LeadingZeroBits(std::uint64_t padded) {
  const std::uint64_t values = padded ^ 0x3030303030303030u;
  return static_cast<unsigned>((kLittleEndian ? std::countr_zero(values | std::uint64_t{1} << 56)
                                              : std::countl_zero(values | std::uint64_t{1} << 7)) &
                               ~7);
}

// A line end in a word: its one or two bytes first, zero after.
template <ELineEnd kEnd>
inline constexpr std::uint64_t kEndBytes = PairAt(kEnd == ELineEnd::CrLf ? Pair('\r', '\n')
                                                                         : Pair('\n', '\0'),
                                                  0);
template <ELineEnd kEnd>
inline constexpr std::size_t kEndSize = kEnd == ELineEnd::CrLf ? 2 : 1;

// The words of a text that starts with `parts[0]`'s bytes after its first
// `zeros` / 8 (`zeros` a multiple of 8, at most 56) and goes on with the
// whole words `parts[1]`, `parts[2]`, ...: every word moved towards the
// text's start by the same amount, each taking the head of the one after
// it. Two shifts where one would do, so that no shift reaches 64 bits.
template <std::size_t kWords>
inline std::array<std::uint64_t, kWords> ShiftedWords(
    const std::array<std::uint64_t, kWords + 1>& parts, unsigned zeros) {
  std::array<std::uint64_t, kWords> words{};
  for (std::size_t i = 0; i < kWords; ++i) {
    words[i] =
        TowardsFirst(parts[i], zeros) | TowardsLast(TowardsLast(parts[i + 1], 8), 56 - zeros);
  }
  return words;
}

// `value` in decimal followed by the line end, as a `Text` (TShortText or
// TMediumText), made in registers and stored in whole words: the decimal
// digits taken eight at a time, at most kChunks of them, each made by
// PaddedDigits; the most significant part that is not zero comes first
// with its leading zeros shifted out, the other parts and the line end
// follow it whole (ShiftedWords). The parts of every length are made and
// the right one is chosen, with no path of its own for each number of
// digits: a game's tickets come with eight digits or nine, say, in no
// order a processor could predict. The compiler may still make the choice
// a branch (GCC does). Masks in its place kept it off the branches, but a
// ticket of 20/80 then took 338 instructions against 304, some ten cycles
// more, where the branch costs about fifteen on the one ticket in four
// it mispredicts.
template <typename Text, std::size_t kChunks, ELineEnd kEnd>
inline Text DecimalText(std::uint64_t value) {
  constexpr std::size_t kWords = sizeof(Text::Bytes) / 8;
  constexpr std::uint64_t kChunk = 100000000;
  std::array<std::uint64_t, kChunks> padded{};  // the least significant first
  std::size_t more = 0;                         // how many parts follow the first, 0..kChunks - 1
  std::uint64_t rest = value;
  std::uint64_t power = kChunk;
  for (std::size_t i = 0; i < kChunks; ++i) {
    padded[i] = PaddedDigits(static_cast<std::uint32_t>(rest % kChunk));
    rest /= kChunk;
    if (i + 1 < kChunks) {
      more += value >= power ? 1 : 0;
      power *= kChunk;
    }
  }
  std::array<std::uint64_t, kWords + 1> parts{};
  for (std::size_t j = 0; j <= kWords; ++j) {
    std::uint64_t part = 0;
    for (std::size_t m = 0; m < kChunks; ++m) {
      // With m parts after the first: the m + 1 digit parts, then the end.
      const std::uint64_t wanted =
          j <= m ? padded[m - j] : (j == m + 1 ? kEndBytes<kEnd> : std::uint64_t{0});
      part = more == m ? wanted : part;
    }
    parts[j] = part;
  }
  const unsigned zeros = LeadingZeroBits(parts[0]);
  const auto words = ShiftedWords<kWords>(parts, zeros);
  Text text;
  for (std::size_t i = 0; i < kWords; ++i) Store(text.Bytes.data() + 8 * i, words[i]);
  text.Size = 8 - zeros / 8 + 8 * more + kEndSize<kEnd>;
  return text;
}

}  // namespace text_words

// `value`, below 10^8, in decimal followed by CR LF (or LF). The eight
// digits with leading zeros are made in one word (PaddedDigits); the
// leading zeros are shifted out and CR LF shifted in behind the digits: no
// division loop, no branch on the number of digits, and the text is built
// in registers and stored as its two words.
template <ELineEnd kEnd = ELineEnd::CrLf>
inline TShortText DecimalLine(std::uint32_t value) {
  using namespace text_words;
  const std::uint64_t padded = PaddedDigits(value);
  const unsigned zeros = LeadingZeroBits(padded);
  TShortText line;
  // The line's end follows the digits: in the first word as far as it
  // fits, the rest (for seven or eight digits) at the start of the second.
  const auto words = ShiftedWords<2>({padded, kEndBytes<kEnd>, 0}, zeros);
  Store(line.Bytes.data(), words[0]);
  Store(line.Bytes.data() + 8, words[1]);
  line.Size = 8 + kEndSize<kEnd> - zeros / 8;
  return line;
}

// `value`, any 32-bit number, in decimal followed by CR LF (or LF): up to
// 12 bytes. The ten digits with leading zeros lie in the text's two words
// as they are made: the one or two digits above the last eight (42 at
// most) in the first word's first two bytes, the last eight (PaddedDigits)
// after them, then the line end; the leading zeros are shifted out of both
// words at once. Below 100 there are more than seven of them, too many for
// that shift, and such a number, one in tens of millions of a game's
// tickets, is made as DecimalLine makes it, on a branch the processor
// learns is never taken.
template <ELineEnd kEnd = ELineEnd::CrLf>
inline TShortText DecimalLine10(std::uint32_t value) {
  using namespace text_words;
  if (value < 100) [[unlikely]] {
    return DecimalLine<kEnd>(value);
  }
  const std::uint32_t top = value / 100000000;
  const std::uint64_t low = PaddedDigits(value - top * 100000000);
  const std::uint32_t tens = (top * 103) >> 10;  // top / 10, for top below 100
  const std::uint64_t top_digits = PairAt(Pair('0', '0'), 0) | std::uint64_t{tens} << ByteShift(0) |
                                   std::uint64_t{top - tens * 10} << ByteShift(1);
  const std::uint64_t first = top_digits | TowardsLast(low, 16);
  const std::uint64_t second = TowardsFirst(low, 48) | TowardsLast(kEndBytes<kEnd>, 16);
  const unsigned zeros = LeadingZeroBits(first);
  const auto words = ShiftedWords<2>({first, second, 0}, zeros);
  TShortText line;
  Store(line.Bytes.data(), words[0]);
  Store(line.Bytes.data() + 8, words[1]);
  line.Size = 10 - zeros / 8 + kEndSize<kEnd>;
  return line;
}

// `value`, below 10^14, in decimal followed by CR LF (or LF): up to 16
// bytes, as DecimalLine makes them, with the digits above the last eight,
// if any, in front.
template <ELineEnd kEnd = ELineEnd::CrLf>
inline TShortText DecimalLine14(std::uint64_t value) {
  return text_words::DecimalText<TShortText, 2, kEnd>(value);
}

// Any `value` in decimal followed by CR LF (or LF), up to 22 bytes, in a
// medium text.
template <ELineEnd kEnd = ELineEnd::CrLf>
inline TMediumText DecimalLine20(std::uint64_t value) {
  return text_words::DecimalText<TMediumText, 3, kEnd>(value);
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
  // The most bytes WriteLine, WriteShort, WriteMedium and WriteInPlace
  // place in one go.
  static constexpr std::size_t kMaxPiece = sizeof(TMediumText::Bytes);

  // A channel whose `status` is a failure has failed from the start: it
  // writes nothing, and its first check reports that failure.
  TOutputChannel(TWriteSink& sink, bool immediate, TIoStatus status = {})
      : sink_(sink),
        immediate_(immediate),
        pass_on_at_(immediate ? 1 : kBufferSize),
        status_(status) {}
  TOutputChannel(const TOutputChannel&) = delete;
  TOutputChannel& operator=(const TOutputChannel&) = delete;

  // `value` (below 10^8, as every ticket is) in decimal and CR LF (or LF),
  // placed in the buffer with one fixed-size copy.
  template <ELineEnd kEnd = ELineEnd::CrLf>
  void WriteLine(std::uint32_t value) {
    WriteShort(DecimalLine<kEnd>(value));
  }

  void WriteShort(const TShortText& text) {
    using namespace text_words;
    // `used_` read once: the compiler cannot tell that the stores into the
    // buffer leave it alone.
    const std::size_t used = used_;
    Store(buffer_.data() + used, Load(text.Bytes.data()));
    Store(buffer_.data() + used + 8, Load(text.Bytes.data() + 8));
    used_ = used + text.Size;
    if (used_ >= pass_on_at_) PassOn();
  }

  void WriteMedium(const TMediumText& text) {
    using namespace text_words;
    const std::size_t used = used_;
    for (std::size_t at = 0; at < sizeof text.Bytes; at += 8) {
      Store(buffer_.data() + used + at, Load(text.Bytes.data() + at));
    }
    used_ = used + text.Size;
    if (used_ >= pass_on_at_) PassOn();
  }

  // A text of at most kMaxPiece bytes made where it goes: `make(at)` writes
  // it at `at`, with room for kMaxPiece bytes, and returns its end. A text
  // made in pieces of varying length, such as a line of a draw, goes to
  // the buffer directly: made elsewhere and copied in whole words, each
  // word read back across several narrower stores would wait for them to
  // reach the cache.
  template <typename Make>
  void WriteInPlace(Make&& make) {
    char* const buffer = buffer_.data();
    used_ = static_cast<std::size_t>(make(buffer + used_) - buffer);
    if (used_ >= pass_on_at_) PassOn();
  }

  // Bytes of any length, such as a line of a draw: placed in the buffer as
  // far as it has room, each full block passed on; a channel written at
  // once passes them on in one write.
  void Write(std::string_view bytes) {
    if (immediate_) {
      Flush();
      Emit(bytes.data(), bytes.size());
      return;
    }
    while (!bytes.empty()) {
      const std::size_t size = std::min(bytes.size(), kBufferSize - used_);
      std::memcpy(buffer_.data() + used_, bytes.data(), size);
      used_ += size;
      bytes.remove_prefix(size);
      if (used_ >= pass_on_at_) PassOn();
    }
  }

  // Passes any buffered bytes to the sink.
  void Flush();

  // Flush, then closes the sink; Status() keeps the first failure of either.
  void Close();

  [[nodiscard]] TIoStatus Status() const { return status_; }

 private:
  // Passes on what the buffer holds once it holds pass_on_at_ bytes: all of
  // it when the channel is immediate, else a block of 128. The buffer has
  // room for one piece beyond its 128 bytes, so a piece that crosses the
  // boundary is placed whole, and only what lies beyond is moved down after
  // the block is written.
  void PassOn();
  void Emit(const char* data, std::size_t size);

  TWriteSink& sink_;
  bool immediate_;
  std::size_t pass_on_at_;  // 1 when immediate, else kBufferSize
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
    using namespace text_words;
    // Nine steps in ten only add one to the last digit: done on the word
    // that holds it, which the channel then reads back whole. Where that
    // word lies and how many such steps are left are known from the step
    // that last carried, so a step reads nothing of the text but that word.
    if (steps_left_ != 0) {
      --steps_left_;
      char* const word_at = text_.Bytes.data() + last_word_;
      Store(word_at, Load(word_at) + last_step_);
      return;
    }
    auto& digits = text_.Bytes;
    std::size_t at = text_.Size - 1;  // past the last digit, on the CR
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at > 0) {
      ++digits[at - 1];
    } else {
      // All nines, or nothing yet: one digit more, a 1 in front.
      std::memmove(digits.data() + 1, digits.data(), text_.Size);
      digits[0] = '1';
      ++text_.Size;
    }
    NoteLastDigit();
  }

  [[nodiscard]] const TShortText& Text() const { return text_; }

 private:
  // Notes where the last digit lies and how far it is from 9.
  void NoteLastDigit() {
    using namespace text_words;
    if (text_.Size < 2) return;  // no digit yet
    const std::size_t last = text_.Size - 2;
    last_word_ = last & ~std::size_t{7};
    last_step_ = std::uint64_t{1} << ByteShift(last & 7);
    steps_left_ = static_cast<unsigned>('9' - text_.Bytes[last]);
  }

  TShortText text_;              // up to 10 digits, then CR
  std::size_t last_word_ = 0;    // the offset of the word that holds the last digit
  std::uint64_t last_step_ = 0;  // one, in that word, at the last digit's byte
  unsigned steps_left_ = 0;      // steps before the last digit is 9
};

}  // namespace ticketgen
