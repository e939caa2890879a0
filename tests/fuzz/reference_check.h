// A second, deliberately plain reading of the command-line rules, used as
// the oracle for the argument parser: a character-by-character state machine
// and arbitrary-precision arithmetic, with no overflow shortcuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ticketgen::reference {

// Checks ParseCount and CheckArguments against the reference on one input.
// The input is read twice: whole, as a count, and split at NUL bytes into a
// command line (empty pieces included, as a caller could pass them).
// Returns an empty string when they agree, else what differs.
std::string CompareWithReference(const std::uint8_t* data, std::size_t size);

}  // namespace ticketgen::reference
