# What the Linux cross toolchains share: Debian's cross compiler for
# TICKETGEN_TRIPLET (g++-<triplet>), that target's libraries and headers
# under /usr/<triplet>, and qemu-user (qemu-user-static) to run the results
# here, with that folder as the root for the target's dynamic loader.
# Included by cmake/linux-<arch>.cmake, which sets the three names first.
#
# The loader finds the target's libraries in /usr/<triplet>/lib through
# LD_LIBRARY_PATH, before it reads the host's /etc/ld.so.cache: for i686
# that cache lists the host's own 32-bit libraries in /lib32 (libc6-i386,
# which clang's run-time libraries bring in), whose C library is not the
# one the cross loader was built with, and with the two mixed every forked
# child hangs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TICKETGEN_PROCESSOR})
set(CMAKE_C_COMPILER ${TICKETGEN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TICKETGEN_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${TICKETGEN_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${TICKETGEN_QEMU}-static -L /usr/${TICKETGEN_TRIPLET}
  -E LD_LIBRARY_PATH=/usr/${TICKETGEN_TRIPLET}/lib)
