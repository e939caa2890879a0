# Cross-building for Linux on 32-bit x86, with Debian's
# g++-i686-linux-gnu; the results run here under qemu-i386-static.
set(TICKETGEN_TRIPLET i686-linux-gnu)
set(TICKETGEN_PROCESSOR i686)
set(TICKETGEN_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
