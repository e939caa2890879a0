// The tool's main sequence: the command line read, and each form run
// with its sinks and sources.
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
#include <variant>
#include <vector>

#include "driver/arguments.h"
#include "driver/check_stream.h"
#include "driver/command_line.h"
#include "driver/decode_stream.h"
#include "driver/quote.h"
#include "driver/run.h"
#include "driver/seed_file.h"
#include "driver/sinks.h"
#include "driver/text_output.h"
#include "driver/ticket_text.h"
#include "driver/version.h"
#include "game/game.h"
#include "platform/platform.h"
#include "wheel/wheel.h"

namespace ticketgen {
namespace {

constexpr std::string_view kUsage =
    "usage: ticketgen [OPTION...] L|M|-g GAME COUNT FILE\n"
    "       ticketgen --decode L|M|-g GAME [TICKET...]\n"
    "       ticketgen --encode L|M|-g GAME [DRAW...]\n"
    "       ticketgen --check DRAW L|M|-g GAME [FILE...]\n"
    "       ticketgen --wheel NUMBERS|V --guarantee TifP [OPTION...] L|M|-g GAME FILE\n"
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
#ifdef _WIN32
    "COUNT is 1 to 2147483647, decimal or hexadecimal after $, x or 0x ($3E8 as\n"
    "it is in cmd, '$3E8' in single quotes in PowerShell). FILE - is standard\n"
    "output: the tickets without the counter, for a pipe.\n"
#else
    "COUNT is 1 to 2147483647, decimal or hexadecimal after $, x or 0x (quote\n"
    "'$3E8' in a shell). FILE - is standard output: the tickets without the\n"
    "counter, for a pipe.\n"
#endif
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
    "                  write the run's seed, from the system's source or from\n"
    "                  --seed-text, to the new FILE (readable by its owner\n"
    "                  alone) before the tickets, so that --random-source=FILE\n"
    "                  repeats the run\n"
    "      --seed-text=TEXT\n"
    "                  derive the seed from the bytes of TEXT, by SHA-256 as the\n"
    "                  manual says: the same TEXT and options give the same\n"
    "                  tickets on every system and in every later 1.x version,\n"
    "                  to tie a draw to a value published later (PROVING A RUN\n"
#ifdef _WIN32
    "                  in the manual); TEXT with blanks in double quotes in cmd,\n"
    "                  in single quotes in PowerShell\n"
#else
    "                  in the manual); quote TEXT in single quotes in a shell\n"
#endif
    "  -d, --decode    print the numbers of each TICKET, or of each line of\n"
    "                  standard input (-), ascending, one draw per line\n"
    "      --encode    print the ticket number of each DRAW, or of each line of\n"
    "                  standard input (-): each pool's numbers in any order,\n"
    "                  separated by blanks or commas, pools by + (\"1,2,3,4,5+6,7\")\n"
    "      --check DRAW\n"
    "                  print how many numbers of each ticket in each FILE (or\n"
    "                  standard input, -; ticket numbers or draws) match DRAW,\n"
    "                  then the tiers in prize order, rarest first: the count\n"
    "                  of tickets, the count expected of as many random\n"
    "                  tickets, and the odds; a pool's extra numbers, such as\n"
    "                  a bonus ball, follow its numbers after / (\"1 2 3 4 5 6 / 7\")\n"
    "  -n, --line-number\n"
    "                  with --check, begin each ticket's line with its line\n"
    "                  number (and the file's name, of several)\n"
    "      --at-least TIER\n"
    "                  with --check, print only the tickets of TIER, as the\n"
    "                  table writes it (4+1, 5/1, 3), or a rarer one\n"
    "      --wheel NUMBERS|V\n"
    "                  write a wheel to FILE: the fewest tickets of the\n"
    "                  NUMBERS (\"1 7 12 19 23 30 41 44\", of the first pool),\n"
    "                  or of V numbers drawn at random, that keep the\n"
    "                  --guarantee; found by a search whose work depends on\n"
    "                  the seed alone, checked for every draw before FILE is\n"
    "                  created, then reported on standard output\n"
    "      --guarantee TifP\n"
    "                  T numbers of a ticket matched whenever P of the wheel's\n"
    "                  numbers are drawn, such as 3if4\n"
    "      --effort N  the wheel's search does N times its default work\n"
    "                  (1 to 1000): maybe fewer tickets, N times the time\n"
#ifdef _WIN32
    "  -h, --help, /?  print this help\n"
#else
    "  -h, --help      print this help\n"
#endif
    "      --version   print the version\n"
    "  --              end the options\n"
    "\n"
    "The forms that read lines skip blank lines and lines that begin with #.\n"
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

// The exit status after the reading of `input` ("standard input" or a
// file's name, quoted) ended: every form that reads lines reports here.
// A last line without a line end is read as it is, with a warning, since a
// cut file ends so.
int ReadEnded(const TReadOutcome& outcome, std::string_view input, TTextOutput& out) {
  switch (outcome.Kind) {
    case TReadOutcome::EKind::Done:
      if (outcome.Line != 0) {
        out.Flush();
        if (out.Status().Failed()) return StandardOutputFailed(out.Status());
        WriteStandardError(Diagnostic(std::string(input) + ", line " +
                                      std::to_string(outcome.Line) +
                                      ": the last line has no line end; is the file cut short?"));
      }
      return 0;
    case TReadOutcome::EKind::BadLine:
      WriteStandardError(Diagnostic(std::string(input) + ", line " + std::to_string(outcome.Line) +
                                    ": " + outcome.Refusal));
      return 1;
    case TReadOutcome::EKind::ReadFailed:
      WriteStandardError(Diagnostic(outcome.Status == kStdinNotOpen
                                        ? "read error: standard input is closed"
                                        : "read error: " + std::string(input) + ": " +
                                              platform::ErrorText(outcome.Status.Code)));
      return 1;
    case TReadOutcome::EKind::WriteFailed:
      break;
  }
  return StandardOutputFailed(outcome.Status);
}

// --decode and --encode: the tickets of the arguments, standard input's
// lines where a '-' stands (or without arguments), all through one output.
int RunDecodeOrEncode(const TCommand& command, platform::EStandardOutput standard_output,
                      bool input_closed) {
  const TGame& game = *command.Game;
  const bool decode = command.Form == EForm::Decode;
  THandleSink sink(standard_output);
  TTextOutput out(sink, platform::IsTerminal(platform::StandardOutput()),
                  std::max(TTextOutput::kDefaultCapacity, game.MaxLine()));
  TStandardInput in(input_closed);
  const std::vector<std::uint64_t> standard_input_only{0};
  const std::span<const std::uint64_t> tickets =
      command.Tickets.empty() ? std::span(standard_input_only) : std::span(command.Tickets);
  for (std::size_t at = 0; at < tickets.size();) {
    if (tickets[at] == 0) {
      ++at;
      const TReadOutcome outcome = decode ? DecodeStream(game, in, platform::kTextLineEnd, out)
                                          : EncodeStream(game, in, platform::kTextLineEnd, out);
      if (const int status = ReadEnded(outcome, "standard input", out)) return status;
      continue;
    }
    const std::size_t run =
        static_cast<std::size_t>(
            std::find(tickets.begin() + static_cast<std::ptrdiff_t>(at), tickets.end(), 0) -
            tickets.begin()) -
        at;
    const auto some = tickets.subspan(at, run);
    at += run;
    const TReadOutcome outcome = decode ? DecodeTickets(game, some, platform::kTextLineEnd, out)
                                        : WriteTicketNumbers(some, platform::kTextLineEnd, out);
    if (const int status = ReadEnded(outcome, "standard input", out)) return status;
  }
  return 0;
}

// "; to check one ticket: echo 72161523 | ticketgen --check "..." L" when
// the file `name`, which does not exist, reads as a ticket or a draw of the
// game, else nothing.
std::string CheckOneTicketHint(const TCommand& command, const std::string& name, int error) {
  const TGame& game = *command.Game;
  if (platform::ErrorMeaning(error) != platform::EErrorMeaning::FileNotFound) return {};
  if (ParseTicket(name, game.Range()) == 0 &&
      !std::holds_alternative<std::vector<int>>(ParseDraw(game, name))) {
    return {};
  }
  // The winning draw as it was given, in numbers: each pool's main ones,
  // then '/' and its extras.
  std::string draw;
  const int* number = command.Winning.Numbers.data();
  for (std::size_t pool = 0; pool < game.Pools().size(); ++pool) {
    if (pool > 0) draw += " +";
    for (const int* end = number + game.Pools()[pool].Drawn; number != end; ++number) {
      draw.append(" ").append(std::to_string(*number));
    }
    if (pool < command.Winning.Extras.size() && !command.Winning.Extras[pool].empty()) {
      draw += " /";
      for (const int extra : command.Winning.Extras[pool]) {
        draw.append(" ").append(std::to_string(extra));
      }
    }
  }
  const bool plain = name.find_first_not_of("0123456789") == std::string::npos;
  const std::string lottery = game.Name().size() == 1 ? game.Name() : "-g " + game.Name();
  return "; to check one ticket: echo " + (plain ? name : "\"" + name + "\"") +
         " | ticketgen --check \"" + draw.substr(1) + "\" " + lottery;
}

int RunCheck(const TCommand& command, platform::EStandardOutput standard_output,
             bool input_closed) {
  THandleSink sink(standard_output);
  TTextOutput out(sink, platform::IsTerminal(platform::StandardOutput()));
  TChecker checker(*command.Game, command.Winning, platform::kTextLineEnd, out,
                   {command.LineNumbers, command.AtLeast});
  TStandardInput standard_input(input_closed);
  const std::vector<std::string> standard_input_only{"-"};
  const std::vector<std::string>& files =
      command.Files.empty() ? standard_input_only : command.Files;
  // -n names the input where there are several, as grep -n does.
  const bool named = files.size() > 1;
  for (const std::string& name : files) {
    if (name == "-") {
      const TReadOutcome outcome =
          checker.Read(standard_input, named ? "(standard input)" : std::string_view());
      if (const int status = ReadEnded(outcome, "standard input", out)) return status;
      continue;
    }
    platform::TFileHandle handle{};
    if (const int error = platform::OpenInputFile(name, &handle)) {
      out.Flush();
      WriteStandardError(Diagnostic("cannot open " + Quoted(name) + ": " +
                                    platform::ErrorText(error) +
                                    CheckOneTicketHint(command, name, error)));
      return out.Status().Failed() ? StandardOutputFailed(out.Status()) : 1;
    }
    TFileInput file(handle);
    const TReadOutcome outcome =
        checker.Read(file, named ? std::string_view(name) : std::string_view());
    if (const int status = ReadEnded(outcome, Quoted(name), out)) return status;
  }
  return ReadEnded(checker.Finish(), "standard input", out);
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

// Writes the run to the outputs opened, and ends it as a failure or a
// request to stop demands: the exit status, or nothing after a whole run
// that nothing asked to stop. The file `seed_file` names, if any, goes
// first when FILE, a standard output that was closed, took no ticket.
std::optional<int> WriteRun(TRun& run, TIsaacState& state, const TOutputs& outputs,
                            platform::EStandardOutput standard_output, const char* argv0,
                            const std::string* seed_file) {
  THandleSink file_sink(outputs.File);
  THandleSink stdout_file_sink(standard_output);
  TWriteSink* file_target = &file_sink;
  if (outputs.FileIsStdout) file_target = &stdout_file_sink;
  const TRunOutput file{*file_target, outputs.FileIsDevice, outputs.FileStatus};
  THandleSink stdout_sink(standard_output);
  const TRunOutput console{stdout_sink, outputs.StdoutIsDevice, outputs.StdoutStatus};

  const auto failure = run.Write(state, file, outputs.CounterShown ? &console : nullptr);
  const int request_to_stop = platform::StopRequest();
  if (failure && outputs.FileStatus.Failed() && seed_file != nullptr) {
    (void)platform::RemoveFile(*seed_file);
  }
  if (failure) {
    // A write that a request to stop gave up on (its reader takes nothing
    // more) ends the run by the request, as if the write had not waited.
    if (request_to_stop != 0 && !failure->Status().OwnCode &&
        platform::IsGivenUp(failure->Status().Code)) {
      return platform::EndAfterStopRequest(request_to_stop);
    }
    // Tickets into a pipe whose reader has gone end as any filter ends
    // there (with FILE '-' no counter is shown); a counter's pipe, and
    // every other failure, are reported.
    if (outputs.FileIsStdout && !failure->Status().OwnCode &&
        platform::IsBrokenPipe(failure->Status().Code)) {
      return platform::EndAfterBrokenPipe();
    }
    WriteStandardError(FatalReport(platform::ModuleName(argv0), *failure));
    return request_to_stop != 0 ? platform::EndAfterStopRequest(request_to_stop) : 1;
  }
  if (request_to_stop != 0) return platform::EndAfterStopRequest(request_to_stop);
  return std::nullopt;
}

// A seed saved is kept only for a run that has its ticket file: removes
// the seed file of a run that ends before it.
void RemoveSeedOfNoRun(const TCommand& command) {
  if (command.SaveSeed) (void)platform::RemoveFile(*command.SaveSeed);
}

// Catches requests to stop, then seeds `state` (see Seed) before any file
// is touched, so a failing source leaves them alone: the exit status where
// the run ends here, by a request to stop (which takes the seed file saved
// with it) or for a seed that cannot be had.
std::optional<int> SeedBeforeTheFile(const TCommand& command, TIsaacState& state) {
  platform::CatchStopRequests();
  if (const int early = platform::StopRequest()) return platform::EndAfterStopRequest(early);
  const auto refusal = Seed(command, state);
  if (const int stop = platform::StopRequest()) {
    if (!refusal) RemoveSeedOfNoRun(command);
    return platform::EndAfterStopRequest(stop);
  }
  if (refusal) {
    WriteStandardError(Diagnostic(*refusal + "; nothing written"));
    return 1;
  }
  return std::nullopt;
}

int RunDraw(const TCommand& command, platform::EStandardOutput standard_output, const char* argv0) {
  if (const auto refusal = SeedInTheTicketFile(command)) {
    WriteStandardError(Diagnostic(*refusal) + std::string(kUsage));
    return 2;
  }
  const TRunRequest& request = command.Run;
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
  std::optional<TGame> lottery;
  if (!command.Game) lottery.emplace(GameOfLottery(*command.Lottery));
  TRun run(command.Game ? *command.Game : *lottery, command.Draws,
           command.LfLines ? ELineEnd::Lf : ELineEnd::CrLf, request.Count,
           written ? &*written : nullptr);

  // From here on an interrupt ends the run after a whole line; one that
  // comes before the file is touched ends it as soon as it is seen.
  TIsaacState state;
  if (const auto status = SeedBeforeTheFile(command, state)) return *status;
  TOutputs outputs;
  if (const auto cannot = OpenOutputs(command, standard_output, outputs)) {
    RemoveSeedOfNoRun(command);
    // An open that a request to stop ended (a FIFO nobody opens) ends by it.
    if (const int stop = platform::StopRequest()) return platform::EndAfterStopRequest(stop);
    WriteStandardError(Diagnostic(*cannot));
    return 1;
  }
  // A seed saved is kept only for a run that has its ticket file.
  const std::string* seed_file = command.SaveSeed ? &*command.SaveSeed : nullptr;
  return WriteRun(run, state, outputs, standard_output, argv0, seed_file).value_or(0);
}

// The tickets of a wheel: the first pool's numbers as placed, each further
// pool drawn uniformly for each ticket.
std::vector<std::uint64_t> WheelTicketNumbers(const TGame& game, const TTickets& wheel,
                                              TIsaacState& state) {
  const std::vector<TPool>& pools = game.Pools();
  const TGame first("", {pools.front()});
  std::optional<TGame> rest;
  std::optional<TDraw> draw;
  if (pools.size() > 1) {
    rest.emplace("", std::vector<TPool>(pools.begin() + 1, pools.end()));
    draw.emplace(rest->Words());
  }
  std::vector<std::uint64_t> tickets;
  tickets.reserve(wheel.Count());
  const auto k = static_cast<std::size_t>(wheel.TicketSize);
  for (std::size_t i = 0; i < wheel.Count(); ++i) {
    const std::uint64_t rank = first.Rank(&wheel.Points[i * k]) - 1;
    tickets.push_back(rest ? rank * rest->Range() + draw->DrawTicketNumber(state) : rank + 1);
  }
  return tickets;
}

int RunWheel(const TCommand& command, platform::EStandardOutput standard_output,
             const char* argv0) {
  const TWheelRequest& request = *command.Wheel;
  const TGame& game = *command.Game;
  const TPool pool = game.Pools().front();
  const TWheelShape shape{request.Numbers.Count, pool.Drawn, request.Guarantee.Matched,
                          request.Guarantee.Drawn};
  if (const auto refusal = SeedInTheTicketFile(command)) {
    WriteStandardError(Diagnostic(*refusal) + std::string(kUsage));
    return 2;
  }
  // Seeded as the main form is, before the search and the file; a request
  // to stop during the search ends the run with the file untouched.
  TIsaacState state;
  if (const auto status = SeedBeforeTheFile(command, state)) return *status;
  TWheelRandom random(state);
  const std::vector<int> numbers = request.Numbers.Numbers.empty()
                                       ? RandomNumbers(shape.Points, pool.Size, random)
                                       : request.Numbers.Numbers;
  const bool progress = !command.Quiet && platform::IsTerminal(platform::StandardError());
  const auto design =
      FindWheel(shape, request.Effort, random, [&](std::size_t best, std::uint64_t done) {
        if (platform::StopRequest() != 0) return false;
        if (progress) {
          WriteStandardError("\rticketgen: searching: " + std::to_string(best) + " tickets, work " +
                             std::to_string(done >> 20) + " M ");
        }
        return true;
      });
  if (progress) WriteStandardError("\r" + std::string(60, ' ') + "\r");
  if (const int stop = platform::StopRequest()) {
    RemoveSeedOfNoRun(command);
    return platform::EndAfterStopRequest(stop);
  }
  if (!design) {
    RemoveSeedOfNoRun(command);
    return 1;
  }
  const TTickets wheel = PlaceWheel(*design, numbers, random);
  // The check, on the numbers written: every P of them against the tickets.
  TTickets places{wheel.TicketSize, {}};
  for (const int number : wheel.Points) {
    places.Points.push_back(static_cast<int>(
        std::lower_bound(numbers.begin(), numbers.end(), number) - numbers.begin()));
  }
  if (FirstMissedSet(shape, places)) {
    RemoveSeedOfNoRun(command);
    WriteStandardError(
        Diagnostic("internal fault: the wheel found misses a draw; nothing written"));
    return 1;
  }
  const TWheelStatistics statistics = BestMatches(shape, places);
  const std::vector<std::uint64_t> tickets = WheelTicketNumbers(game, wheel, state);

  TRun run(game, command.Draws, command.LfLines ? ELineEnd::Lf : ELineEnd::CrLf, tickets);
  TOutputs outputs;
  if (const auto refusal = OpenOutputs(command, standard_output, outputs)) {
    RemoveSeedOfNoRun(command);
    if (const int stop = platform::StopRequest()) return platform::EndAfterStopRequest(stop);
    WriteStandardError(Diagnostic(*refusal));
    return 1;
  }
  const std::string* seed_file = command.SaveSeed ? &*command.SaveSeed : nullptr;
  if (const auto status = WriteRun(run, state, outputs, standard_output, argv0, seed_file)) {
    return *status;
  }
  if (command.Quiet) return 0;
  const std::string report = WheelReport(shape, wheel.Count(), statistics, "\n");
  if (outputs.FileIsStdout) {
    WriteStandardError(report);
    return 0;
  }
  return PrintText(report, standard_output);
}

}  // namespace

int Run(int argc, const char* const* argv) {
  const platform::TStandardStreams streams = platform::SetUpStandardStreams();
  const platform::EStandardOutput standard_output = streams.Output;

  const auto text = platform::CommandLineText();
  const std::vector<std::string> arguments =
      text ? SplitCommandLine(text->Line, text->NextCharacter) : AllArguments(argc, argv);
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
    case EForm::Encode:
      return RunDecodeOrEncode(command, standard_output, streams.InputClosed);
    case EForm::Check:
      return RunCheck(command, standard_output, streams.InputClosed);
    case EForm::Wheel:
      return RunWheel(command, standard_output, argc > 0 ? argv[0] : nullptr);
    case EForm::Draw:
      break;
  }
  return RunDraw(command, standard_output, argc > 0 ? argv[0] : nullptr);
}

}  // namespace ticketgen
