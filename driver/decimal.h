// Ticket numbers in decimal, made in the lanes of 64-bit words and stored
// in whole words: no table and no division loop; and the running counter's
// text, counted up digit by digit.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ticketgen {
namespace decimal_detail {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
static_assert(kLittleEndian || std::endian::native == std::endian::big);
constexpr std::uint64_t kChunk = 100000000;

inline void Store(char* at, std::uint64_t word) { std::memcpy(at, &word, sizeof word); }

// A word's bytes, as they lie in memory, moved `bits` / 8 places towards
// its first byte or its last; bytes moved out are lost, zeros come in.
constexpr std::uint64_t TowardsFirst(std::uint64_t word, unsigned bits) {
  return kLittleEndian ? word >> bits : word << bits;
}
constexpr std::uint64_t TowardsLast(std::uint64_t word, unsigned bits) {
  return kLittleEndian ? word << bits : word >> bits;
}

// `value`, below 10^8, as eight decimal digits with leading zeros, in one
// word as the characters lie in memory. The digits are made with the most
// significant in the word's top byte: the two halves of four digits go in
// two 32-bit lanes, each splits into two 16-bit lanes of two digits and
// those into bytes of one, every lane at once. A lane x's quotient q by
// 100 (or 10) is x * 10486 >> 20 below 10^4 (x * 103 >> 10 below 100;
// neither product reaches the next lane), and x + q x (2^16 - 100) (or
// q x (2^8 - 10)) leaves the remainder in the lane's low half and q in its
// high half. A little-endian machine then reverses the bytes.
inline std::uint64_t PaddedDigits(std::uint32_t value) {
  std::uint64_t lanes = std::uint64_t{value / 10000} << 32 | value % 10000;
  lanes += (((lanes * 10486) >> 20) & 0x0000007F0000007Fu) * (65536 - 100);
  lanes += (((lanes * 103) >> 10) & 0x000F000F000F000Fu) * (256 - 10);
  if constexpr (kLittleEndian) lanes = __builtin_bswap64(lanes);
  return lanes | 0x3030303030303030u;
}

// The leading zeros of PaddedDigits' word, as bits: the '0' bytes before
// the first other digit, at most seven, so that 0 is written as "0".
inline unsigned LeadingZeroBits(std::uint64_t padded) {
  const std::uint64_t values = padded ^ 0x3030303030303030u;
  return static_cast<unsigned>((kLittleEndian ? std::countr_zero(values | std::uint64_t{1} << 56)
                                              : std::countl_zero(values | std::uint64_t{1} << 7)) &
                               ~7);
}

// The words of a text that starts with `parts[0]`'s bytes after its first
// `zeros` / 8 (`zeros` a multiple of 8, at most 56) and goes on with the
// whole words `parts[1]`, `parts[2]`, ...: every word moved towards the
// text's start by the same amount, each taking the head of the one after
// it, and stored at `out`. Two shifts where one would do, so that no shift
// reaches 64 bits.
template <std::size_t kWords>
inline void StoreShifted(const std::array<std::uint64_t, kWords + 1>& parts, unsigned zeros,
                         char* out) {
  for (std::size_t i = 0; i < kWords; ++i) {
    Store(out + 8 * i,
          TowardsFirst(parts[i], zeros) | TowardsLast(TowardsLast(parts[i + 1], 8), 56 - zeros));
  }
}

}  // namespace decimal_detail

// A line end in a word: its one or two bytes first, as they lie in
// memory, zeros after.
struct TLineEndWord {
  std::uint64_t Bytes = 0;
  std::size_t Size = 0;
};
inline TLineEndWord LineEndWord(std::string_view line_end) {
  TLineEndWord word;
  std::memcpy(&word.Bytes, line_end.data(), line_end.size());
  word.Size = line_end.size();
  return word;
}

namespace decimal_detail {

// 10^0, 10^8, 10^16: the least value of kParts whole parts and a head.
constexpr std::uint64_t kTwoChunks = kChunk * kChunk;
constexpr std::array<std::uint64_t, 3> kChunkPowers = {1, kChunk, kTwoChunks};

// WriteDecimalLine for a value of at most 8 + 8 x kParts digits: its head,
// the digits above the last 8 x kParts, with the head's leading zeros
// shifted out, then kParts whole parts of eight digits and the line end.
// Once the value has kParts parts and a head of 1 to 8 digits, every word
// has its fixed place and one shift serves them all; a smaller value, which
// a run whose range needs kParts parts meets the more rarely the larger
// its range, is written with a part fewer.
template <std::size_t kParts>
inline char* WriteParts(std::uint64_t value, const TLineEndWord& line_end, char* out) {
  if constexpr (kParts > 0) {
    if (value < kChunkPowers[kParts]) return WriteParts<kParts - 1>(value, line_end, out);
  }
  // The head, the parts, the line end, and a word past it for the shift.
  std::array<std::uint64_t, kParts + 3> parts{};
  std::uint64_t rest = value;
  for (std::size_t i = kParts; i > 0; --i) {
    parts[i] = PaddedDigits(static_cast<std::uint32_t>(rest % kChunk));
    rest /= kChunk;
  }
  // Below 10^8 here: the value is below 10^(8 x kParts + 8).
  parts[0] = PaddedDigits(static_cast<std::uint32_t>(rest));
  parts[kParts + 1] = line_end.Bytes;
  const unsigned zeros = LeadingZeroBits(parts[0]);
  StoreShifted<kParts + 2>(parts, zeros, out);
  return out + 8 - zeros / 8 + 8 * kParts + line_end.Size;
}

// A value below 10^10, as WriteParts<1> writes it, in two words: the
// digits above the last eight, at most two, are made on their own, and
// stand in front of the eight.
inline char* WriteTen(std::uint64_t value, const TLineEndWord& line_end, char* out) {
  // Below 100, more than seven of the ten digits are leading zeros, too
  // many for one shift: such a number, one in millions of a game's
  // tickets, is made as one part.
  if (value < 100) {
    return WriteParts<0>(value, line_end, out);
  }
  const std::uint64_t top = value / kChunk;  // 0..99
  const std::uint64_t low = PaddedDigits(static_cast<std::uint32_t>(value - top * kChunk));
  const std::uint64_t tens = (top * 103) >> 10;  // top / 10, for top below 100
  const auto byte = [](std::uint64_t digit, unsigned at) {
    return (digit | 0x30) << (kLittleEndian ? 8 * at : 8 * (7 - at));
  };
  const std::array<std::uint64_t, 3> parts = {
      byte(tens, 0) | byte(top - tens * 10, 1) | TowardsLast(low, 16),
      TowardsFirst(low, 48) | TowardsLast(line_end.Bytes, 16), 0};
  const unsigned zeros = LeadingZeroBits(parts[0]);
  StoreShifted<2>(parts, zeros, out);
  return out + 10 - zeros / 8 + line_end.Size;
}

}  // namespace decimal_detail

// How WriteDecimalLine makes a run's numbers: the form for its largest.
enum class EDecimalForm : std::uint8_t {
  Eight,       // below 10^8: one part
  Ten,         // below 10^10: the top two digits and one part
  Sixteen,     // below 10^16: two parts
  TwentyFour,  // three parts: every 64-bit value
};

// The form for every value up to `largest`.
constexpr EDecimalForm DecimalForm(std::uint64_t largest) {
  if (largest < 100000000) return EDecimalForm::Eight;
  if (largest < 10000000000) return EDecimalForm::Ten;
  if (largest < 10000000000000000) return EDecimalForm::Sixteen;
  return EDecimalForm::TwentyFour;
}

// Writes `value` in decimal, then `line_end`, at `out` and returns the end
// of the line. The line is made in registers and stored in whole words, up
// to 32 bytes from `out`, with no byte stored on its own. The digits come
// in parts of eight: each part's eight digits in one word, the leading
// zeros of the first shifted out and the rest and the line end shifted in
// behind them. `form` is the same for a whole run, and holds for `value`.
inline char* WriteDecimalLine(std::uint64_t value, EDecimalForm form, const TLineEndWord& line_end,
                              char* out) {
  using namespace decimal_detail;
  // L's form first: its tickets take one test.
  if (form == EDecimalForm::Eight) return WriteParts<0>(value, line_end, out);
  switch (form) {
    case EDecimalForm::Ten:
      return WriteTen(value, line_end, out);
    case EDecimalForm::Sixteen:
      return WriteParts<1>(value, line_end, out);
    case EDecimalForm::Eight:
    case EDecimalForm::TwentyFour:
      break;
  }
  return WriteParts<2>(value, line_end, out);
}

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
