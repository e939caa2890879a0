#include "driver/ticketgen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CryptAPI2/crypt_api2.h"
#include "driver/arguments.h"
#include "driver/check_stream.h"
#include "driver/command_line.h"
#include "driver/decode_stream.h"
#include "driver/draw.h"
#include "driver/game.h"
#include "driver/quote.h"
#include "driver/text_output.h"
#include "driver/version.h"
#include "platform/platform.h"

namespace ticketgen {
namespace {

constexpr std::string_view kUsage =
    "usage: ticketgen [OPTION...] L|M|-g GAME COUNT FILE\n"
    "       ticketgen --decode L|M|-g GAME [TICKET...]\n"
    "       ticketgen --encode L|M|-g GAME [DRAW...]\n"
    "       ticketgen --check DRAW L|M|-g GAME [FILE...]\n"
    "       ticketgen --help | --version\n";

constexpr std::string_view kHelp =
    "Writes COUNT random ticket numbers of a lottery to FILE, one per line, and\n"
    "counts them on standard output. A ticket number stands for one draw of the\n"
    "lottery; --decode prints the numbers it stands for.\n"
    "\n"
    "Lotteries (only the first character counts, in either case):\n"
    "  L   6 of 49, ticket numbers 1 to 13983816\n"
    "  M   5 of 42, ticket numbers 1 to 850668\n"
    "Any other game, in place of the lottery:\n"
    "  -g, --game GAME  pools K/N joined by +, each K numbers out of 1..N\n"
    "                   (1 <= K <= N <= 999), such as 6/59, 20/80, 5/50+2/12;\n"
    "                   tickets 1 to the product of C(N, K) over the pools\n"
    "\n"
    "COUNT is 1 to 2147483647, decimal or hexadecimal after $, x or 0x (quote\n"
    "'$3E8' in a shell). FILE - is standard output: the tickets without the\n"
    "counter, for a pipe.\n"
    "\n"
    "Options:\n"
    "  -u, --distinct  write no ticket number twice (COUNT at most the range)\n"
    "      --draws     write each ticket's draw, the numbers to mark, in\n"
    "                  place of its number (\"5 12 20 33 41 + 3 9\")\n"
    "  -q, --quiet     no counter; it is also left out when standard output is\n"
#ifdef _WIN32
    "                  NUL\n"
#else
    "                  /dev/null\n"
#endif
    "      --lf        end each line in LF alone instead of CR LF\n"
    "      --random-source=FILE\n"
    "                  take the seed from FILE instead of the system's source,\n"
    "                  to repeat a run exactly: for tests, and to audit a run\n"
    "                  from the seed it saved; never to draw tickets for play\n"
    "      --save-seed=FILE\n"
    "                  write the seed drawn from the system's source to the new\n"
    "                  FILE (readable by its owner alone) before the tickets,\n"
    "                  so that --random-source=FILE repeats the run\n"
    "  -d, --decode    print the numbers of each TICKET, or of each line of\n"
    "                  standard input, ascending, one draw per line\n"
    "      --encode    print the ticket number of each DRAW, or of each line of\n"
    "                  standard input: each pool's numbers in any order,\n"
    "                  separated by blanks or commas, pools by + (\"1,2,3,4,5+6,7\")\n"
    "      --check DRAW\n"
    "                  print how many numbers of each ticket in each FILE (or\n"
    "                  standard input; ticket numbers or draws) match DRAW,\n"
    "                  then the count of tickets of each tier and the count\n"
    "                  expected of as many random tickets\n"
#ifdef _WIN32
    "  -h, --help, /?  print this help\n"
#else
    "  -h, --help      print this help\n"
#endif
    "      --version   print the version\n"
    "  --              end the options\n"
    "\n"
    "Exit status: 0 success; 1 the random source, memory, the file, a write, a\n"
    "read or an input line failed; 2 the command line was refused.\n"
    "\n"
#ifdef _WIN32
    "The manual: ticketgen.html, beside ticketgen.exe.\n";
#else
    "The manual: man ticketgen\n";
#endif

constexpr std::string_view kVersion =
    "ticketgen " TICKETGEN_VERSION "\n" TICKETGEN_COPYRIGHT ", under the MIT License.\n";

// Writes to a handle: the output file, which its channel closes at the
// end, or standard output, which is flushed and left open, and every write
// to which fails when it was closed at start-up. One class for both, the
// tool's only sink, so that the compiler inlines its write function into
// the run loops behind a check of the table of virtual functions, where a
// call through the table went to a function on a page of its own: on a
// machine whose write calls empty the processor's address cache, that page
// cost a page walk after every write.
class THandleSink final : public TWriteSink {
 public:
  // The output file.
  explicit THandleSink(platform::TFileHandle handle) : handle_(handle), open_(true), owned_(true) {}
  // Standard output.
  explicit THandleSink(platform::EStandardOutput state)
      : handle_(platform::StandardOutput()),
        open_(state == platform::EStandardOutput::Open),
        owned_(false) {}
  TIoStatus Write(const char* data, std::size_t size) override {
    return open_ ? TIoStatus{platform::WriteAll(handle_, data, size)} : kStdoutNotOpen;
  }
  TIoStatus Close() override {
    return owned_ ? TIoStatus{platform::CloseFile(handle_)} : TIoStatus{};
  }

 private:
  platform::TFileHandle handle_;
  bool open_;
  bool owned_;
};

// Standard input for the decode form: when it was closed at start-up,
// reading it fails.
class TStandardInput final : public TByteSource {
 public:
  explicit TStandardInput(bool closed) : closed_(closed) {}
  TRead Read(char* data, std::size_t size) override {
    TRead read;
    if (closed_) {
      read.Status = kStdinNotOpen;
      return read;
    }
    read.Status = {platform::ReadSome(platform::StandardInput(), data, size, &read.Size)};
    return read;
  }

 private:
  bool closed_;
};

void WriteStandardError(std::string_view text) { platform::WriteStandardErrorText(text); }

}  // namespace

void EndForLackOfMemory() {
  WriteStandardError("ticketgen: not enough memory\n");
  std::_Exit(1);
}

namespace {

// "ticketgen: <what>", a line of its own.
std::string Diagnostic(std::string_view what) { return "ticketgen: " + std::string(what) + "\n"; }

// The exit status after standard output failed: quiet when its reader has
// gone, a diagnostic otherwise.
int StandardOutputFailed(TIoStatus status) {
  if (status == kStdoutNotOpen) {
    WriteStandardError(Diagnostic("write error: standard output is closed"));
  } else if (platform::IsBrokenPipe(status.Code)) {
    return platform::EndAfterBrokenPipe();
  } else {
    WriteStandardError(Diagnostic("write error: " + platform::ErrorText(status.Code)));
  }
  return 1;
}

// `text` with each of its lines ended as the system ends text lines.
std::string WithLineEnds(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') {
      converted.append(platform::kTextLineEnd);
    } else {
      converted += c;
    }
  }
  return converted;
}

int PrintText(std::string_view text, platform::EStandardOutput standard_output) {
  THandleSink sink(standard_output);
  TTextOutput out(sink, false);
  out.Write(WithLineEnds(text));
  out.Flush();
  return out.Status().Failed() ? StandardOutputFailed(out.Status()) : 0;
}

int RunDecode(const TCommand& command, platform::EStandardOutput standard_output,
              bool input_closed) {
  const TGame& game = *command.Game;
  THandleSink sink(standard_output);
  TTextOutput out(sink, platform::IsTerminal(platform::StandardOutput()),
                  std::max(TTextOutput::kDefaultCapacity, game.MaxLine()));
  TStandardInput in(input_closed);
  const TDecodeOutcome outcome =
      command.Tickets.empty() ? DecodeStream(game, in, platform::kTextLineEnd, out)
                              : DecodeTickets(game, command.Tickets, platform::kTextLineEnd, out);
  switch (outcome.Kind) {
    case TDecodeOutcome::EKind::Done:
      return 0;
    case TDecodeOutcome::EKind::BadLine:
      WriteStandardError(Diagnostic("standard input, line " + std::to_string(outcome.Line) +
                                    ": invalid ticket " + Quoted(outcome.Shown) +
                                    (outcome.Cut ? "..." : "") + " " + TicketRule(game)));
      return 1;
    case TDecodeOutcome::EKind::ReadFailed:
      WriteStandardError(
          Diagnostic(outcome.Status == kStdinNotOpen
                         ? "read error: standard input is closed"
                         : "read error: " + platform::ErrorText(outcome.Status.Code)));
      return 1;
    case TDecodeOutcome::EKind::WriteFailed:
      break;
  }
  return StandardOutputFailed(outcome.Status);
}

// The exit status after a run of --encode or --check ended, reading `input`
// ("standard input" or a file's name, quoted).
int LinesEnded(const TLinesOutcome& outcome, std::string_view input) {
  switch (outcome.Kind) {
    case TLinesOutcome::EKind::Done:
      return 0;
    case TLinesOutcome::EKind::BadLine:
      WriteStandardError(Diagnostic(std::string(input) + ", line " + std::to_string(outcome.Line) +
                                    ": " + outcome.Refusal));
      return 1;
    case TLinesOutcome::EKind::ReadFailed:
      WriteStandardError(Diagnostic(outcome.Status == kStdinNotOpen
                                        ? "read error: standard input is closed"
                                        : "read error: " + std::string(input) + ": " +
                                              platform::ErrorText(outcome.Status.Code)));
      return 1;
    case TLinesOutcome::EKind::WriteFailed:
      break;
  }
  return StandardOutputFailed(outcome.Status);
}

int RunEncode(const TCommand& command, platform::EStandardOutput standard_output,
              bool input_closed) {
  THandleSink sink(standard_output);
  TTextOutput out(sink, platform::IsTerminal(platform::StandardOutput()));
  TStandardInput in(input_closed);
  return LinesEnded(command.Tickets.empty()
                        ? EncodeStream(*command.Game, in, platform::kTextLineEnd, out)
                        : WriteTicketNumbers(command.Tickets, platform::kTextLineEnd, out),
                    "standard input");
}

// An input file of --check.
class TFileInput final : public TByteSource {
 public:
  explicit TFileInput(platform::TFileHandle handle) : handle_(handle) {}
  TFileInput(const TFileInput&) = delete;
  TFileInput& operator=(const TFileInput&) = delete;
  ~TFileInput() override { (void)platform::CloseFile(handle_); }
  TRead Read(char* data, std::size_t size) override {
    TRead read;
    read.Status = {platform::ReadSome(handle_, data, size, &read.Size)};
    return read;
  }

 private:
  platform::TFileHandle handle_;
};

int RunCheck(const TCommand& command, platform::EStandardOutput standard_output,
             bool input_closed) {
  THandleSink sink(standard_output);
  TTextOutput out(sink, platform::IsTerminal(platform::StandardOutput()));
  TChecker checker(*command.Game, command.Winning, platform::kTextLineEnd, out);
  TStandardInput standard_input(input_closed);
  if (command.Files.empty()) {
    if (const int status = LinesEnded(checker.Read(standard_input), "standard input")) {
      return status;
    }
  }
  for (const std::string& name : command.Files) {
    if (name == "-") {
      if (const int status = LinesEnded(checker.Read(standard_input), "standard input")) {
        return status;
      }
      continue;
    }
    platform::TFileHandle handle{};
    if (const int error = platform::OpenInputFile(name, &handle)) {
      out.Flush();
      WriteStandardError(
          Diagnostic("cannot open " + Quoted(name) + ": " + platform::ErrorText(error)));
      return out.Status().Failed() ? StandardOutputFailed(out.Status()) : 1;
    }
    TFileInput file(handle);
    if (const int status = LinesEnded(checker.Read(file), Quoted(name))) return status;
  }
  return LinesEnded(checker.Finish(), "standard input");
}

// The run's outputs, open: the file and how it is written, and how standard
// output is written, if at all. A "device" here is one written at once: a
// character device other than the null device.
struct TOutputs {
  platform::TFileHandle File{};
  // FILE is standard output itself ("-", /dev/stdout or another name of
  // the same open file): written through it, never opened again, so that
  // nothing it already holds is truncated and its offset and append mode
  // stay the shell's.
  bool FileIsStdout = false;
  bool FileIsDevice = false;
  TIoStatus FileStatus;  // kStdoutNotOpen for standard output that was closed
  bool CounterShown = true;
  bool StdoutIsDevice = false;
  TIoStatus StdoutStatus;  // kStdoutNotOpen when standard output was closed
};

// Opens the outputs, or says why the file cannot be used.
std::optional<std::string> OpenOutputs(const TCommand& command,
                                       platform::EStandardOutput standard_output,
                                       TOutputs& outputs) {
  const std::string& name = command.Run.FileName;
  const bool stdout_open = standard_output == platform::EStandardOutput::Open;
  // Decided before the file is created, which would truncate it. A closed
  // standard output keeps its names, so that a write to it by any of them
  // is reported, not lost in whatever holds its descriptor.
  outputs.FileIsStdout = name == "-" || platform::IsStandardOutput(name);
  if (outputs.FileIsStdout) {
    outputs.File = platform::StandardOutput();
    if (!stdout_open) outputs.FileStatus = kStdoutNotOpen;
  } else if (const int error = platform::CreateOutputFile(name, &outputs.File)) {
    return "cannot create " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  if (const int error = platform::IsImmediateDevice(outputs.File, &outputs.FileIsDevice)) {
    if (!outputs.FileIsStdout) (void)platform::CloseFile(outputs.File);
    return "cannot tell the file type of " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  if (!stdout_open) {
    outputs.StdoutStatus = kStdoutNotOpen;
  } else {
    // A descriptor whose type cannot be told is written like a file.
    (void)platform::IsImmediateDevice(platform::StandardOutput(), &outputs.StdoutIsDevice);
  }
  // The counter is left out when it is not wanted, when it would land among
  // the tickets (FILE is standard output, or the terminal standard output
  // shows, whose lines it would overwrite), and on the null device, where
  // nothing can see it. A closed standard output keeps it, to be reported.
  outputs.CounterShown =
      !command.Quiet && !outputs.FileIsStdout &&
      !(stdout_open && (platform::IsNullDevice(platform::StandardOutput()) ||
                        platform::IsSameTerminal(outputs.File, platform::StandardOutput())));
  return std::nullopt;
}

// Reads a seed's bytes from the file `name`, or says why it cannot.
std::optional<std::string> ReadSeed(const std::string& name,
                                    std::array<std::uint8_t, kIsaacSeedBytes>& seed) {
  platform::TFileHandle handle{};
  if (const int error = platform::OpenInputFile(name, &handle)) {
    return "cannot open the random source " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  std::size_t filled = 0;
  int error = 0;
  while (filled < seed.size()) {
    std::size_t got = 0;
    error = platform::ReadSome(handle, reinterpret_cast<char*>(seed.data()) + filled,
                               seed.size() - filled, &got);
    if (error != 0 || got == 0) break;
    filled += got;
  }
  (void)platform::CloseFile(handle);
  if (error != 0) {
    return "cannot read the random source " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  if (filled < seed.size()) {
    return "the random source " + Quoted(name) + " holds " + std::to_string(filled) +
           " bytes, fewer than the " + std::to_string(seed.size()) + " a seed takes";
  }
  return std::nullopt;
}

// The text that ends a ticket line, of a number or of a draw.
constexpr std::string_view LineEndText(ELineEnd end) {
  return end == ELineEnd::CrLf ? "\r\n" : "\n";
}

// The line of a ticket of L or M: its number.
template <ELineEnd kEnd>
struct TNumberLine {
  template <typename Ticket>
  void operator()(TOutputChannel& file, Ticket ticket) const {
    file.template WriteLine<kEnd>(static_cast<std::uint32_t>(ticket));
  }
};

// The line of a game's ticket number, for games of fewer than 10^14
// tickets: the text, built in registers, fits one TShortText. A one-word
// game's run loop hands its tickets over as 32-bit numbers, whose text
// takes fewer steps.
template <ELineEnd kEnd>
struct TShortNumberLine {
  void operator()(TOutputChannel& file, std::uint32_t ticket) const {
    file.WriteShort(DecimalLine10<kEnd>(ticket));
  }
  void operator()(TOutputChannel& file, std::uint64_t ticket) const {
    file.WriteShort(DecimalLine14<kEnd>(ticket));
  }
};

// The line of a game's ticket number, of up to 20 digits.
template <ELineEnd kEnd>
struct TLongNumberLine {
  void operator()(TOutputChannel& file, std::uint64_t ticket) const {
    file.WriteMedium(DecimalLine20<kEnd>(ticket));
  }
};

// The line of a ticket's draw (--draws), from a game's draw lines. A line
// of at most 32 bytes, as every line of L and M is, is made in the
// channel's buffer, or ahead (MakeAhead). The line end is kept here, beside
// the run's other working data, rather than read from the program's
// constants: on a machine whose write calls empty the processor's address
// cache, a page read on every ticket costs a page walk after each write
// call.
template <typename Lines>
class TDrawLine {
 public:
  // `room` holds a line that is not made in place.
  TDrawLine(Lines lines, std::string_view line_end, std::span<char> room)
      : lines_(lines),
        line_end_size_(line_end.size()),
        in_place_(lines.MaxLine() <= TOutputChannel::kMaxPiece),
        text_(room) {
    std::copy(line_end.begin(), line_end.end(), line_end_.begin());
  }

  // Makes the lines of a batch of at most a block's tickets in one pass,
  // each in a slot of its own; the calls that follow write them, one a
  // call, in the batch's order, whatever ticket they are given. Decoding a
  // ticket is a chain of table reads, each waiting on the one before. Made
  // one at a time between write calls, whose kernel work pushes the tables
  // out of the processor's caches, each read of the chain waited for the
  // memory behind the cache: a run of --draws L spent several times as
  // long decoding as the same decoding takes in memory. In one pass the
  // tables stay in the cache, and the chains of neighbouring tickets
  // overlap. Lines longer than a slot are made as they are written.
  template <typename Ticket>
  void MakeAhead(std::span<const Ticket> tickets) {
    if (!in_place_) return;
    const std::string_view line_end(line_end_.data(), line_end_size_);
    for (std::size_t i = 0; i < tickets.size(); ++i) {
      const char* const end = lines_.Write(tickets[i], line_end, ahead_[i].data());
      ahead_size_[i] = static_cast<std::uint8_t>(end - ahead_[i].data());
    }
    next_ = 0;
    made_ = tickets.size();
  }

  template <typename Ticket>
  void operator()(TOutputChannel& file, Ticket ticket) {
    if (next_ < made_) {
      const std::size_t at = next_++;
      file.WriteInPlace([&](char* out) {
        std::memcpy(out, ahead_[at].data(), TOutputChannel::kMaxPiece);
        return out + ahead_size_[at];
      });
      return;
    }
    const std::string_view line_end(line_end_.data(), line_end_size_);
    if (in_place_) {
      file.WriteInPlace(
          [&](char* at) { return lines_.Write(static_cast<std::uint64_t>(ticket), line_end, at); });
      return;
    }
    const char* const end =
        lines_.Write(static_cast<std::uint64_t>(ticket), line_end, text_.data());
    file.Write({text_.data(), static_cast<std::size_t>(end - text_.data())});
  }

 private:
  Lines lines_;
  std::array<char, 2> line_end_{};  // one or two bytes
  std::size_t line_end_size_;
  bool in_place_;
  std::span<char> text_;
  // The lines made ahead, made_ of them, and the next one to write. Slots
  // of 32 bytes and sizes apart, not TMediumText and WriteMedium: slots of
  // 40 bytes spread the batch over more cache lines and pages, and took
  // more user time in whole runs of --draws L, though less in memory.
  std::array<std::array<char, TOutputChannel::kMaxPiece>, kIsaacBlockWords> ahead_{};
  std::array<std::uint8_t, kIsaacBlockWords> ahead_size_{};
  std::size_t next_ = 0;
  std::size_t made_ = 0;
};

// Writes ticket lines to the file, each made by `Line`, and, unless it is
// null, the count so far to `counter`, each write followed by a check of
// its channel. After the first failure, or once a request to stop has
// come, it writes nothing more.
template <typename Line>
class TTicketWriter {
 public:
  TTicketWriter(TOutputChannel& file, TOutputChannel* counter, TCounterText& counted, Line line)
      : file_(file), counter_(counter), counted_(counted), line_(std::move(line)) {}

  // Writes `ticket`'s line and count; false once a write has failed or the
  // run is to stop.
  template <typename Ticket>
  bool Write(Ticket ticket) {
    // One load and one branch a ticket, so that an interrupted run ends
    // after a whole line.
    if (platform::StopRequest() != 0) return ok_ = false;
    // The statuses are tested in place, and the failure built only at the
    // end: building an empty optional on every ticket costs about 18
    // instructions.
    line_(file_, ticket);
    if (file_.Status().Failed()) return ok_ = false;
    if (counter_ == nullptr) return true;
    counted_.Increment();
    counter_->WriteShort(counted_.Text());
    if (counter_->Status().Failed()) return ok_ = false;
    return true;
  }

  [[nodiscard]] bool Ok() const { return ok_; }

  // Has the lines of `tickets`, the next ones to be written, made ahead
  // where the line maker can (TDrawLine::MakeAhead).
  template <typename Ticket>
  void MakeAhead(std::span<const Ticket> tickets) {
    if constexpr (requires { line_.MakeAhead(tickets); }) line_.MakeAhead(tickets);
  }

  // The failure that stopped the writing, if any; none after a request to
  // stop.
  [[nodiscard]] std::optional<EInOutError> Failure() const {
    if (ok_) return std::nullopt;
    if (file_.Status().Failed()) return EInOutError(file_.Status(), ECheckSite::FileWrite);
    return Check(counter_ != nullptr ? counter_->Status() : TIoStatus{}, ECheckSite::StdoutWrite);
  }

 private:
  TOutputChannel& file_;
  TOutputChannel* counter_;
  TCounterText& counted_;
  Line line_;
  bool ok_ = true;
};

// The run loop of L, M and the games, without --distinct: tickets are
// drawn a batch at a time, by `draw_batch(out, most, beside)`, which draws
// at most `most` tickets (at least 1, at most kMost) into `out`, from one
// block or the end of one and the next, returns how many, and calls
// `beside()` as it goes during each refill it makes (DrawRecordedTickets,
// or TGameDraw::DrawTwoWordTickets).
//
// Each batch is written during the refill that starts the next block, one
// ticket at each call of its `beside`: the refill waits on its own
// dependency chain most of the time, and the writing, which needs nothing
// of the new block, fills that wait. What is left of a batch after the
// refill, and the last batch, are written after it. The bytes and the write
// calls are the same, in the same order, as writing each ticket as soon as
// it is drawn: only the draw runs up to a block ahead of the writing, and
// after a failure the tickets drawn ahead are dropped. A batch's lines of
// draws are made ahead too, once the batch before it is written.
template <typename Ticket, std::size_t kMost, typename DrawBatch, typename Writer>
std::optional<EInOutError> WriteBatches(DrawBatch draw_batch, std::int32_t count, Writer& writer) {
  std::array<std::array<Ticket, kMost>, 2> batches{};
  Ticket* drawn = batches[0].data();  // the batch being written
  Ticket* fresh = batches[1].data();  // the batch being drawn
  std::size_t size = 0;
  std::size_t written = 0;
  const auto write_one = [&] {
    if (written < size && writer.Ok()) (void)writer.Write(drawn[written++]);
  };
  const auto write_rest = [&] {
    while (written < size && writer.Ok()) (void)writer.Write(drawn[written++]);
  };
  for (auto left = static_cast<std::size_t>(count); left > 0 && writer.Ok();) {
    const std::size_t taken = draw_batch(fresh, std::min(left, kMost), write_one);
    write_rest();
    if (writer.Ok()) writer.MakeAhead(std::span<const Ticket>(fresh, taken));
    std::swap(drawn, fresh);
    size = taken;
    written = 0;
    left -= taken;
  }
  write_rest();
  return writer.Failure();
}

// The run loop of L, M and the one-word games: the draw keeps a record of
// each block's accepted words (TAcceptedWords).
template <typename Writer>
std::optional<EInOutError> WriteRecordedTickets(TIsaacState& state, const TWordRange& words,
                                                std::int32_t count, Writer& writer) {
  TAcceptedWords accepted;
  // Room for every ticket of a block.
  return WriteBatches<std::uint32_t, kIsaacBlockWords>(
      [&](std::uint32_t* out, std::size_t most, const auto& beside) {
        return DrawRecordedTickets(state, words, accepted, out, most, beside);
      },
      count, writer);
}

// The run loop over the tickets `draw` hands out, each written as soon as
// it is drawn.
template <typename Draw, typename Writer>
std::optional<EInOutError> WriteEachTicket(Draw draw, std::int32_t count, Writer& writer) {
  for (std::int32_t left = count; left > 0 && writer.Write(draw()); --left) {
  }
  return writer.Failure();
}

// The run loops below are compiled each as a whole, with every call in
// them inlined, and kept out of line. With a loop for every kind of game
// and line, the compiler's budget for inlining across the program ran out
// before it reached the draw, the lines and the counter, and L's ticket path
// took four calls a ticket, a fifth more time in user mode.
//
// The loops without --distinct are also marked hot, which places them
// together with the sinks' write calls, away from the rest of the program:
// each write call empties the processor's address cache on a machine whose
// kernel is isolated from user space without tagged address spaces, so
// every page of code a run touches between two write calls costs a page
// walk after each of them. A loop compiled with the other paths beside it
// took up to four pages; alone, one or two.

// The tickets of L, M and the one-word games, drawn as `words` says, each
// line made by `line`.
template <typename Line>
[[gnu::flatten, gnu::noinline, gnu::hot]] std::optional<EInOutError> WriteAllRecordedTickets(
    TIsaacState& state, const TWordRange& words, std::int32_t count, TOutputChannel& file,
    TOutputChannel* counter, TCounterText& counted, Line line) {
  TTicketWriter writer(file, counter, counted, std::move(line));
  return WriteRecordedTickets(state, words, count, writer);
}

// The distinct tickets of L or M, 1 to `range`, each line made by `line`.
template <typename Line>
[[gnu::flatten, gnu::noinline]] std::optional<EInOutError> WriteDistinctLotteryTickets(
    TIsaacState& state, std::int32_t range, std::int32_t count, TOutputChannel& file,
    TOutputChannel* counter, TCounterText& counted, TTicketSet& written, Line line) {
  TTicketWriter writer(file, counter, counted, std::move(line));
  // Renewed at each refill from here on; the block seeding left is scanned.
  TAcceptedWords accepted;
  return WriteEachTicket(
      [&] {
        for (;;) {
          const std::int32_t ticket = DrawTicketNumber(state, range, accepted);
          if (written.Insert(static_cast<std::uint64_t>(ticket))) return ticket;
        }
      },
      count, writer);
}

template <typename Line>
std::optional<EInOutError> WriteLotteryTickets(TIsaacState& state, std::int32_t range,
                                               std::int32_t count, TOutputChannel& file,
                                               TOutputChannel* counter, TCounterText& counted,
                                               TTicketSet* written, Line line) {
  if (written == nullptr) {
    return WriteAllRecordedTickets(state, LotteryWords(range), count, file, counter, counted,
                                   std::move(line));
  }
  return WriteDistinctLotteryTickets(state, range, count, file, counter, counted, *written,
                                     std::move(line));
}

// The tickets of a game of two words a try, each line made by `line`.
template <typename Line>
[[gnu::flatten, gnu::noinline, gnu::hot]] std::optional<EInOutError> WriteAllTwoWordTickets(
    TIsaacState& state, const TGameDraw& draw, std::int32_t count, TOutputChannel& file,
    TOutputChannel* counter, TCounterText& counted, Line line) {
  TTicketWriter writer(file, counter, counted, std::move(line));
  // Room for every ticket of a block, at most one a pair of its words (a
  // batch stops at the block's end).
  return WriteBatches<std::uint64_t, kIsaacBlockWords / 2>(
      [&](std::uint64_t* out, std::size_t most, const auto& beside) {
        return draw.DrawTwoWordTickets(state, out, most, beside);
      },
      count, writer);
}

// The distinct tickets of a game, drawn by `draw` (the game's one-word or
// two-word draw), each line made by `line`.
template <typename Draw, typename Line>
[[gnu::flatten, gnu::noinline]] std::optional<EInOutError> WriteDistinctGameTickets(
    Draw draw, std::int32_t count, TOutputChannel& file, TOutputChannel* counter,
    TCounterText& counted, TTicketSet& written, Line line) {
  TTicketWriter writer(file, counter, counted, std::move(line));
  return WriteEachTicket(
      [&] {
        for (;;) {
          const std::uint64_t ticket = draw();
          if (written.Insert(ticket)) return ticket;
        }
      },
      count, writer);
}

// The tickets of `source`, with the lines it asks for.
std::optional<EInOutError> WriteSourceTickets(TIsaacState& state, const TTicketSource& source,
                                              std::int32_t count, TOutputChannel& file,
                                              TOutputChannel* counter, TCounterText& counted,
                                              TTicketSet* written) {
  const std::string_view line_end = LineEndText(source.LineEnd);
  // L and M, and a game of L's width, by the run loop of L and M.
  const auto lottery_numbers = [&](std::int32_t range) {
    if (source.LineEnd == ELineEnd::Lf) {
      return WriteLotteryTickets(state, range, count, file, counter, counted, written,
                                 TNumberLine<ELineEnd::Lf>{});
    }
    return WriteLotteryTickets(state, range, count, file, counter, counted, written,
                               TNumberLine<ELineEnd::CrLf>{});
  };
  if (source.Game == nullptr) {
    if (!source.Draws) return lottery_numbers(source.Range);
    const TLottery& lottery = source.Range == kRangeL ? kLotteryL : kLotteryM;
    return WithDecoder(lottery, [&](const auto& decoder) {
      return WriteLotteryTickets(state, source.Range, count, file, counter, counted, written,
                                 TDrawLine(TLotteryLines{decoder}, line_end, source.LineRoom));
    });
  }
  const TGame& game = *source.Game;
  const TGameDraw draw(game.Range());
  // Of the draw of L (b = 24): the run loop of L and M, whose lines of
  // at most eight digits are made in one step.
  if (!source.Draws && std::bit_width(game.Range()) == std::bit_width(std::uint32_t{kRangeL})) {
    return lottery_numbers(static_cast<std::int32_t>(game.Range()));
  }
  const auto with_draw = [&](auto line) {
    if (written != nullptr) {
      if (draw.TwoWords()) {
        return WriteDistinctGameTickets([&] { return draw.DrawTwoWords(state); }, count, file,
                                        counter, counted, *written, std::move(line));
      }
      return WriteDistinctGameTickets([&] { return draw.DrawOneWord(state); }, count, file, counter,
                                      counted, *written, std::move(line));
    }
    if (draw.TwoWords()) {
      return WriteAllTwoWordTickets(state, draw, count, file, counter, counted, std::move(line));
    }
    return WriteAllRecordedTickets(state, draw.Words(), count, file, counter, counted,
                                   std::move(line));
  };
  if (source.Draws) {
    return WithDrawLines(game, [&](const auto& lines) {
      return with_draw(TDrawLine(lines, line_end, source.LineRoom));
    });
  }
  const bool fewer_digits = game.Range() < 100000000000000u;
  if (source.LineEnd == ELineEnd::Lf) {
    if (fewer_digits) return with_draw(TShortNumberLine<ELineEnd::Lf>{});
    return with_draw(TLongNumberLine<ELineEnd::Lf>{});
  }
  if (fewer_digits) return with_draw(TShortNumberLine<ELineEnd::CrLf>{});
  return with_draw(TLongNumberLine<ELineEnd::CrLf>{});
}

}  // namespace

std::optional<EInOutError> WriteTickets(TIsaacState& state, std::int32_t range, std::int32_t count,
                                        TOutputChannel& file, TOutputChannel* counter,
                                        TCounterText& counted, TTicketSet* written,
                                        ELineEnd line_end) {
  return WriteSourceTickets(state, TTicketSource{range, nullptr, false, line_end}, count, file,
                            counter, counted, written);
}

std::optional<EInOutError> WriteTickets(TIsaacState& state, const TTicketSource& source,
                                        std::int32_t count, TOutputChannel& file,
                                        TOutputChannel* counter, TCounterText& counted,
                                        TTicketSet* written) {
  return WriteSourceTickets(state, source, count, file, counter, counted, written);
}

std::optional<EInOutError> WriteRun(TIsaacState& state, const TTicketSource& source,
                                    std::int32_t count, TOutputChannel& file,
                                    TOutputChannel* counter, TTicketSet* written) {
  TCounterText counted;
  std::optional<EInOutError> failure =
      WriteSourceTickets(state, source, count, file, counter, counted, written);
  file.Close();
  if (!failure) failure = Check(file.Status(), ECheckSite::FileClose);
  if (counter != nullptr) {
    counter->Flush();
    if (!failure) failure = Check(counter->Status(), ECheckSite::StdoutWrite);
  }
  return failure;
}

std::optional<EInOutError> WriteRun(TIsaacState& state, std::int32_t range, std::int32_t count,
                                    TOutputChannel& file, TOutputChannel* counter,
                                    TTicketSet* written, ELineEnd line_end) {
  return WriteRun(state, TTicketSource{range, nullptr, false, line_end}, count, file, counter,
                  written);
}

namespace {

// Writes a seed's bytes to the new file `name`, or says why it cannot.
std::optional<std::string> SaveSeed(const std::string& name,
                                    const std::array<std::uint8_t, kIsaacSeedBytes>& seed) {
  platform::TFileHandle handle{};
  if (const int error = platform::CreateNewPrivateFile(name, &handle)) {
    return "cannot create the seed file " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  int error = platform::WriteAll(handle, reinterpret_cast<const char*>(seed.data()), seed.size());
  const int closed = platform::CloseFile(handle);
  if (error == 0) error = closed;
  if (error == 0) return std::nullopt;
  // A seed cut short repeats no run: it goes, so that nothing is written.
  (void)platform::RemoveFile(name);
  return "cannot write the seed file " + Quoted(name) + ": " + platform::ErrorText(error);
}

// Seeds `state` from the system's cryptographic source, or from the file
// --random-source names; with --save-seed, writes the seed's bytes to its
// file first; says why when it cannot.
std::optional<std::string> Seed(const TCommand& command, TIsaacState& state) {
  if (command.RandomSource) {
    std::array<std::uint8_t, kIsaacSeedBytes> seed{};
    if (auto refusal = ReadSeed(*command.RandomSource, seed)) return refusal;
    IsaacSeedFromBytes(state, seed);
    return std::nullopt;
  }
  if (command.SaveSeed) {
    // Written as --random-source reads it, and read back the same way.
    std::array<std::uint8_t, kIsaacSeedBytes> seed{};
    if (!FillSystemRandom(seed.data(), static_cast<std::int32_t>(seed.size()))) {
      return "the system's cryptographic random source failed";
    }
    if (auto refusal = SaveSeed(*command.SaveSeed, seed)) return refusal;
    IsaacSeedFromBytes(state, seed);
    return std::nullopt;
  }
  if (!IsaacSeedFromSystem(state)) return "the system's cryptographic random source failed";
  return std::nullopt;
}

int RunDraw(const TCommand& command, platform::EStandardOutput standard_output, const char* argv0) {
  const TRunRequest& request = command.Run;
  // Allocated before the file is touched, so that a lack of memory leaves
  // it alone.
  std::vector<char> line_room(command.Draws && command.Game ? command.Game->MaxLine() : 0);
  const TTicketSource source{request.Range, command.Game ? &*command.Game : nullptr, command.Draws,
                             command.LfLines ? ELineEnd::Lf : ELineEnd::CrLf, line_room};
  std::optional<TTicketSet> written;
  if (command.Distinct) {
    // Refused with a diagnostic of its own: the new-handler that ends the
    // run for lack of memory is set aside for this allocation.
    const std::new_handler ending = std::set_new_handler(nullptr);
    try {
      written.emplace(command.Game ? command.Game->Range() : std::uint64_t(request.Range),
                      std::uint64_t(request.Count));
    } catch (const std::bad_alloc&) {
      std::set_new_handler(ending);
      WriteStandardError(
          Diagnostic("not enough memory to keep the tickets written; nothing written"));
      return 1;
    }
    std::set_new_handler(ending);
  }

  // Seeded before the file is touched, so a failing source leaves it alone.
  TIsaacState state;
  if (const auto refusal = Seed(command, state)) {
    WriteStandardError(Diagnostic(*refusal + "; nothing written"));
    return 1;
  }

  // From here on an interrupt ends the run after a whole line; one that
  // came before the file is touched ends it at once.
  platform::CatchStopRequests();
  if (const int early = platform::StopRequest()) return platform::EndAfterStopRequest(early);
  TOutputs outputs;
  if (const auto refusal = OpenOutputs(command, standard_output, outputs)) {
    // An open that a request to stop ended (a FIFO nobody opens) ends by it.
    if (const int stop = platform::StopRequest()) return platform::EndAfterStopRequest(stop);
    WriteStandardError(Diagnostic(*refusal));
    return 1;
  }
  THandleSink file_sink(outputs.File);
  THandleSink stdout_file_sink(standard_output);
  TWriteSink* file_target = &file_sink;
  if (outputs.FileIsStdout) file_target = &stdout_file_sink;
  TOutputChannel file(*file_target, outputs.FileIsDevice, outputs.FileStatus);
  THandleSink stdout_sink(standard_output);
  TOutputChannel console(stdout_sink, outputs.StdoutIsDevice, outputs.StdoutStatus);

  const auto failure =
      WriteRun(state, source, request.Count, file, outputs.CounterShown ? &console : nullptr,
               written ? &*written : nullptr);
  const int request_to_stop = platform::StopRequest();
  if (failure) {
    // A write that a request to stop gave up on (its reader takes nothing
    // more) ends the run by the request, as if the write had not waited.
    if (request_to_stop != 0 && !failure->Status().OwnCode &&
        platform::IsGivenUp(failure->Status().Code)) {
      return platform::EndAfterStopRequest(request_to_stop);
    }
    // Tickets into a pipe whose reader has gone end as any filter ends
    // there; a counter's pipe, and every other failure, are reported.
    if (outputs.FileIsStdout && failure->Site() != ECheckSite::StdoutWrite &&
        !failure->Status().OwnCode && platform::IsBrokenPipe(failure->Status().Code)) {
      return platform::EndAfterBrokenPipe();
    }
    WriteStandardError(FatalReport(platform::ModuleName(argv0), *failure));
    return request_to_stop != 0 ? platform::EndAfterStopRequest(request_to_stop) : 1;
  }
  return request_to_stop != 0 ? platform::EndAfterStopRequest(request_to_stop) : 0;
}

}  // namespace

int Run(int argc, const char* const* argv) {
  const platform::TStandardStreams streams = platform::SetUpStandardStreams();
  const platform::EStandardOutput standard_output = streams.Output;

  const auto text = platform::CommandLineText();
  const std::vector<std::string> arguments =
      text ? SplitCommandLine(text->Line, text->NextCharacter) : NonEmptyArguments(argc, argv);
  const TCheckedCommand checked = CheckCommandLine(arguments, platform::kSlashHelp);
  if (!checked.Command) {
    WriteStandardError(Diagnostic(checked.Refusal) + std::string(kUsage));
    return 2;
  }
  const TCommand& command = *checked.Command;
  switch (command.Form) {
    case EForm::Help:
      return PrintText(std::string(kUsage) + "\n" + std::string(kHelp), standard_output);
    case EForm::Version:
      return PrintText(kVersion, standard_output);
    case EForm::Decode:
      return RunDecode(command, standard_output, streams.InputClosed);
    case EForm::Encode:
      return RunEncode(command, standard_output, streams.InputClosed);
    case EForm::Check:
      return RunCheck(command, standard_output, streams.InputClosed);
    case EForm::Draw:
      break;
  }
  return RunDraw(command, standard_output, argc > 0 ? argv[0] : nullptr);
}

}  // namespace ticketgen
