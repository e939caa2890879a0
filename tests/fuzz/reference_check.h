// A second, deliberately plain reading of the command-line rules, used as
// the oracle for the argument parser: a character-by-character state machine
// and arbitrary-precision arithmetic, with no overflow shortcuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ticketgen::reference {

// Checks ParseCount, CheckArguments, CheckCommandLine, ParseTicket and
// DecodeStream against the reference on one input. The input is read three
// ways: whole, as a count and as a ticket number; split at NUL bytes into a
// command line (empty pieces included, as a caller could pass them); and
// whole as the decode form's standard input.
// Returns an empty string when they agree, else what differs.
std::string CompareWithReference(const std::uint8_t* data, std::size_t size);

}  // namespace ticketgen::reference
