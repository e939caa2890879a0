// The tool's main sequence.
#pragma once

#include <cstdint>

#include "ISAACP/isaacp.h"
#include "driver/channel.h"

namespace ticketgen {

// Draws tickets `first`..`count` (inclusive): each ticket's line ("n\r\n")
// goes to `file`, then the counter ("i\r") to `counter`, each followed by a
// check of that channel. Throws EInOutError on the first failure. Starting
// above 1 lets the loop's last steps be exercised without the steps before.
void WriteTickets(TIsaacState& state, std::int32_t range, std::int32_t first, std::int32_t count,
                  TOutputChannel& file, TOutputChannel& counter);

// Runs the tool with the process's arguments; returns the exit status:
// 0 after a complete run, 1 after a failure of the seed source, the output
// file or a write, 2 when the command line is refused.
int RunTicketgen(int argc, const char* const* argv);

}  // namespace ticketgen
