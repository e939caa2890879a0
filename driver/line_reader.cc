// The reader's reads, and the end of a run of reading.
#include "driver/line_reader.h"

namespace ticketgen {

bool TLineReader::ReadMore() {
  out_.Flush();
  if (out_.Status().Failed()) {
    failure_ = {TReadOutcome::EKind::WriteFailed, 0, {}, out_.Status()};
    return false;
  }
  if (input_.Refill()) return true;
  if (input_.Status().Failed()) {
    failure_ = {TReadOutcome::EKind::ReadFailed, 0, {}, input_.Status()};
  }
  return false;
}

TReadOutcome TLineReader::Ended() {
  if (failure_.Kind != TReadOutcome::EKind::Done) return failure_;
  out_.Flush();
  if (out_.Status().Failed()) return {TReadOutcome::EKind::WriteFailed, 0, {}, out_.Status()};
  return {};
}

}  // namespace ticketgen
