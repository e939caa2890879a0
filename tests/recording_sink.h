// A write sink for the unit tests that records what it is given.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/block_writer.h"

namespace ticketgen::testing {

// Records every write it is given; fails from write number `fail_at` on
// with ENOSPC, and its close with `close_status`. Sinks that share an
// `order` note there, in turn, the `id` of each that is asked to write.
class TRecordingSink final : public TWriteSink {
 public:
  TIoStatus Write(const char* data, std::size_t size) override {
    if (order != nullptr) order->push_back(id);
    if (writes.size() + 1 >= fail_at) return {ENOSPC};
    writes.emplace_back(data, size);
    return {};
  }
  TIoStatus Close() override {
    ++closes;
    return close_status;
  }
  std::vector<std::size_t> Sizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& w : writes) sizes.push_back(w.size());
    return sizes;
  }
  std::string All() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }

  std::vector<std::string> writes;
  std::size_t fail_at = SIZE_MAX;
  TIoStatus close_status;
  int closes = 0;
  std::vector<int>* order = nullptr;
  int id = 0;
};

}  // namespace ticketgen::testing
