#include "driver/ticketgen.h"

int main(int argc, char** argv) { return ticketgen::Run(argc, argv); }
