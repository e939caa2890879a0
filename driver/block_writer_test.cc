// Tests of the block writer: whole blocks, immediate outputs, and a
// failure that sticks.
#include "driver/block_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

using testing::TRecordingSink;

// Places `text` at the writer's cursor, as the run places its lines.
void Put(TBlockWriter& writer, std::string_view text) {
  char* const at = writer.Cursor();
  text.copy(at, text.size());
  writer.Commit(at + text.size());
}

// Writes `bytes` in pieces of `piece` bytes.
void WriteInPieces(TBlockWriter& writer, const std::string& bytes, std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    Put(writer, std::string_view(bytes).substr(at, piece));
  }
}

TEST(TBlockWriter, BufferedWritesGoOutIn128ByteBlocks) {
  struct Case {
    std::size_t bytes;
    std::size_t piece;  // the writer's largest piece, and the size of each
    std::vector<std::size_t> before_flush;
    std::vector<std::size_t> after_flush;
  };
  const Case cases[] = {
      {127, 7, {}, {127}},
      {128, 7, {128}, {128}},
      {129, 7, {128}, {128, 1}},
      {300, 7, {128, 128}, {128, 128, 44}},
      {300, 32, {128, 128}, {128, 128, 44}},
      // Pieces longer than a block: each whole block in a write of its own,
      // and what is left, up to a byte short of a block, kept.
      {255, 255, {128}, {128, 127}},
      {1000, 300, {128, 128, 128, 128, 128, 128, 128}, {128, 128, 128, 128, 128, 128, 128, 104}},
  };
  for (const Case& c : cases) {
    TRecordingSink sink;
    TBlockWriter writer(c.piece);
    writer.Open(sink, false);
    std::string bytes;
    for (std::size_t i = 0; i < c.bytes; ++i) bytes += static_cast<char>('a' + i % 26);
    WriteInPieces(writer, bytes, c.piece);
    EXPECT_EQ(sink.Sizes(), c.before_flush) << c.bytes << " bytes";
    writer.Flush();
    EXPECT_EQ(sink.Sizes(), c.after_flush) << c.bytes << " bytes";
    EXPECT_EQ(sink.All(), bytes);
  }
}

TEST(TBlockWriter, AnImmediateWriterWritesEachPieceAtOnce) {
  TRecordingSink sink;
  TBlockWriter writer(200);
  writer.Open(sink, true);
  const std::string long_line = std::string(150, '7') + "\r\n";
  for (const std::string_view piece :
       {"1\r", "13983816\r\n", "2147483647\r", "9 12 14 15 20 21\r\n"}) {
    Put(writer, piece);
  }
  Put(writer, long_line);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"1\r", "13983816\r\n", "2147483647\r",
                                                   "9 12 14 15 20 21\r\n", long_line}));
  writer.Flush();
  EXPECT_EQ(sink.writes.size(), 5u);
}

TEST(TBlockWriter, PiecesAcrossTheBlockEnd) {
  // Every alignment of the longest pieces against the 128-byte boundary.
  const std::string longest(TBlockWriter::kMinPiece, '#');
  for (std::size_t prefix = 72; prefix < 128; ++prefix) {
    TRecordingSink sink;
    TBlockWriter writer;
    writer.Open(sink, false);
    WriteInPieces(writer, std::string(prefix, '.'), 16);
    for (const std::string_view piece : {"13983816\r\n", "2147483647\r"}) Put(writer, piece);
    Put(writer, longest);
    Put(writer, "7\r\n");
    writer.Flush();
    EXPECT_EQ(sink.All(),
              std::string(prefix, '.') + "13983816\r\n2147483647\r" + longest + "7\r\n");
    EXPECT_EQ(sink.writes.front().size(), 128u);
  }
}

TEST(TBlockWriter, FirstFailureSticksAndNothingMoreIsWritten) {
  TRecordingSink sink;
  sink.fail_at = 2;
  TBlockWriter writer;
  writer.Open(sink, false);
  WriteInPieces(writer, std::string(256, 'z'), 16);
  EXPECT_EQ(writer.Status(), TIoStatus{ENOSPC});
  sink.fail_at = SIZE_MAX;  // even a sink that recovers gets nothing more
  WriteInPieces(writer, std::string(300, 'z'), 16);
  writer.Close();
  EXPECT_EQ(sink.Sizes(), (std::vector<std::size_t>{128}));
  EXPECT_EQ(writer.Status(), TIoStatus{ENOSPC});
  EXPECT_EQ(sink.closes, 1);
}

TEST(TBlockWriter, CloseWritesTheRestThenReportsTheCloseFailure) {
  TRecordingSink sink;
  sink.close_status = {EIO};
  TBlockWriter writer;
  writer.Open(sink, false);
  Put(writer, "42\r\n");
  writer.Close();
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"42\r\n"}));
  EXPECT_EQ(writer.Status(), TIoStatus{EIO});
}

TEST(TBlockWriter, AWriterThatStartsFailedWritesNothing) {
  TRecordingSink sink;
  TBlockWriter writer;
  writer.Open(sink, true, kStdoutNotOpen);
  Put(writer, "1\r");
  writer.Flush();
  EXPECT_TRUE(sink.writes.empty());
  EXPECT_EQ(writer.Status(), kStdoutNotOpen);
}

}  // namespace
}  // namespace ticketgen
