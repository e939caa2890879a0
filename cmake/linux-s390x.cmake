# Cross-building for Linux on 64-bit IBM Z, big-endian, with Debian's
# g++-s390x-linux-gnu; the results run here under qemu-s390x-static.
set(TICKETGEN_TRIPLET s390x-linux-gnu)
set(TICKETGEN_PROCESSOR s390x)
set(TICKETGEN_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
