// The running counter's first text.
#include "driver/decimal.h"

#include <charconv>

namespace ticketgen {

TCounterText::TCounterText(std::uint32_t start) {
  char* end = text_.data();
  if (start > 0) end = std::to_chars(end, end + 10, start).ptr;
  *end++ = '\r';
  size_ = static_cast<std::size_t>(end - text_.data());
}

}  // namespace ticketgen
