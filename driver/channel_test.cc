/*
 * Checks the output channel, the decimal line makers and the running counter against expected
 * bytes. The channel tests put a recording sink behind a channel, feed it short and medium texts
 * or decimal lines, then compare the writes that arrived and the status that remains. Two helpers
 * wrap plain strings as the fixed-size texts the channel takes, and a third cuts a long string
 * into such texts. The formatting and counter tests need no sink: they compare the texts with
 * literals or with what std::to_chars makes of the same number.
 */
#include "driver/channel.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

using testing::TRecordingSink;

// `text` must fit the 16 bytes: the copy stops there, but Size takes the full length, so a longer
// text would claim bytes the array does not hold.
TShortText Short(std::string_view text) {
  TShortText short_text;
  text.copy(short_text.Bytes.data(), short_text.Bytes.size());
  short_text.Size = text.size();
  return short_text;
}

// As Short, with a limit of 32 bytes.
TMediumText Medium(std::string_view text) {
  TMediumText medium_text;
  text.copy(medium_text.Bytes.data(), medium_text.Bytes.size());
  medium_text.Size = text.size();
  return medium_text;
}

// Writes `bytes` in pieces of `piece` bytes.
void WriteInPieces(TOutputChannel& channel, const std::string& bytes, std::size_t piece) {
  // `piece` must be 1 to 16: 0 would never advance, and Short holds no more than 16. substr cuts
  // the last piece to what is left.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    channel.WriteShort(Short(std::string_view(bytes).substr(at, piece)));
  }
}

TEST(TOutputChannel, BufferedWritesGoOutIn128ByteBlocks) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> before_flush;
    std::vector<std::size_t> after_flush;
  };
  // With pieces of 7, 18 of them make 126 bytes. For 300 bytes the 19th reaches 133, so 128 go out
  // and 5 stay; after the second block, 300 - 256 = 44 wait for the flush.
  const Case cases[] = {
      {127, {}, {127}},
      {128, {128}, {128}},
      {129, {128}, {128, 1}},
      {300, {128, 128}, {128, 128, 44}},
  };
  for (const Case& c : cases) {
    TRecordingSink sink;
    TOutputChannel channel(sink, false);
    std::string bytes;
    // The pattern repeats every 26 bytes, which does not divide 128, so blocks swapped or shifted
    // by a few bytes would not compare equal.
    for (std::size_t i = 0; i < c.bytes; ++i) bytes += static_cast<char>('a' + i % 26);
    // In pieces of 7, so blocks fill across calls.
    WriteInPieces(channel, bytes, 7);
    EXPECT_EQ(sink.Sizes(), c.before_flush) << c.bytes << " bytes";
    channel.Flush();
    EXPECT_EQ(sink.Sizes(), c.after_flush) << c.bytes << " bytes";
    EXPECT_EQ(sink.All(), bytes);
  }
}

TEST(TOutputChannel, ImmediateChannelWritesEachPieceAtOnce) {
  TRecordingSink sink;
  TOutputChannel channel(sink, true);
  channel.WriteShort(Short("1\r"));
  channel.WriteLine(13983816);
  channel.WriteShort(Short("2147483647\r"));
  channel.WriteMedium(Medium("9 12 14 15 20 21\r\n"));
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"1\r", "13983816\r\n", "2147483647\r",
                                                   "9 12 14 15 20 21\r\n"}));
  // Every piece has already left the buffer, so a flush finds nothing and must not add an empty
  // write.
  channel.Flush();
  EXPECT_EQ(sink.writes.size(), 4u);
}

TEST(TOutputChannel, LinesAcrossTheBufferEnd) {
  // Every alignment of the longest pieces against the 128-byte boundary.
  const std::string longest(32, '#');
  // The pieces after the prefix take 10 + 11 + 32 + 3 = 56 bytes, so 72 is the smallest prefix
  // that still fills a block: 72 + 56 = 128. With prefix 106 the 32-byte piece starts at 127 and
  // ends at 159, within the buffer's 160.
  for (std::size_t prefix = 72; prefix < 128; ++prefix) {
    TRecordingSink sink;
    TOutputChannel channel(sink, false);
    WriteInPieces(channel, std::string(prefix, '.'), 16);
    channel.WriteLine(13983816);
    channel.WriteShort(Short("2147483647\r"));
    channel.WriteMedium(Medium(longest));
    channel.WriteLine(7);
    channel.Flush();
    EXPECT_EQ(sink.All(),
              std::string(prefix, '.') + "13983816\r\n2147483647\r" + longest + "7\r\n");
    EXPECT_EQ(sink.writes.front().size(), 128u);
  }
}

TEST(TOutputChannel, FirstFailureSticksAndNothingMoreIsWritten) {
  TRecordingSink sink;
  sink.fail_at = 2;
  TOutputChannel channel(sink, false);
  // 256 bytes make two full blocks without a flush: the first is recorded, the second meets the
  // failure.
  WriteInPieces(channel, std::string(256, 'z'), 16);
  EXPECT_EQ(channel.Status(), TIoStatus{ENOSPC});
  sink.fail_at = SIZE_MAX;  // even a sink that recovers gets nothing more
  WriteInPieces(channel, std::string(300, 'z'), 16);
  channel.Close();
  EXPECT_EQ(sink.Sizes(), (std::vector<std::size_t>{128}));
  EXPECT_EQ(channel.Status(), TIoStatus{ENOSPC});
  // The sink is closed even after a failed write, and closing does not replace the earlier error.
  EXPECT_EQ(sink.closes, 1);
}

TEST(TOutputChannel, CloseWritesTheRestThenReportsTheCloseFailure) {
  TRecordingSink sink;
  sink.close_status = {EIO};
  TOutputChannel channel(sink, false);
  channel.WriteLine(42);
  // The four bytes are still in the buffer here, so Close has to write them before it closes the
  // sink.
  channel.Close();
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"42\r\n"}));
  EXPECT_EQ(channel.Status(), TIoStatus{EIO});
}

TEST(TOutputChannel, AChannelThatStartsFailedWritesNothing) {
  // The channel is immediate, so without the failed status the first piece would reach the sink at
  // once.
  TRecordingSink sink;
  TOutputChannel channel(sink, true, kStdoutNotOpen);
  channel.WriteShort(Short("1\r"));
  channel.Flush();
  EXPECT_TRUE(sink.writes.empty());
  EXPECT_EQ(channel.Status(), kStdoutNotOpen);
}

// Every digit count, both sides of each power of ten, and a sweep through
// the whole ticket range, against the standard library's formatting.
TEST(DecimalLine, MatchesToChars) {
  std::vector<std::uint32_t> values{13983816, 850668, 16777215, 99999999};
  for (std::uint32_t power = 1; power <= 10000000; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1, 2 * power - 1});
  }
  for (std::uint32_t value = 1; value < (1u << 24); value += 997) values.push_back(value);
  for (const std::uint32_t value : values) {
    // The first power, 1, puts 0 in the list; the wide-line test covers 0.
    if (value == 0) continue;
    std::array<char, 10> expected{};
    const auto end = std::to_chars(expected.data(), expected.data() + 8, value).ptr;
    EXPECT_EQ(DecimalLine(value).View(), std::string(expected.data(), end) + "\r\n");
    EXPECT_EQ(DecimalLine<ELineEnd::Lf>(value).View(), std::string(expected.data(), end) + "\n");
  }
}

// The wide lines against the standard library's formatting: both sides of
// every power of ten up to each one's limit, the largest values, and random
// values of every length. DecimalLine10 takes 32-bit values,
// DecimalLine14 values below 10^14, DecimalLine20 any.
TEST(DecimalLine, WideLinesMatchToChars) {
  std::vector<std::uint64_t> values{0,          1,          139838160,      99999999999999,
                                    UINT32_MAX, UINT64_MAX, UINT64_MAX - 1, 3535316142212174320u};
  for (std::uint64_t power = 10;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    // Checked after the insertion, so that 10^19 is tested too, and before the next
    // multiplication, which would overflow 64 bits.
    if (power > UINT64_MAX / 10) break;  // 10^19
  }
  std::uint64_t x = 88172645463325252u;  // xorshift64, fixed seed
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    values.push_back(x >> (x % 64));  // every bit length, so every digit count
  }
  for (const std::uint64_t value : values) {
    std::array<char, 20> digits{};
    const std::string expected(digits.data(),
                               std::to_chars(digits.data(), digits.data() + 20, value).ptr);
    const auto view = [](const TMediumText& text) {
      return std::string_view(text.Bytes.data(), text.Size);
    };
    EXPECT_EQ(view(DecimalLine20(value)), expected + "\r\n");
    EXPECT_EQ(view(DecimalLine20<ELineEnd::Lf>(value)), expected + "\n");
    if (value <= UINT32_MAX) {
      const auto word = static_cast<std::uint32_t>(value);
      EXPECT_EQ(DecimalLine10(word).View(), expected + "\r\n");
      EXPECT_EQ(DecimalLine10<ELineEnd::Lf>(word).View(), expected + "\n");
    }
    // The largest value here has 14 digits, which with CR LF fill all 16 bytes of a short text.
    if (value < 100000000000000u) {
      EXPECT_EQ(DecimalLine14(value).View(), expected + "\r\n");
      EXPECT_EQ(DecimalLine14<ELineEnd::Lf>(value).View(), expected + "\n");
    }
  }
}

TEST(TCounterText, CountsUpInPlace) {
  struct Case {
    std::uint32_t start;
    std::vector<std::string> next;  // the texts after each increment
  };
  // From 8, a plain step to 9 is followed by a carry that adds a digit; from 1999, three nines
  // turn to 0 and the 1 becomes 2. 999999999 grows to ten digits, with the last digit in the
  // text's second word.
  const Case cases[] = {
      {0, {"1\r", "2\r", "3\r"}},    {8, {"9\r", "10\r", "11\r"}},
      {99, {"100\r", "101\r"}},      {1999, {"2000\r"}},
      {999999999, {"1000000000\r"}}, {2147483645, {"2147483646\r", "2147483647\r"}},
  };
  for (const Case& c : cases) {
    TCounterText counter(c.start);
    for (const std::string& expected : c.next) {
      counter.Increment();
      EXPECT_EQ(counter.Text().View(), expected) << "counting on from " << c.start;
    }
  }
  // Every step from nothing to past 10^5: each carry, and the plain steps
  // after each.
  TCounterText counter;
  std::array<char, 10> digits{};
  for (std::uint32_t count = 1; count <= 123456; ++count) {
    counter.Increment();
    const std::string expected(digits.data(),
                               std::to_chars(digits.data(), digits.data() + 10, count).ptr);
    // Each text is made from the one before, so the test stops at the first mismatch instead of
    // reporting it again for the counts after it.
    ASSERT_EQ(counter.Text().View(), expected + "\r");
  }
}

}  // namespace
}  // namespace ticketgen
