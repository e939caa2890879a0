// The writes and reads of the sinks and sources over the system's files.
#include "driver/sinks.h"

namespace ticketgen {

// Each read and write goes straight to the platform layer, with no buffer here, and its error code
// comes back as a status. A stream closed at start-up fails with a fixed status before the
// platform is asked.
THandleSink::THandleSink(platform::EStandardOutput state)
    : handle_(platform::StandardOutput()),
      open_(state == platform::EStandardOutput::Open),
      owned_(false) {}

TIoStatus THandleSink::Write(const char* data, std::size_t size) {
  return open_ ? TIoStatus{platform::WriteAll(handle_, data, size)} : kStdoutNotOpen;
}

TIoStatus THandleSink::Close() {
  return owned_ ? TIoStatus{platform::CloseFile(handle_)} : TIoStatus{};
}

TByteSource::TRead TStandardInput::Read(char* data, std::size_t size) {
  TRead read;
  if (closed_) {
    read.Status = kStdinNotOpen;
    return read;
  }
  read.Status = {platform::ReadSome(platform::StandardInput(), data, size, &read.Size)};
  return read;
}

// The result can be dropped: the file was only read, so a failed close loses no data.
TFileInput::~TFileInput() { (void)platform::CloseFile(handle_); }

TByteSource::TRead TFileInput::Read(char* data, std::size_t size) {
  TRead read;
  read.Status = {platform::ReadSome(handle_, data, size, &read.Size)};
  return read;
}

}  // namespace ticketgen
