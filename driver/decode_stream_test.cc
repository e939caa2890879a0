// Tests of the decode form's reading: lines, their ends and their
// failures, read in pieces of every size.
#include "driver/decode_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "driver/quote.h"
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
  TReadOutcome outcome;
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

// The refusal of a line of L shown as `shown`, and "..." when `cut`.
std::string RefusalOfL(const std::string& shown, bool cut = false) {
  return "invalid ticket " + Quoted(shown) + (cut ? "..." : "") +
         " for L (a whole number from 1 to 13983816)";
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
        EXPECT_EQ(decoded.outcome.Kind, TReadOutcome::EKind::Done) << c.what;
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
      {"zero", "0", "0", false},
      {"one past the range", "13983817", "13983817", false},
      {"a sign", "+5", "+5", false},
      {"letters", "5a", "5a", false},
      {"thirty digits", std::string(30, '9'), std::string(30, '9'), false},
      {"a CR inside", "5\r5", "5\r5", false},
      {"a megabyte", megabyte, megabyte.substr(0, kShownBytes), true},
      // Exactly the bytes shown is not cut; one more is.
      {"64 bytes", std::string(64, '9'), std::string(64, '9'), false},
      {"65 bytes", std::string(65, '9'), std::string(64, '9'), true},
      {"a byte-order mark after the first line",
       "\xEF\xBB\xBF"
       "5",
       "\xEF\xBB\xBF"
       "5",
       false},
  };
  for (const Case& c : cases) {
    for (const std::size_t buffer : {std::size_t{3}, std::size_t{1} << 10}) {
      const TDecoded decoded = Decode("1\r\n2\r\n" + c.bad + "\r\n3\r\n", 1 << 20, buffer);
      EXPECT_EQ(decoded.outcome.Kind, TReadOutcome::EKind::BadLine) << c.what;
      EXPECT_EQ(decoded.outcome.Line, 3u) << c.what;
      EXPECT_EQ(decoded.outcome.Refusal, RefusalOfL(c.shown, c.cut)) << c.what;
      EXPECT_EQ(decoded.out, "1 2 3 4 5 6\n1 2 3 4 5 7\n") << c.what;
    }
  }
}

// Each line read whole by the fast path, or byte by byte by the streaming
// parser (a buffer of one byte never holds a line and its LF), gives the
// same outcome: the digits next to every byte that is not one, with and
// without a CR before the LF, and numbers of 8, 9, 10 and 20 digits, in
// range or wrapping round to it in 32 or 64 bits.
TEST(DecodeStream, FastPathAgreesWithTheStreamingParser) {
  std::vector<std::string> lines = {
      "13983816",
      "13983817",
      "00000005",
      "000000005",
      "0000000005",
      "4294967301",
      "4294967296",
      "9999999999",
      "99999999",
      "10000000",
      "00000000000000000005",
      "18446744073709551621",
      "",
      "0",
      "5:",
      "5/",
  };
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if ((c >= '0' && c <= '9') || c == '\n') continue;
    for (const std::string& line :
         {std::string{'5', c}, std::string{c, '5'}, std::string{'1', '2', c, '3'}}) {
      lines.push_back(line);
    }
  }
  for (const std::string& line : lines) {
    for (const char* line_end : {"\n", "\r\n"}) {
      const std::string input = "1\n" + line + line_end + "2\n";
      const TDecoded fast = Decode(input, 1 << 20, 1 << 10);
      const TDecoded streamed = Decode(input, 1 << 20, 1);
      const std::string what = "line '" + line + "'" + (line_end[0] == '\r' ? " CR LF" : " LF");
      EXPECT_EQ(fast.out, streamed.out) << what;
      EXPECT_EQ(fast.outcome.Kind, streamed.outcome.Kind) << what;
      EXPECT_EQ(fast.outcome.Refusal, streamed.outcome.Refusal) << what;
      // The ticket parser's own answer, on the line without its line end;
      // a blank line or a comment is skipped.
      std::string_view text = line;
      if (line_end[0] == '\n' && text.ends_with('\r')) text.remove_suffix(1);
      const auto first = text.find_first_not_of(" \t");
      const bool skipped = first == std::string_view::npos || text[first] == '#';
      EXPECT_EQ(streamed.outcome.Kind, skipped || ParseTicket(text, kLotteryL.Range) != 0
                                           ? TReadOutcome::EKind::Done
                                           : TReadOutcome::EKind::BadLine)
          << what;
    }
  }
  EXPECT_EQ(Decode("4294967301\n").outcome.Kind, TReadOutcome::EKind::BadLine);
  EXPECT_EQ(Decode("5:\n").outcome.Kind, TReadOutcome::EKind::BadLine);
  EXPECT_EQ(Decode("00000000000000000005\n").out, "1 2 3 4 5 10\n");
}

// A UTF-8 byte-order mark that starts the input is skipped, in whatever
// pieces it arrives; a line that only starts like one is shown whole. A CR
// that ends the input ends the last line, and a bad line shows it.
TEST(DecodeStream, ByteOrderMarkAndLastCr) {
  struct Case {
    const char* what;
    std::string input;
    std::string out;
    std::uint64_t bad_line;  // 0: none
    std::string shown;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"a byte-order mark, CR LF lines", bom + "5\r\n6\r\n", "1 2 3 4 5 10\n1 2 3 4 5 11\n", 0, ""},
      {"a byte-order mark and nothing else", bom, "", 0, ""},
      {"a byte-order mark, then an empty line", bom + "\n", "", 0, ""},
      {"two byte-order marks", bom + bom + "5\n", "", 1, bom + "5"},
      {"the start of one",
       "\xEF\xBB"
       "5\n",
       "", 1,
       "\xEF\xBB"
       "5"},
      {"the start of one, at the end", "\xEF\xBB", "", 1, "\xEF\xBB"},
      {"the start of one, then its start",
       "\xEF\xEF\xBB\xBF"
       "5\n",
       "", 1,
       "\xEF\xEF\xBB\xBF"
       "5"},
      {"a CR ending the input ends the line", "1\n5\r", "1 2 3 4 5 6\n1 2 3 4 5 10\n", 0, ""},
      {"a last line of a CR only, a blank one", "1\n\r", "1 2 3 4 5 6\n", 0, ""},
      {"a bad last line ending in a CR", "x5\r", "", 1, "x5\r"},
      {"a bad line ending in CR LF", "x5\r\n", "", 1, "x5"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
      for (const std::size_t buffer : {std::size_t{1}, std::size_t{1} << 10}) {
        const TDecoded decoded = Decode(c.input, piece, buffer);
        const std::string what = std::string(c.what) + ", reads of " + std::to_string(piece) +
                                 ", buffer " + std::to_string(buffer);
        EXPECT_EQ(decoded.out, c.out) << what;
        EXPECT_EQ(decoded.outcome.Kind,
                  c.bad_line == 0 ? TReadOutcome::EKind::Done : TReadOutcome::EKind::BadLine)
            << what;
        if (c.bad_line != 0) {
          EXPECT_EQ(decoded.outcome.Line, c.bad_line) << what;
          EXPECT_EQ(decoded.outcome.Refusal, RefusalOfL(c.shown)) << what;
        }
      }
    }
  }
}

TEST(DecodeStream, RangeIsTheLotterys) {
  EXPECT_EQ(Decode("850668\n", 1 << 20, 1 << 10, kGameM).out, "38 39 40 41 42\n");
  const TDecoded decoded = Decode("850669\n", 1 << 20, 1 << 10, kGameM);
  EXPECT_EQ(decoded.outcome.Kind, TReadOutcome::EKind::BadLine);
}

// A read that fails ends the run after the whole lines before it; a line
// it cut short (a connection reset after "1\n12") is not decoded.
TEST(DecodeStream, AFailedReadIsReportedAfterTheLinesBeforeIt) {
  struct Case {
    std::string input;  // what is read before the failure
    std::string out;
  };
  for (const Case& c :
       {Case{"1\n2\n", "1 2 3 4 5 6\n1 2 3 4 5 7\n"}, Case{"1\n12", "1 2 3 4 5 6\n"},
        Case{"1\n12\r", "1 2 3 4 5 6\n"}, Case{"1\nx", "1 2 3 4 5 6\n"}}) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 20}) {
      TScriptedInput in(c.input, piece, {5});
      TRecordingSink sink;
      TTextOutput out(sink, false);
      const TReadOutcome outcome = DecodeStream(kGameL, in, "\n", out);
      EXPECT_EQ(outcome.Kind, TReadOutcome::EKind::ReadFailed) << c.input;
      EXPECT_EQ(outcome.Status, TIoStatus{5}) << c.input;
      EXPECT_EQ(sink.All(), c.out) << c.input;
    }
  }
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
  const TReadOutcome outcome = DecodeStream(kGameL, in, "\n", out, 4096);
  EXPECT_EQ(outcome.Kind, TReadOutcome::EKind::WriteFailed);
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
    EXPECT_EQ(DecodeStream(kGameL, in, "\n", out).Kind, TReadOutcome::EKind::Done);
    EXPECT_EQ(sink.writes,
              (std::vector<std::string>{"1 2 3 4 5 6\n", "1 2 3 4 5 7\n", "1 2 3 4 5 8\n"}));
  }
  TScriptedInput in("1\n2\n3\n", 100);
  TRecordingSink sink;
  TTextOutput out(sink, true);
  EXPECT_EQ(DecodeStream(kGameL, in, "\n", out).Kind, TReadOutcome::EKind::Done);
  EXPECT_EQ(sink.writes.size(), 3u) << "a terminal gets each line in a write of its own";
}

// The longest line written at every fill level of the output buffer, from
// empty to full: each line whole, in order, and (under AddressSanitizer)
// never a byte past the buffer. One-digit and two-digit numbers, LF and
// CR LF, both lotteries.
TEST(DecodeTickets, LongestLinesAtEveryFillLevel) {
  struct Case {
    const TLottery* lottery;
    std::int32_t ticket;
    const char* line_end;
    std::string line;
  };
  const Case cases[] = {
      {&kLotteryL, 13983816, "\n", "44 45 46 47 48 49\n"},
      {&kLotteryL, 13983816, "\r\n", "44 45 46 47 48 49\r\n"},
      {&kLotteryL, 1, "\r\n", "1 2 3 4 5 6\r\n"},
      {&kLotteryM, 850668, "\r\n", "38 39 40 41 42\r\n"},
  };
  constexpr std::size_t kCapacity = 40;
  for (const Case& c : cases) {
    for (std::size_t fill = 0; fill <= kCapacity; ++fill) {
      TRecordingSink sink;
      TTextOutput out(sink, false, kCapacity);
      out.Write(std::string(fill, 'x'));
      const auto ticket = static_cast<std::uint64_t>(c.ticket);
      const std::uint64_t tickets[] = {ticket, ticket, ticket};
      EXPECT_EQ(DecodeTickets(GameOfLottery(*c.lottery), tickets, c.line_end, out).Kind,
                TReadOutcome::EKind::Done);
      EXPECT_EQ(sink.All(), std::string(fill, 'x') + c.line + c.line + c.line)
          << c.ticket << " after " << fill << " bytes";
      for (const std::string& write : sink.writes) EXPECT_LE(write.size(), kCapacity);
    }
  }
}

TEST(DecodeTickets, EachTicketALineThenAFlush) {
  TRecordingSink sink;
  TTextOutput out(sink, false);
  const std::uint64_t tickets[] = {38, 850668};
  EXPECT_EQ(DecodeTickets(kGameM, tickets, "\r\n", out).Kind, TReadOutcome::EKind::Done);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"1 2 3 4 42\r\n38 39 40 41 42\r\n"}));
}

}  // namespace
}  // namespace ticketgen
