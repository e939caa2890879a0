#include "driver/check_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <variant>

#include "driver/arguments.h"
#include "driver/quote.h"
#include "driver/ticket_text.h"

namespace ticketgen {
namespace {

using EKind = TLinesOutcome::EKind;

TLinesOutcome WriteFailed(const TTextOutput& out) {
  return {EKind::WriteFailed, 0, {}, out.Status()};
}

TLinesOutcome Flushed(TTextOutput& out) {
  out.Flush();
  return out.Status().Failed() ? WriteFailed(out) : TLinesOutcome{};
}

// Writes `value` in decimal at `out`; returns the end.
char* WriteNumber(std::uint64_t value, char* out) {
  return std::to_chars(out, out + 20, value).ptr;
}

}  // namespace

bool TLineReader::ReadMore() {
  out_.Flush();
  if (out_.Status().Failed()) {
    failure_ = WriteFailed(out_);
    return false;
  }
  if (input_.Refill()) return true;
  if (input_.Status().Failed()) failure_ = {EKind::ReadFailed, 0, {}, input_.Status()};
  return false;
}

std::optional<std::string_view> TLineReader::Next() {
  ++number_;
  pending_.clear();
  bool run_on = false;
  std::string_view line;
  bool input_ended = false;
  for (;;) {
    if (input_.Next == input_.End && !ReadMore()) {
      input_ended = true;
      break;
    }
    const auto available = static_cast<std::size_t>(input_.End - input_.Next);
    const char* const found = static_cast<const char*>(std::memchr(input_.Next, '\n', available));
    if (found == nullptr) {
      pending_.append(input_.Next, available);
      input_.Next = input_.End;
      run_on = true;
      continue;
    }
    const auto length = static_cast<std::size_t>(found - input_.Next);
    if (run_on) {
      pending_.append(input_.Next, length);
      line = pending_;
    } else {
      line = {input_.Next, length};
    }
    input_.Next += length + 1;
    break;
  }
  // A line cut short by a failed read, or nothing after the last line.
  if (failure_.Kind != EKind::Done || (input_ended && !run_on)) return std::nullopt;
  if (input_ended) line = pending_;
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (number_ == 1 && line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
    // Only a byte-order mark, then the end: an empty input.
    if (input_ended && line.empty()) return std::nullopt;
  }
  return line;
}

TLinesOutcome WriteTicketNumbers(std::span<const std::uint64_t> tickets, std::string_view line_end,
                                 TTextOutput& out) {
  for (const std::uint64_t ticket : tickets) {
    char* const room = out.Room(20 + line_end.size());
    if (room == nullptr) return WriteFailed(out);
    char* const end = WriteNumber(ticket, room);
    out.Commit(std::copy(line_end.begin(), line_end.end(), end));
    out.EndLine();
  }
  return Flushed(out);
}

TLinesOutcome EncodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                           TTextOutput& out, std::size_t buffer_size) {
  TLineReader lines(in, out, buffer_size);
  while (const auto line = lines.Next()) {
    auto numbers = ParseDraw(game, *line);
    if (auto* rule = std::get_if<std::string>(&numbers)) {
      out.Flush();
      if (out.Status().Failed()) return WriteFailed(out);
      return {EKind::BadLine, lines.Number(), InvalidDraw(*line, game, *rule), {}};
    }
    const std::uint64_t ticket = game.Rank(std::get<std::vector<int>>(numbers).data());
    if (WriteTicketNumbers({&ticket, 1}, line_end, out).Kind != EKind::Done) {
      return WriteFailed(out);
    }
  }
  if (lines.Failure().Kind != EKind::Done) return lines.Failure();
  return Flushed(out);
}

TChecker::TChecker(const TGame& game, const std::vector<int>& winning, std::string_view line_end,
                   TTextOutput& out)
    : game_(game), matcher_(game, winning), line_end_(line_end), out_(out) {
  const std::size_t drawn = std::accumulate(game.Pools().begin(), game.Pools().end(),
                                            std::size_t{0}, [](std::size_t sum, const TPool& pool) {
                                              return sum + static_cast<std::size_t>(pool.Drawn);
                                            });
  numbers_.resize(drawn);
  counts_.resize(matcher_.Tiers());
  for (std::size_t tier = 0; tier < matcher_.Tiers(); ++tier) {
    std::string text = ": " + MatchesText(matcher_.Matches(tier)) + std::string(line_end);
    line_end_sizes_.push_back(text.size());
    short_ends_ = short_ends_ && text.size() <= kShortEnd;
    text.resize(std::max(text.size(), kShortEnd));
    line_ends_.push_back(std::move(text));
  }
  for (int number = 0; number <= kMaxPoolSize; ++number) {
    const std::string text = std::to_string(number) + " ";
    number_texts_.push_back({});
    text.copy(number_texts_.back().data(), text.size());
    number_lengths_.push_back(static_cast<std::uint8_t>(text.size()));
  }
  // Each number three digits and a blank, " + " between pools, and the end
  // of the line: ": ", each pool's matches three digits and a '+', the line
  // end, and at least kShortEnd bytes.
  line_room_ = 4 * drawn + 3 * game.Pools().size() + 2 + 4 * game.Pools().size() + 2 + kShortEnd;
}

bool TChecker::WriteLine() {
  char* out = out_.Room(line_room_);
  if (out == nullptr) return false;
  const std::size_t tier = matcher_.Tier(numbers_.data());
  const std::vector<TPool>& pools = game_.Pools();
  const int* number = numbers_.data();
  for (std::size_t pool = 0; pool < pools.size(); ++pool) {
    if (pool > 0) out = std::copy_n("+ ", 2, out);
    for (const int* end = number + pools[pool].Drawn; number != end; ++number) {
      const auto at = static_cast<std::size_t>(*number);
      std::memcpy(out, number_texts_[at].data(), 4);
      out += number_lengths_[at];
    }
  }
  EndLine(tier, out - 1);
  return true;
}

void TChecker::EndLine(std::size_t tier, char* out) {
  ++counts_[tier];
  std::memcpy(out, line_ends_[tier].data(), short_ends_ ? kShortEnd : line_end_sizes_[tier]);
  out_.Commit(out + line_end_sizes_[tier]);
  out_.EndLine();
}

template <typename TicketLine>
TLinesOutcome TChecker::ReadWith(TByteSource& in, std::size_t buffer_size, TicketLine ticket_line) {
  TLineReader lines(in, out_, buffer_size);
  const std::uint64_t range = game_.Range();
  while (const auto line = lines.Next()) {
    // The common line: 1 to 19 digits of a ticket number (below 10^19, so
    // the value cannot overflow).
    std::uint64_t value = 0;
    for (const char c : *line) {
      if (static_cast<unsigned char>(c - '0') >= 10) {
        value = 0;
        break;
      }
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (line->size() <= 19 && value - 1 < range) {
      if (!ticket_line(value)) return WriteFailed(out_);
      continue;
    }
    // Any other ticket number: one run of digits, with blanks around it
    // only. Anything else is a draw.
    const auto first = line->find_first_not_of(" \t");
    const auto last = line->find_last_not_of(" \t");
    const bool number = first != std::string_view::npos &&
                        line->substr(first, last - first + 1).find_first_not_of("0123456789") ==
                            std::string_view::npos;
    std::string refusal;
    if (number) {
      const std::uint64_t ticket = ParseTicket(*line, range);
      if (ticket == 0) {
        refusal = "invalid ticket " + Quoted(*line) + " " + TicketRule(game_);
      } else if (!ticket_line(ticket)) {
        return WriteFailed(out_);
      } else {
        continue;
      }
    } else {
      auto numbers = ParseDraw(game_, *line);
      if (auto* rule = std::get_if<std::string>(&numbers)) {
        refusal = InvalidDraw(*line, game_, *rule);
      } else {
        numbers_ = std::get<std::vector<int>>(std::move(numbers));
      }
    }
    if (!refusal.empty()) {
      out_.Flush();
      if (out_.Status().Failed()) return WriteFailed(out_);
      return {EKind::BadLine, lines.Number(), std::move(refusal), {}};
    }
    if (!WriteLine()) return WriteFailed(out_);
  }
  return lines.Failure();
}

TLinesOutcome TChecker::Read(TByteSource& in, std::size_t buffer_size) {
  return ReadWith(in, buffer_size, [&](std::uint64_t ticket) {
    game_.Unrank(ticket, numbers_.data());
    return WriteLine();
  });
}

TLinesOutcome TChecker::Finish() {
  out_.Write(line_end_);
  out_.Write(TierTable(game_, counts_, line_end_));
  return Flushed(out_);
}

}  // namespace ticketgen
