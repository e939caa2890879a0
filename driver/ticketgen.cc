#include "driver/ticketgen.h"

#include <optional>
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

class THandleSink final : public TWriteSink {
 public:
  explicit THandleSink(platform::TFileHandle handle) : handle_(handle) {}
  TIoStatus Write(const char* data, std::size_t size) override {
    return {platform::WriteAll(handle_, data, size), false};
  }

 private:
  platform::TFileHandle handle_;
};

// Standard output that was closed when the tool started: every write fails
// with the tool's own code.
class TNotOpenSink final : public TWriteSink {
 public:
  TIoStatus Write(const char* /*data*/, std::size_t /*size*/) override { return kStdoutNotOpen; }
};

void WriteError(std::string_view text) {
  // Nothing useful is left to do if standard error itself fails.
  (void)platform::WriteAll(platform::StandardError(), text.data(), text.size());
}

// One "ticketgen: ..." line on standard error.
void Complain(const std::string& what) { WriteError("ticketgen: " + what + "\n"); }

}  // namespace

void WriteTickets(TIsaacState& state, std::int32_t range, std::int32_t first, std::int32_t count,
                  TOutputChannel& file, TOutputChannel& counter) {
  if (first > count) return;
  for (std::int32_t i = first;; ++i) {
    file.WriteDecimal(static_cast<std::uint32_t>(DrawTicketNumber(state, range)), "\r\n");
    CheckIo(file.Status(), ECheckSite::FileWrite);
    counter.WriteDecimal(static_cast<std::uint32_t>(i), "\r");
    CheckIo(counter.Status(), ECheckSite::StdoutWrite);
    if (i == count) break;  // not i <= count: i must not pass 2147483647
  }
}

int RunTicketgen(int argc, const char* const* argv) {
  const bool stdout_open = platform::PrepareStandardStreams();

  std::string line;
  const std::vector<std::string> arguments = platform::RawCommandLine(&line)
                                                 ? SplitCommandLine(line, platform::NextCharacter)
                                                 : NonEmptyArguments(argc, argv);
  const TArgumentCheck check = CheckArguments(arguments);
  if (!check.Request) {
    Complain(check.Refusal);
    WriteError(kUsage);
    return 2;
  }
  const TRunRequest& request = *check.Request;

  // Seeded before the file is touched, so a failing source leaves it alone.
  TIsaacState state;
  if (!IsaacSeedFromSystem(state)) {
    Complain("the system's cryptographic random source failed; nothing written");
    return 1;
  }

  platform::TFileHandle file_handle{};
  if (const int error = platform::CreateOutputFile(request.FileName, &file_handle)) {
    Complain("cannot create " + Quoted(request.FileName) + ": " + platform::ErrorText(error));
    return 1;
  }
  bool file_is_device = false;
  if (const int error = platform::IsCharacterDevice(file_handle, &file_is_device)) {
    (void)platform::CloseFile(file_handle);
    Complain("cannot tell the file type of " + Quoted(request.FileName) + ": " +
             platform::ErrorText(error));
    return 1;
  }

  bool stdout_is_device = false;
  if (stdout_open) {
    // A descriptor whose type cannot be told is treated like a file.
    (void)platform::IsCharacterDevice(platform::StandardOutput(), &stdout_is_device);
  }
  THandleSink stdout_sink(platform::StandardOutput());
  TNotOpenSink not_open_sink;
  TWriteSink* console_sink = &not_open_sink;
  if (stdout_open) console_sink = &stdout_sink;
  TOutputChannel console(*console_sink, stdout_is_device || !stdout_open);
  THandleSink file_sink(file_handle);
  TOutputChannel file(file_sink, file_is_device);
  bool file_open = true;

  try {
    WriteTickets(state, request.Range, 1, request.Count, file, console);
    file.Flush();
    file_open = false;
    const int close_error = platform::CloseFile(file_handle);
    CheckIo(file.Status(), ECheckSite::FileClose);
    CheckIo({close_error, false}, ECheckSite::FileClose);
    console.Flush();
    CheckIo(console.Status(), ECheckSite::StdoutWrite);
    return 0;
  } catch (const EInOutError& error) {
    if (file_open) {
      // Keep every ticket already drawn; a file that failed itself is not
      // written again, since its channel stays failed.
      file.Flush();
      (void)platform::CloseFile(file_handle);
    }
    console.Flush();
    WriteError(platform::ToConsoleText(
        FatalReport(platform::ModuleName(argc > 0 ? argv[0] : nullptr), error)));
    return 1;
  }
}

}  // namespace ticketgen
