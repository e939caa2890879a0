// Tests of the text output's buffering and its sticky failures.
#include "driver/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

using testing::TRecordingSink;

// Texts of every length written after every fill level: the sink gets the
// bytes in order, in writes of a full buffer while more follow, none longer
// than the buffer.
TEST(TextOutput, WritesAtEveryFillLevelKeepTheBytesInOrder) {
  constexpr std::size_t kCapacity = 8;
  for (std::size_t fill = 0; fill <= kCapacity; ++fill) {
    for (std::size_t size = 0; size <= 3 * kCapacity; ++size) {
      TRecordingSink sink;
      TTextOutput out(sink, false, kCapacity);
      const std::string first(fill, 'a');
      std::string second;
      for (std::size_t i = 0; i < size; ++i) second += static_cast<char>('0' + i % 10);
      out.Write(first);
      out.Write(second);
      out.Flush();
      EXPECT_EQ(sink.All(), first + second) << fill << " then " << size;
      for (std::size_t i = 0; i < sink.writes.size(); ++i) {
        EXPECT_LE(sink.writes[i].size(), kCapacity) << fill << " then " << size;
        if (i + 1 < sink.writes.size()) {
          EXPECT_EQ(sink.writes[i].size(), kCapacity);
        }
      }
    }
  }
}

// After a failed write nothing more is written, and the failure stays.
TEST(TextOutput, AFailureIsSticky) {
  TRecordingSink sink;
  sink.fail_at = 1;
  TTextOutput out(sink, true, 8);
  out.Write("abcdefghij");
  out.Flush();
  EXPECT_TRUE(out.Status().Failed());
  EXPECT_EQ(out.Room(1), nullptr);
  EXPECT_TRUE(sink.writes.empty());
}

}  // namespace
}  // namespace ticketgen
