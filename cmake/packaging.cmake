# The Debian package: `cpack -G DEB` in a configured build, or the `package`
# workflow preset. CPack stages the normal install; cmake/deb-stage.cmake then
# lays the staging tree out the way Debian's own tools (dh_strip,
# dh_installchangelogs, dh_compress, dh_fixperms) would. Two builds of one
# commit give the same bytes: cmake/deb-date.cmake fixes the timestamps and
# cmake/deb-modes.cmake the archive members' modes; CPack itself sorts the
# files and makes them owned by root.

# Both defaults are placeholders (.invalid never resolves): set them to a
# real name, address and page for a package that is handed out.
set(TICKETGEN_MAINTAINER "ticketgen maintainers <maintainers@ticketgen.invalid>"
  CACHE STRING "Debian package's Maintainer and copyright file's Upstream-Contact (a placeholder by default)")
set(TICKETGEN_HOMEPAGE "https://ticketgen.invalid/"
  CACHE STRING "Debian package's Homepage and copyright file's Source (a placeholder by default)")
option(TICKETGEN_DEB_HARDENING
  "Compile and link with Debian's hardening flags (dpkg-buildflags, hardening=+all)" OFF)

if(TICKETGEN_DEB_HARDENING)
  # Debian's flags, as a Debian build would pass them in CPPFLAGS, CXXFLAGS and
  # LDFLAGS: stack protector, fortified functions, format checks, relro and
  # immediate binding (PIE is the compiler's default). The build type keeps
  # choosing optimisation and debug information, so -g -O2 are left out; run
  # from the source folder, -ffile-prefix-map drops the checkout's path.
  # They go before the project's own options, so -Wformat=2 stays in force.
  find_program(TICKETGEN_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${TICKETGEN_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _deb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  message(STATUS "Debian build flags: ${_deb_CPPFLAGS} ${_deb_CXXFLAGS} ${_deb_LDFLAGS}")
  string(JOIN " " CMAKE_CXX_FLAGS ${_deb_CPPFLAGS} ${_deb_CXXFLAGS} ${CMAKE_CXX_FLAGS})
  string(JOIN " " CMAKE_EXE_LINKER_FLAGS ${_deb_LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS})
endif()

# The machine-readable copyright file, its notice and license text taken
# from LICENSE (license text lines indented, blank lines written as " .").
string(STRIP "${TICKETGEN_LICENSE_TERMS}" _license)
string(REGEX REPLACE "\n\n+" "\n.\n" _license "${_license}")
string(REPLACE "\n" "\n " TICKETGEN_LICENSE_TEXT " ${_license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
  ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

find_program(TICKETGEN_GZIP gzip)

set(CPACK_PACKAGE_NAME ticketgen)
set(CPACK_PACKAGE_VENDOR "The ticketgen authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write uniformly random lottery ticket numbers")
set(CPACK_PACKAGE_DESCRIPTION
  "ticketgen writes random ticket numbers of a 6-of-49 or 5-of-42 lottery to a\n"
  "file, one per line, with a running counter on standard output. Every ticket\n"
  "number is equally likely: the numbers come from an ISAAC-family generator\n"
  "seeded from the operating system's cryptographic source and are drawn by\n"
  "rejection, without modulo bias.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TICKETGEN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TICKETGEN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped in cmake/deb-stage.cmake, as dh_strip does.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/deb-date.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-modes.cmake)
# What the two scripts need at packaging time.
set(CPACK_TICKETGEN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TICKETGEN_VERSION ${PROJECT_VERSION})
set(CPACK_TICKETGEN_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_TICKETGEN_COPYRIGHT ${PROJECT_BINARY_DIR}/packaging/copyright)
set(CPACK_TICKETGEN_STRIP ${CMAKE_STRIP})
set(CPACK_TICKETGEN_GZIP ${TICKETGEN_GZIP})
set(CPACK_TICKETGEN_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TICKETGEN_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_TICKETGEN_BINDIR ${CMAKE_INSTALL_BINDIR})
include(CPack)
