#include "driver/decode_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/ticket_text.h"
#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

using testing::TRecordingSink;

// Hands out `input` in reads of at most `piece` bytes, then the end, or a
// failure when `fail` is set; records what the output held at each read.
class TScriptedInput final : public TByteSource {
 public:
  TScriptedInput(std::string input, std::size_t piece, TIoStatus fail = {})
      : input_(std::move(input)), piece_(piece), fail_(fail) {}
  TRead Read(char* data, std::size_t size) override {
    ++reads;
    if (at_ == input_.size() && fail_.Failed()) return {0, fail_};
    const std::size_t n = std::min({size, piece_, input_.size() - at_});
    input_.copy(data, n, at_);
    at_ += n;
    return {n, {}};
  }
  int reads = 0;

 private:
  std::string input_;
  std::size_t piece_;
  TIoStatus fail_;
  std::size_t at_ = 0;
};

const TGame kGameL = GameOfLottery(kLotteryL);
const TGame kGameM = GameOfLottery(kLotteryM);

struct TDecoded {
  TDecodeOutcome outcome;
  std::string out;
};

TDecoded Decode(const std::string& input, std::size_t piece = 1 << 20,
                std::size_t buffer_size = 1 << 10, const TGame& game = kGameL) {
  TScriptedInput in(input, piece);
  TRecordingSink sink;
  TTextOutput out(sink, false, 64);
  TDecoded decoded;
  decoded.outcome = DecodeStream(game, in, "\n", out, buffer_size);
  decoded.out = sink.All();
  return decoded;
}

const std::string kOneToThree = "1 2 3 4 5 6\n1 2 3 4 5 7\n1 2 3 4 5 8\n";

// Every way of ending lines, and every way of cutting the input into reads
// and of sizing the buffer, gives the same lines.
TEST(DecodeStream, LineEndsBlanksAndPieces) {
  struct Case {
    const char* what;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {"LF", "1\n2\n3\n", kOneToThree},
      {"CR LF, as the tool writes its files", "1\r\n2\r\n3\r\n", kOneToThree},
      {"a last line without a line end", "1\n2\r\n3", kOneToThree},
      {"a last line ended by a CR alone", "1\n2\n3\r", kOneToThree},
      {"blanks around the number and leading zeros", "  1\t\n002 \r\n\t 3", kOneToThree},
      {"the largest ticket", "13983816\n", "44 45 46 47 48 49\n"},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
      for (const std::size_t buffer : {std::size_t{1}, std::size_t{4}, std::size_t{1} << 10}) {
        const TDecoded decoded = Decode(c.input, piece, buffer);
        EXPECT_EQ(decoded.outcome.Kind, TDecodeOutcome::EKind::Done) << c.what;
        EXPECT_EQ(decoded.out, c.out) << c.what << ", reads of " << piece << ", buffer " << buffer;
      }
    }
  }
}

// A line that is no ticket number stops the run after every line before it
// is written; the outcome names it and shows its first bytes.
TEST(DecodeStream, StopsAtTheFirstBadLine) {
  struct Case {
    const char* what;
    std::string bad;  // the third line, without its line end
    std::string shown;
    bool cut;
  };
  const std::string megabyte(1 << 20, '7');
  const Case cases[] = {
      {"empty", "", "", false},
      {"only blanks", " \t ", " \t ", false},
      {"zero", "0", "0", false},
      {"one past the range", "13983817", "13983817", false},
      {"a sign", "+5", "+5", false},
      {"letters", "5a", "5a", false},
      {"thirty digits", std::string(30, '9'), std::string(30, '9'), false},
      {"a CR inside", "5\r5", "5\r5", false},
      {"a megabyte", megabyte, megabyte.substr(0, TTicketText::kShownBytes), true},
  };
  for (const Case& c : cases) {
    for (const std::size_t buffer : {std::size_t{3}, std::size_t{1} << 10}) {
      const TDecoded decoded = Decode("1\r\n2\r\n" + c.bad + "\r\n3\r\n", 1 << 20, buffer);
      EXPECT_EQ(decoded.outcome.Kind, TDecodeOutcome::EKind::BadLine) << c.what;
      EXPECT_EQ(decoded.outcome.Line, 3u) << c.what;
      EXPECT_EQ(decoded.outcome.Shown, c.shown) << c.what;
      EXPECT_EQ(decoded.outcome.Cut, c.cut) << c.what;
      EXPECT_EQ(decoded.out, "1 2 3 4 5 6\n1 2 3 4 5 7\n") << c.what;
    }
  }
}

TEST(DecodeStream, RangeIsTheLotterys) {
  EXPECT_EQ(Decode("850668\n", 1 << 20, 1 << 10, kGameM).out, "38 39 40 41 42\n");
  const TDecoded decoded = Decode("850669\n", 1 << 20, 1 << 10, kGameM);
  EXPECT_EQ(decoded.outcome.Kind, TDecodeOutcome::EKind::BadLine);
}

TEST(DecodeStream, AFailedReadIsReportedAfterTheLinesBeforeIt) {
  TScriptedInput in("1\n2\n", 1 << 20, {5});
  TRecordingSink sink;
  TTextOutput out(sink, false);
  const TDecodeOutcome outcome = DecodeStream(kGameL, in, "\n", out);
  EXPECT_EQ(outcome.Kind, TDecodeOutcome::EKind::ReadFailed);
  EXPECT_EQ(outcome.Status, TIoStatus{5});
  EXPECT_EQ(sink.All(), "1 2 3 4 5 6\n1 2 3 4 5 7\n");
}

// A reader that has gone ends the run at the next write: the rest of the
// input is not read.
TEST(DecodeStream, AFailedWriteStopsTheReading) {
  std::string input;
  for (int i = 1; i <= 100000; ++i) input += std::to_string(i) + "\n";
  TScriptedInput in(input, 4096);
  TRecordingSink sink;
  sink.fail_at = 2;
  TTextOutput out(sink, false, 4096);
  const TDecodeOutcome outcome = DecodeStream(kGameL, in, "\n", out, 4096);
  EXPECT_EQ(outcome.Kind, TDecodeOutcome::EKind::WriteFailed);
  EXPECT_EQ(outcome.Status, TIoStatus{ENOSPC});
  EXPECT_LE(in.reads, 4);
}

// What is decoded goes out before the next read, which may wait for a user
// to type the next line; and on a terminal each line goes out at once.
TEST(DecodeStream, DecodedLinesGoOutBeforeWaitingForInput) {
  for (const bool terminal : {false, true}) {
    TScriptedInput in("1\n2\n3\n", 2);
    TRecordingSink sink;
    TTextOutput out(sink, terminal);
    EXPECT_EQ(DecodeStream(kGameL, in, "\n", out).Kind, TDecodeOutcome::EKind::Done);
    EXPECT_EQ(sink.writes,
              (std::vector<std::string>{"1 2 3 4 5 6\n", "1 2 3 4 5 7\n", "1 2 3 4 5 8\n"}));
  }
  TScriptedInput in("1\n2\n3\n", 100);
  TRecordingSink sink;
  TTextOutput out(sink, true);
  EXPECT_EQ(DecodeStream(kGameL, in, "\n", out).Kind, TDecodeOutcome::EKind::Done);
  EXPECT_EQ(sink.writes.size(), 3u) << "a terminal gets each line in a write of its own";
}

TEST(DecodeTickets, EachTicketALineThenAFlush) {
  TRecordingSink sink;
  TTextOutput out(sink, false);
  const std::uint64_t tickets[] = {38, 850668};
  EXPECT_EQ(DecodeTickets(kGameM, tickets, "\r\n", out).Kind, TDecodeOutcome::EKind::Done);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"1 2 3 4 42\r\n38 39 40 41 42\r\n"}));
}

}  // namespace
}  // namespace ticketgen
