#include "driver/channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "driver/arguments.h"
#include "driver/ticketgen.h"

namespace ticketgen {
namespace {

// Records every write it is given; fails from write number `fail_at` on.
class TRecordingSink final : public TWriteSink {
 public:
  TIoStatus Write(const char* data, std::size_t size) override {
    if (writes.size() + 1 >= fail_at) return {ENOSPC, false};
    writes.emplace_back(data, size);
    return {};
  }
  std::vector<std::size_t> Sizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& w : writes) sizes.push_back(w.size());
    return sizes;
  }
  std::string All() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }

  std::vector<std::string> writes;
  std::size_t fail_at = SIZE_MAX;
};

TEST(TOutputChannel, BufferedWritesGoOutIn128ByteBlocks) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> before_flush;
    std::vector<std::size_t> after_flush;
  };
  const Case cases[] = {
      {127, {}, {127}},
      {128, {128}, {128}},
      {129, {128}, {128, 1}},
      {300, {128, 128}, {128, 128, 44}},
  };
  for (const Case& c : cases) {
    TRecordingSink sink;
    TOutputChannel channel(sink, false);
    const std::string bytes(c.bytes, 'x');
    // In pieces of 7, so blocks fill across calls.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      channel.Write(std::string_view(bytes).substr(at, 7));
    }
    EXPECT_EQ(sink.Sizes(), c.before_flush) << c.bytes << " bytes";
    channel.Flush();
    EXPECT_EQ(sink.Sizes(), c.after_flush) << c.bytes << " bytes";
    EXPECT_EQ(sink.All(), bytes);
  }
}

TEST(TOutputChannel, ImmediateChannelWritesEachPieceAtOnce) {
  TRecordingSink sink;
  TOutputChannel channel(sink, true);
  channel.WriteDecimal(1, "\r");
  channel.WriteDecimal(13983816, "\r\n");
  channel.Write(std::string(200, 'y'));
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"1\r", "13983816\r\n", std::string(200, 'y')}));
  channel.Flush();
  EXPECT_EQ(sink.writes.size(), 3u);
}

TEST(TOutputChannel, DecimalTextAcrossTheBufferEnd) {
  // Every alignment of a 12-byte text against the 128-byte boundary.
  for (std::size_t prefix = 110; prefix < 128; ++prefix) {
    TRecordingSink sink;
    TOutputChannel channel(sink, false);
    channel.Write(std::string(prefix, '.'));
    channel.WriteDecimal(2147483647u, "\r\n");
    channel.WriteDecimal(4294967295u, "\r");
    channel.Flush();
    EXPECT_EQ(sink.All(), std::string(prefix, '.') + "2147483647\r\n4294967295\r");
    EXPECT_EQ(sink.writes.front().size(), 128u);
  }
}

TEST(TOutputChannel, FirstFailureSticksAndNothingMoreIsWritten) {
  TRecordingSink sink;
  sink.fail_at = 2;
  TOutputChannel channel(sink, false);
  channel.Write(std::string(256, 'z'));
  EXPECT_EQ(channel.Status(), (TIoStatus{ENOSPC, false}));
  sink.fail_at = SIZE_MAX;  // even a sink that recovers gets nothing more
  channel.Write(std::string(300, 'z'));
  channel.Flush();
  EXPECT_EQ(sink.Sizes(), (std::vector<std::size_t>{128}));
  EXPECT_EQ(channel.Status(), (TIoStatus{ENOSPC, false}));
}

TIsaacState SeededFromZero() {
  TIsaacState state;
  IsaacSeed(state, [](void* buffer, std::int32_t length) {
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    return true;
  });
  return state;
}

TEST(WriteTickets, LinesThenCounterPerTicket) {
  TIsaacState state = SeededFromZero();
  TRecordingSink file_sink;
  TRecordingSink counter_sink;
  TOutputChannel file(file_sink, true);
  TOutputChannel counter(counter_sink, true);
  WriteTickets(state, kRangeM, 1, 4, file, counter);
  EXPECT_EQ(file_sink.writes,
            (std::vector<std::string>{"235879\r\n", "730042\r\n", "289401\r\n", "529357\r\n"}));
  EXPECT_EQ(counter_sink.writes, (std::vector<std::string>{"1\r", "2\r", "3\r", "4\r"}));
}

TEST(WriteTickets, CounterReachesTheLargestCountWithoutOverflow) {
  TIsaacState state = SeededFromZero();
  TRecordingSink file_sink;
  TRecordingSink counter_sink;
  TOutputChannel file(file_sink, false);
  TOutputChannel counter(counter_sink, false);
  WriteTickets(state, kRangeL, 2147483645, 2147483647, file, counter);
  counter.Flush();
  EXPECT_EQ(counter_sink.All(), "2147483645\r2147483646\r2147483647\r");
  file.Flush();
  EXPECT_EQ(file_sink.All(), "8066476\r\n10545616\r\n2183854\r\n");
}

TEST(WriteTickets, StopsAtTheFirstFailedCheck) {
  struct Case {
    bool file_fails;
    ECheckSite site;
  };
  for (const Case& c : {Case{true, ECheckSite::FileWrite}, Case{false, ECheckSite::StdoutWrite}}) {
    TIsaacState state = SeededFromZero();
    TRecordingSink file_sink;
    TRecordingSink counter_sink;
    (c.file_fails ? file_sink : counter_sink).fail_at = 1;
    TOutputChannel file(file_sink, true);
    TOutputChannel counter(counter_sink, true);
    try {
      WriteTickets(state, kRangeL, 1, 10, file, counter);
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.Site(), c.site);
      EXPECT_EQ(error.Status(), (TIoStatus{ENOSPC, false}));
    }
    EXPECT_TRUE(counter_sink.writes.empty());
    EXPECT_EQ(file_sink.writes.size(), c.file_fails ? 0u : 1u);
  }
}

}  // namespace
}  // namespace ticketgen
