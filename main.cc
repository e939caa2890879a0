#include "driver/ticketgen.h"

int main(int argc, char** argv) { return ticketgen::RunTicketgen(argc, argv); }
