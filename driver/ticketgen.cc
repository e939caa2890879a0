#include "driver/ticketgen.h"

#include <string>
#include <string_view>
#include <vector>

#include "driver/arguments.h"
#include "driver/command_line.h"
#include "driver/draw.h"
#include "platform/platform.h"

namespace ticketgen {
namespace {

constexpr std::string_view kUsage = "usage: ticketgen L|M COUNT FILE\n";

// Writes to a handle. Only the output file's channel is ever closed;
// standard output is flushed and left open.
class THandleSink final : public TWriteSink {
 public:
  explicit THandleSink(platform::TFileHandle handle) : handle_(handle) {}
  TIoStatus Write(const char* data, std::size_t size) override {
    return {platform::WriteAll(handle_, data, size)};
  }
  TIoStatus Close() override { return {platform::CloseFile(handle_)}; }

 private:
  platform::TFileHandle handle_;
};

void WriteStandardError(std::string_view text) {
  // Nothing useful is left to do if standard error itself fails.
  (void)platform::WriteAll(platform::StandardError(), text.data(), text.size());
}

// "ticketgen: <what>", a line of its own.
std::string Diagnostic(std::string_view what) { return "ticketgen: " + std::string(what) + "\n"; }

// The run's outputs, open: the file and how it is written, and how standard
// output is written, if at all. A "device" here is one written at once: a
// character device other than the null device.
struct TOutputs {
  platform::TFileHandle File{};
  bool FileIsDevice = false;
  // Off when the file is standard output itself: the counter would land in
  // the tickets.
  bool CounterShown = true;
  bool StdoutIsDevice = false;
  TIoStatus StdoutStatus;  // kStdoutNotOpen when standard output was closed
};

// Opens the outputs, or says why the file cannot be used.
std::optional<std::string> OpenOutputs(const std::string& name,
                                       platform::EStandardOutput standard_output,
                                       TOutputs& outputs) {
  // Decided before the file is created, which would truncate it.
  outputs.CounterShown = !platform::IsStandardOutput(name);
  if (const int error = platform::CreateOutputFile(name, &outputs.File)) {
    return "cannot create " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  if (const int error = platform::IsImmediateDevice(outputs.File, &outputs.FileIsDevice)) {
    (void)platform::CloseFile(outputs.File);
    return "cannot tell the file type of " + Quoted(name) + ": " + platform::ErrorText(error);
  }
  if (standard_output == platform::EStandardOutput::Closed) {
    outputs.StdoutStatus = kStdoutNotOpen;
  } else {
    // A descriptor whose type cannot be told is written like a file.
    (void)platform::IsImmediateDevice(platform::StandardOutput(), &outputs.StdoutIsDevice);
  }
  return std::nullopt;
}

}  // namespace

std::optional<EInOutError> WriteTickets(TIsaacState& state, std::int32_t range, std::int32_t count,
                                        TOutputChannel& file, TOutputChannel* counter,
                                        TCounterText& counted) {
  // Renewed at each refill from here on; the block seeding left is scanned.
  TAcceptedWords accepted;
  for (std::int32_t left = count; left > 0; --left) {
    // The status is tested in place rather than through Check: building
    // the empty optional on every ticket costs about 18 instructions.
    file.WriteLine(static_cast<std::uint32_t>(DrawTicketNumber(state, range, accepted)));
    if (file.Status().Failed()) return EInOutError(file.Status(), ECheckSite::FileWrite);
    if (counter == nullptr) continue;
    counted.Increment();
    counter->WriteShort(counted.Text());
    if (counter->Status().Failed()) return EInOutError(counter->Status(), ECheckSite::StdoutWrite);
  }
  return std::nullopt;
}

std::optional<EInOutError> WriteRun(TIsaacState& state, std::int32_t range, std::int32_t count,
                                    TOutputChannel& file, TOutputChannel* counter) {
  TCounterText counted;
  std::optional<EInOutError> failure = WriteTickets(state, range, count, file, counter, counted);
  file.Close();
  if (!failure) failure = Check(file.Status(), ECheckSite::FileClose);
  if (counter != nullptr) {
    counter->Flush();
    if (!failure) failure = Check(counter->Status(), ECheckSite::StdoutWrite);
  }
  return failure;
}

int Run(int argc, const char* const* argv) {
  const platform::EStandardOutput standard_output = platform::SetUpStandardStreams();

  const auto text = platform::CommandLineText();
  const std::vector<std::string> arguments =
      text ? SplitCommandLine(text->Line, text->NextCharacter) : NonEmptyArguments(argc, argv);
  const TCheckedArguments checked = CheckArguments(arguments);
  if (!checked.Request) {
    WriteStandardError(Diagnostic(checked.Refusal) + std::string(kUsage));
    return 2;
  }
  const TRunRequest& request = *checked.Request;

  // Seeded before the file is touched, so a failing source leaves it alone.
  TIsaacState state;
  if (!IsaacSeedFromSystem(state)) {
    WriteStandardError(
        Diagnostic("the system's cryptographic random source failed; nothing written"));
    return 1;
  }

  TOutputs outputs;
  if (const auto refusal = OpenOutputs(request.FileName, standard_output, outputs)) {
    WriteStandardError(Diagnostic(*refusal));
    return 1;
  }
  THandleSink file_sink(outputs.File);
  TOutputChannel file(file_sink, outputs.FileIsDevice);
  THandleSink stdout_sink(platform::StandardOutput());
  TOutputChannel console(stdout_sink, outputs.StdoutIsDevice, outputs.StdoutStatus);

  const auto failure = WriteRun(state, request.Range, request.Count, file,
                                outputs.CounterShown ? &console : nullptr);
  if (!failure) return 0;
  WriteStandardError(platform::ToConsoleText(
      FatalReport(platform::ModuleName(argc > 0 ? argv[0] : nullptr), *failure)));
  return 1;
}

}  // namespace ticketgen
