// Kept apart from the generator so that the generator library stays free of
// anything that reaches the operating system.
#include "CryptAPI2/crypt_api2.h"
#include "ISAACP/isaacp.h"

namespace ticketgen {

bool IsaacSeedFromSystem(TIsaacState& state) { return IsaacSeed(state, FillSystemRandom); }

}  // namespace ticketgen
