/*
 * Hands Run's status back as the process's own.
 */
#include <new>

#include "driver/ticketgen.h"

int main(int argc, char** argv) {
  // Precedes Run to cover its allocations.
  std::set_new_handler(ticketgen::EndForLackOfMemory);
  return ticketgen::Run(argc, argv);
}
