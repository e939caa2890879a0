// The encode form's lines, a draw each, its ticket number written; and the
// check form's, a ticket each, its tier written and counted.
#include "driver/check_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

#include "driver/arguments.h"

namespace ticketgen {
namespace {

using EKind = TReadOutcome::EKind;

TReadOutcome Flushed(TTextOutput& out) {
  out.Flush();
  if (out.Status().Failed()) return {EKind::WriteFailed, 0, {}, out.Status()};
  return {};
}

// Writes `ticket` as a decimal line; false once a write has failed.
bool WriteTicketNumber(std::uint64_t ticket, std::string_view line_end, TTextOutput& out) {
  char* const room = out.Room(20 + line_end.size());
  if (room == nullptr) return false;
  char* const end = std::to_chars(room, room + 20, ticket).ptr;
  out.Commit(std::copy(line_end.begin(), line_end.end(), end));
  out.EndLine();
  return true;
}

// The encode form, as TLineReader reads it.
class TEncodeForm {
 public:
  TEncodeForm(const TGame& game, std::string_view line_end, TTextOutput& out)
      : game_(game), line_end_(line_end), out_(out), draw_(game, false) {}

  static const char* Fast(const char* /*at*/, const char* /*end*/, std::uint64_t /*line*/) {
    return nullptr;
  }
  void Begin() { draw_.Clear(); }
  void Add(std::string_view bytes) { draw_.Add(bytes); }
  [[nodiscard]] bool Hopeless() const { return draw_.Hopeless(); }
  bool End(std::uint64_t /*line*/, bool whole) {
    if (!draw_.End(whole)) return false;
    WriteTicketNumber(game_.Rank(draw_.Numbers().data()), line_end_, out_);
    return true;
  }
  [[nodiscard]] std::string Refusal(std::string_view quoted) const {
    return InvalidDrawShown(quoted, game_, draw_.Rule());
  }

 private:
  const TGame& game_;
  std::string_view line_end_;
  TTextOutput& out_;
  TDrawText draw_;
};

}  // namespace

TReadOutcome WriteTicketNumbers(std::span<const std::uint64_t> tickets, std::string_view line_end,
                                TTextOutput& out) {
  (void)std::all_of(tickets.begin(), tickets.end(),
                    [&](std::uint64_t ticket) { return WriteTicketNumber(ticket, line_end, out); });
  return Flushed(out);
}

TReadOutcome EncodeStream(const TGame& game, TByteSource& in, std::string_view line_end,
                          TTextOutput& out, std::size_t buffer_size) {
  TEncodeForm form(game, line_end, out);
  TLineReader lines(in, out, buffer_size);
  return lines.Read(form);
}

TChecker::TChecker(const TGame& game, const TWinningDraw& winning, std::string_view line_end,
                   TTextOutput& out, const TCheckLines& lines)
    : game_(game),
      range_(game.Range()),
      tiers_(game, winning),
      line_end_(line_end),
      out_(out),
      line_numbers_(lines.LineNumbers),
      ticket_(range_),
      draw_(game, false) {
  const std::size_t drawn = std::accumulate(game.Pools().begin(), game.Pools().end(),
                                            std::size_t{0}, [](std::size_t sum, const TPool& pool) {
                                              return sum + static_cast<std::size_t>(pool.Drawn);
                                            });
  numbers_.resize(drawn);
  counts_.resize(tiers_.Size());
  const std::optional<std::size_t> at_least =
      lines.AtLeast ? tiers_.Find(*lines.AtLeast) : std::nullopt;
  std::size_t longest_end = 0;
  for (std::size_t tier = 0; tier < tiers_.Size(); ++tier) {
    shown_.push_back(!at_least || tiers_.Rank(tier) <= tiers_.Rank(*at_least) ? 1 : 0);
    std::string text = ": " + tiers_.Text(tier) + std::string(line_end);
    line_end_sizes_.push_back(text.size());
    longest_end = std::max(longest_end, text.size());
    short_ends_ = short_ends_ && text.size() <= kShortEnd;
    text.resize(std::max(text.size(), kShortEnd));
    line_ends_.push_back(std::move(text));
  }
  // The line number and ':', each number three digits and a blank, " + "
  // between pools, and the end of the line, with at least kShortEnd bytes.
  line_room_ = 21 + 4 * drawn + 3 * game.Pools().size() + std::max(longest_end, kShortEnd);
}

TReadOutcome TChecker::Read(TByteSource& in, std::string_view name, std::size_t buffer_size) {
  name_ = name.empty() ? std::string() : std::string(name) + ":";
  TLineReader lines(in, out_, buffer_size);
  return lines.Read(*this);
}

const char* TChecker::Fast(const char* at, const char* end, std::uint64_t line) {
  std::uint64_t ticket = 0;
  const char* const next = CommonTicketLine(at, end, range_, &ticket);
  if (next != nullptr) WriteTicketLine(ticket, line);
  return next;
}

void TChecker::Begin() {
  ticket_ = TTicketText(range_);
  draw_.Clear();
}

void TChecker::Add(std::string_view bytes) {
  ticket_.Add(bytes);
  draw_.Add(bytes);
}

bool TChecker::End(std::uint64_t line, bool whole) {
  // One run of digits, with blanks around it only, is a ticket number;
  // anything else a draw.
  refused_ticket_ = ticket_.IsNumber();
  if (ticket_.IsNumber()) {
    const std::uint64_t ticket = ticket_.Ticket();
    if (ticket == 0) return false;
    WriteTicketLine(ticket, line);
  } else {
    if (!draw_.End(whole)) return false;
    // A draw's line is its ticket's, in the order --draws writes it.
    WriteTicketLine(game_.Rank(draw_.Numbers().data()), line);
  }
  return true;
}

std::string TChecker::Refusal(std::string_view quoted) const {
  if (refused_ticket_) return "invalid ticket " + std::string(quoted) + " " + TicketRule(game_);
  return InvalidDrawShown(quoted, game_, draw_.Rule());
}

void TChecker::WriteTicketLine(std::uint64_t ticket, std::uint64_t line) {
  char* out = out_.Room(line_room_ + name_.size());
  if (out == nullptr) return;
  if (line_numbers_) {
    out = std::copy(name_.begin(), name_.end(), out);
    out = std::to_chars(out, out + 20, line).ptr;
    *out++ = ':';
  }
  out = game_.WriteNumbers(ticket, numbers_.data(), out);
  const std::size_t tier = tiers_.Tier(numbers_.data());
  ++counts_[tier];
  // A ticket of a tier not shown leaves its text uncommitted.
  if (shown_[tier] == 0) return;
  // The blank after the last number is where the line's end starts.
  --out;
  if (short_ends_) {
    std::memcpy(out, line_ends_[tier].data(), kShortEnd);
  } else {
    std::memcpy(out, line_ends_[tier].data(), line_end_sizes_[tier]);
  }
  out_.Commit(out + line_end_sizes_[tier]);
  out_.EndLine();
}

TReadOutcome TChecker::Finish() {
  out_.Write(line_end_);
  out_.Write(TierTable(game_, tiers_, counts_, line_end_));
  return Flushed(out_);
}

}  // namespace ticketgen
