# Cross-building for Linux on 64-bit ARM, little-endian, with Debian's
# g++-aarch64-linux-gnu; the results run here under qemu-aarch64-static.
set(TICKETGEN_TRIPLET aarch64-linux-gnu)
set(TICKETGEN_PROCESSOR aarch64)
set(TICKETGEN_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
