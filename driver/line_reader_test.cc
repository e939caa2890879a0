// The one line reader of the forms that read lines, through a form that
// records what it is handed: the line ends, the byte-order mark, the lines
// skipped, the text a diagnostic shows and the last line without a line end,
// wherever the reads cut the input.
#include "driver/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/recording_sink.h"

namespace ticketgen {
namespace {

// Hands out the given pieces, one a read (cut again where a read asks for
// fewer bytes), then the end.
class TPieces final : public TByteSource {
 public:
  explicit TPieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  TRead Read(char* data, std::size_t size) override {
    while (at_ < pieces_.size() && pieces_[at_].empty()) ++at_;
    if (at_ == pieces_.size()) return {};
    std::string& piece = pieces_[at_];
    const std::size_t n = piece.copy(data, size);
    piece.erase(0, n);
    return {n, {}};
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t at_ = 0;
};

// Takes every line whose text does not begin "bad", never by the fast path, and
// records each line's number and text as "3:text".
class TRecordingForm {
 public:
  const char* Fast(const char* /*at*/, const char* /*end*/, std::uint64_t /*line*/) {
    return nullptr;
  }
  void Begin() { text_.clear(); }
  void Add(std::string_view bytes) { text_ += bytes; }
  [[nodiscard]] bool Hopeless() const { return false; }
  bool End(std::uint64_t line, bool /*whole*/) {
    if (text_.starts_with("bad")) return false;
    lines.push_back(std::to_string(line) + ":" + text_);
    return true;
  }
  [[nodiscard]] std::string Refusal(std::string_view quoted) const {
    return "refused " + std::string(quoted);
  }
  std::vector<std::string> lines;

 private:
  std::string text_;
};

struct TRead {
  TReadOutcome outcome;
  std::vector<std::string> lines;
};

TRead ReadAll(std::vector<std::string> pieces, std::size_t buffer = 1 << 10) {
  TPieces in(std::move(pieces));
  testing::TRecordingSink sink;
  TTextOutput out(sink, false);
  TLineReader reader(in, out, buffer);
  TRecordingForm form;
  TRead read;
  read.outcome = reader.Read(form);
  read.lines = form.lines;
  return read;
}

// Each input, cut into three reads at every pair of places and read through
// buffers of one byte and of many, gives the same lines: a CR is part of
// the line end only as its last byte or the input's; a byte-order mark is
// skipped at the start of the input only; blank lines and comments are
// skipped but numbered; leading blanks are not handed on.
TEST(TLineReader, SameLinesWhereverTheInputIsCut) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    std::uint64_t unended;  // the number of a last line without a line end
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"12345\r\n", {"1:12345"}, 0},
      {" 12 45 \r\n", {"1:12 45 "}, 0},
      {"12345", {"1:12345"}, 1},
      {"12345\r", {"1:12345"}, 1},
      {"123\r45\n", {"1:123\r45"}, 0},
      {"12345\r\r\n", {"1:12345\r"}, 0},
      {"\r\n\n \t\n#x\n  # y\r\n7\n", {"6:7"}, 0},
      {"a\n\r", {"1:a"}, 2},
      {bom + "1\n" + bom + "2\n", {"1:1", "2:" + bom + "2"}, 0},
      {bom, {}, 0},
      {bom + "#\n", {}, 0},
      {"\xEF\xBB"
       "1\n",
       {"1:\xEF\xBB"
        "1"},
       0},
      {"\xEF\xEF\xBB\xBF\n", {"1:\xEF\xEF\xBB\xBF"}, 0},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
      for (std::size_t second = cut; second <= c.input.size(); ++second) {
        for (const std::size_t buffer : {std::size_t{1}, std::size_t{1} << 10}) {
          const TRead read = ReadAll(
              {c.input.substr(0, cut), c.input.substr(cut, second - cut), c.input.substr(second)},
              buffer);
          const std::string what = "'" + c.input + "' cut at " + std::to_string(cut) + ", " +
                                   std::to_string(second) + ", buffer " + std::to_string(buffer);
          EXPECT_EQ(read.outcome.Kind, TReadOutcome::EKind::Done) << what;
          EXPECT_EQ(read.outcome.Line, c.unended) << what;
          EXPECT_EQ(read.lines, c.lines) << what;
        }
      }
    }
  }
}

// A refused line is shown by its first bytes, with "..." after them when
// more followed, whatever its length, and a CR that ends the input with
// it; the lines before it were taken.
TEST(TLineReader, ARefusedLineShowsItsFirstBytes) {
  struct Case {
    std::string input;  // after the first line
    std::string refusal;
  };
  const std::string start = "bad" + std::string(kShownBytes - 4, 'a');
  const Case cases[] = {
      {"bad\n2\n", "refused 'bad'"},
      {start + "b\n2\n", "refused '" + start + "b'"},
      {start + "bc\n2\n", "refused '" + start + "b'..."},
      {start + "b" + std::string(4096, 'z'), "refused '" + start + "b'..."},
      {"bad\r", "refused 'bad\\r'"},
      {"bad\r\n", "refused 'bad'"},
  };
  for (const Case& c : cases) {
    for (const std::size_t buffer : {std::size_t{1}, std::size_t{100}}) {
      const TRead read = ReadAll({"1\n", c.input}, buffer);
      EXPECT_EQ(read.outcome.Kind, TReadOutcome::EKind::BadLine) << c.refusal;
      EXPECT_EQ(read.outcome.Line, 2u);
      EXPECT_EQ(read.outcome.Refusal, c.refusal);
      EXPECT_EQ(read.lines, std::vector<std::string>{"1:1"});
    }
  }
}

}  // namespace
}  // namespace ticketgen
