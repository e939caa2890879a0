// The tool's main sequence.
#pragma once

namespace ticketgen {

// Ends the process for lack of memory: "ticketgen: not enough memory" on
// standard error, status 1. As the new-handler (std::set_new_handler) it
// ends every form, wherever an allocation fails, and needs no memory
// itself, not even for an exception.
[[noreturn]] void EndForLackOfMemory();

// Runs the tool with the process's arguments; returns the exit status:
// 0 after a complete run, 1 after a failure of the seed source, the output
// file, a write, a read or an input line, 2 when the command line is refused.
int Run(int argc, const char* const* argv);

}  // namespace ticketgen
