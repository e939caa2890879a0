// The one reader of the forms that read lines (--decode, --encode and
// --check): where their bytes come from, how the bytes become lines, which
// lines are skipped, and how a run of reading ended. A form says what a
// line is; the reader does the rest, in constant memory whatever the length
// of a line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/io_error.h"
#include "driver/quote.h"
#include "driver/text_output.h"

namespace ticketgen {

// Where the input of a form that reads lines comes from.
class TByteSource {
 public:
  struct TRead {
    std::size_t Size = 0;  // bytes read; 0 at the end of the input
    TIoStatus Status;      // why nothing could be read
  };
  virtual ~TByteSource() = default;
  // Reads at most `size` bytes (size > 0) into `data`.
  virtual TRead Read(char* data, std::size_t size) = 0;
};

// The input buffer: bytes [Next, End) are still to be read, and a LF is
// kept just past them, so a scan for the end of a line always stops.
class TInputBuffer {
 public:
  TInputBuffer(TByteSource& in, std::size_t size) : in_(in), bytes_(size + 1, '\n') {
    Next = End = bytes_.data();
  }

  // Replaces the buffer's bytes by the next ones read: false at the end of
  // the input or when the read failed (see Status). Once the input has
  // ended it is not read again, since a terminal would wait for more.
  bool Refill() {
    Next = End = bytes_.data();
    if (!ended_) {
      const TByteSource::TRead read = in_.Read(bytes_.data(), bytes_.size() - 1);
      status_ = read.Status;
      if (!status_.Failed()) End += read.Size;
      ended_ = End == Next;
    }
    *End = '\n';
    return Next != End;
  }

  [[nodiscard]] TIoStatus Status() const { return status_; }

  char* Next = nullptr;
  char* End = nullptr;

 private:
  TByteSource& in_;
  std::vector<char> bytes_;
  TIoStatus status_;
  bool ended_ = false;
};

// How a run of a form that reads lines, or the reading of one of its
// inputs, ended.
struct TReadOutcome {
  enum class EKind { Done, BadLine, ReadFailed, WriteFailed };
  EKind Kind = EKind::Done;
  // BadLine: its number, from 1. Done: the number of the last line when
  // the input ended without a line end after it (a cut file?), else 0.
  std::uint64_t Line = 0;
  std::string Refusal;  // BadLine: "invalid ticket '...' for L (...)"
  TIoStatus Status;     // ReadFailed, WriteFailed: the failure
};

// The UTF-8 byte-order mark, which some editors write at the start of a
// file; the reader skips it there.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads an input to its end, a line at a time, and hands each line to a
// form. Lines end in LF or CR LF; a last line without a line end counts
// (the outcome says so), and a CR that ends the input ends its last line
// too, the CR kept only in the text a diagnostic shows; an input that ends
// with a line end has no empty line after it; a UTF-8 byte-order mark that
// starts the input is skipped. Blank lines (spaces and tabs at most) and
// lines whose first character other than a blank is '#' are skipped and
// counted in nothing but the line numbers. Whatever the form has written is
// passed on before each read, so a reader sees each line's answer before
// the tool waits for the next line.
//
// A form is a class with:
//   const char* Fast(const char* at, const char* end, std::uint64_t line)
//       The common line at `at`, whose bytes the buffer holds up to `end`,
//       where a LF stands past them: when the form takes the line whole and
//       it ends in a LF before `end`, where the next line starts; else
//       null, having done nothing, and the line is read as below. Not
//       called for the input's first line when it begins with the first
//       byte of a byte-order mark.
//   void Begin()                      a line starts
//   void Add(std::string_view bytes)  its next bytes, from its first that is
//                                     not a blank, without its line end
//   bool Hopeless() const             no bytes added can make it valid
//   bool End(std::uint64_t line, bool whole)
//       it has ended, or, when not `whole`, it was hopeless and the rest
//       of it is not read: false to refuse it
//   std::string Refusal(std::string_view quoted) const
//       why, the line shown as `quoted`
// A form writes its lines through the TTextOutput the reader was given; a
// failed write is seen when the reader next reads or ends.
class TLineReader {
 public:
  TLineReader(TByteSource& in, TTextOutput& out, std::size_t buffer_size)
      : input_(in, buffer_size), out_(out) {}

  // Reads the input to its end, or to the first line `form` refuses.
  template <typename Form>
  TReadOutcome Read(Form& form);

 private:
  // One line that is read in pieces.
  class TLine;

  // Writes out what the form wrote, then reads on: false at the end of the
  // input or on a failure, which `failure_` then holds.
  bool ReadMore();
  TReadOutcome Ended();

  TInputBuffer input_;
  TTextOutput& out_;
  TReadOutcome failure_;
};

// The state of one line read in pieces: the byte-order mark, a CR held
// back until it is known whether the line ends after it, the first bytes
// kept for a diagnostic, and whether it is blank or a comment so far.
class TLineReader::TLine {
 public:
  explicit TLine(bool first) : bom_open_(first) {}

  // Adds the next bytes of the line, without its LF, to `form`.
  template <typename Form>
  void Add(std::string_view bytes, Form& form) {
    if (bom_open_) {
      while (!bytes.empty() && bom_matched_ < kByteOrderMark.size() &&
             bytes.front() == kByteOrderMark[bom_matched_]) {
        ++bom_matched_;
        bytes.remove_prefix(1);
      }
      if (bom_matched_ == kByteOrderMark.size()) {
        bom_open_ = false;
      } else if (!bytes.empty()) {
        // No byte-order mark: the bytes that looked like its start are text.
        bom_open_ = false;
        Text(kByteOrderMark.substr(0, bom_matched_), form);
      }
    }
    if (bytes.empty()) return;
    if (held_cr_) Text("\r", form);
    held_cr_ = bytes.back() == '\r';
    if (held_cr_) bytes.remove_suffix(1);
    Text(bytes, form);
  }

  // The line has ended, at a LF or, when `input_ended`, at the end of the
  // input.
  template <typename Form>
  void End(bool input_ended, Form& form) {
    if (bom_open_) Text(kByteOrderMark.substr(0, bom_matched_), form);
    bom_open_ = false;
    // A CR that ends the input ends the line, but was read: it is shown.
    if (held_cr_ && input_ended) Show("\r");
    held_cr_ = false;
  }

  // Whether the line held anything but a byte-order mark.
  [[nodiscard]] bool Any() const { return any_; }
  // Blank or a comment: skipped.
  [[nodiscard]] bool Skipped() const { return state_ != EState::Body; }
  // The line as a diagnostic shows it: its first kShownBytes, quoted, and
  // "..." when more followed.
  [[nodiscard]] std::string Quoted() const {
    return ticketgen::Quoted(std::string_view(shown_.data(), shown_size_)) + (cut_ ? "..." : "");
  }
  [[nodiscard]] bool Cut() const { return cut_; }

 private:
  enum class EState { Lead, Comment, Body };

  void Show(std::string_view bytes) {
    any_ = true;
    const std::size_t room = kShownBytes - shown_size_;
    if (bytes.size() > room) cut_ = true;
    shown_size_ += bytes.copy(shown_.data() + shown_size_, room);
  }

  template <typename Form>
  void Text(std::string_view bytes, Form& form) {
    Show(bytes);
    if (state_ == EState::Lead) {
      const std::size_t first = bytes.find_first_not_of(" \t");
      if (first == std::string_view::npos) return;
      state_ = bytes[first] == '#' ? EState::Comment : EState::Body;
      bytes.remove_prefix(first);
    }
    if (state_ == EState::Body) form.Add(bytes);
  }

  bool bom_open_;
  std::size_t bom_matched_ = 0;
  bool held_cr_ = false;
  EState state_ = EState::Lead;
  bool any_ = false;
  std::array<char, kShownBytes> shown_{};
  std::size_t shown_size_ = 0;
  bool cut_ = false;
};

template <typename Form>
TReadOutcome TLineReader::Read(Form& form) {
  for (std::uint64_t line = 1;; ++line) {
    if (input_.Next == input_.End && !ReadMore()) break;
    if (line > 1 || *input_.Next != kByteOrderMark.front()) {
      if (const char* const next = form.Fast(input_.Next, input_.End, line)) {
        input_.Next = const_cast<char*>(next);
        continue;
      }
    }
    // Any other line, which may run on past the bytes in the buffer.
    TLine text(line == 1);
    form.Begin();
    bool input_ended = false;
    bool whole = true;
    for (;;) {
      const auto available = static_cast<std::size_t>(input_.End - input_.Next);
      auto* const found = static_cast<char*>(std::memchr(input_.Next, '\n', available));
      if (found != nullptr) {
        text.Add({input_.Next, static_cast<std::size_t>(found - input_.Next)}, form);
        input_.Next = found + 1;
        break;
      }
      text.Add({input_.Next, available}, form);
      input_.Next = input_.End;
      // A line that cannot be valid any more is refused once it is shown.
      if (text.Cut() && !text.Skipped() && form.Hopeless()) {
        whole = false;
        break;
      }
      if (!ReadMore()) {
        input_ended = true;
        break;
      }
    }
    // A line cut short by a failed read is not taken.
    if (failure_.Kind != TReadOutcome::EKind::Done) return failure_;
    text.End(input_ended, form);
    if (!text.Skipped() && !form.End(line, whole)) {
      out_.Flush();
      if (out_.Status().Failed()) return {TReadOutcome::EKind::WriteFailed, 0, {}, out_.Status()};
      return {TReadOutcome::EKind::BadLine, line, form.Refusal(text.Quoted()), {}};
    }
    if (input_ended) {
      TReadOutcome outcome = Ended();
      if (outcome.Kind == TReadOutcome::EKind::Done && text.Any()) outcome.Line = line;
      return outcome;
    }
  }
  return Ended();
}

}  // namespace ticketgen
