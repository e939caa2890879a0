// The sinks and sources over the system's files: the output file and
// standard output that the writers write to, standard input and the input
// files that the line readers read.
#pragma once

#include <cstddef>

#include "driver/block_writer.h"
#include "driver/io_error.h"
#include "driver/line_reader.h"
#include "platform/platform.h"

namespace ticketgen {

// Writes to a handle: the output file, which its writer closes at the
// end, or standard output, which is flushed and left open, and every write
// to which fails when it was closed at start-up. One class for both, the
// tool's only sink, so that the compiler can call its write function
// directly behind a check of the table of virtual functions.
class THandleSink final : public TWriteSink {
 public:
  // The output file.
  explicit THandleSink(platform::TFileHandle handle) : handle_(handle), open_(true), owned_(true) {}
  // Standard output.
  explicit THandleSink(platform::EStandardOutput state);
  TIoStatus Write(const char* data, std::size_t size) override;
  TIoStatus Close() override;

 private:
  platform::TFileHandle handle_;
  bool open_;
  bool owned_;
};

// Standard input for the forms that read lines: when it was closed at
// start-up, reading it fails.
class TStandardInput final : public TByteSource {
 public:
  explicit TStandardInput(bool closed) : closed_(closed) {}
  TRead Read(char* data, std::size_t size) override;

 private:
  bool closed_;
};

// An input file of --check, closed with its reader.
class TFileInput final : public TByteSource {
 public:
  explicit TFileInput(platform::TFileHandle handle) : handle_(handle) {}
  TFileInput(const TFileInput&) = delete;
  TFileInput& operator=(const TFileInput&) = delete;
  ~TFileInput() override;
  TRead Read(char* data, std::size_t size) override;

 private:
  platform::TFileHandle handle_;
};

}  // namespace ticketgen
