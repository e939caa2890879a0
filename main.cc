// The program's entry: lack of memory ends the run as a failure the tool
// reports, then the tool's main sequence runs.
#include <new>

#include "driver/ticketgen.h"

int main(int argc, char** argv) {
  // Precedes Run to cover its allocations.
  std::set_new_handler(ticketgen::EndForLackOfMemory);
  return ticketgen::Run(argc, argv);
}
