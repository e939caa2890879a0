// The run's seed: drawn from the system's source, read from the file
// --random-source names or derived from --seed-text, and saved to the file
// of --save-seed; and the refusal of a seed file that is also the ticket
// file.
#pragma once

#include <optional>
#include <string>

#include "ISAACP/isaacp.h"
#include "driver/arguments.h"

namespace ticketgen {

// Seeds `state` from the system's cryptographic source, from the file
// --random-source names, or from the text of --seed-text; with --save-seed,
// writes the seed's bytes to its file first; says why when it cannot.
std::optional<std::string> Seed(const TCommand& command, TIsaacState& state);

// Why the run is refused when the seed's file and FILE are one file, which
// the tickets would overwrite: the seed --save-seed keeps, or the one
// --random-source repeats. Nothing, when they are two.
std::optional<std::string> SeedInTheTicketFile(const TCommand& command);

}  // namespace ticketgen
