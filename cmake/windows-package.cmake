# Windows builds: the program's version resource and, with
# TICKETGEN_WINDOWS_ZIP (the `windows-package` workflow preset), the ZIP a
# Windows user downloads, ticketgen-<version>-win64.zip. Needs the
# copyright notice read from LICENSE (TICKETGEN_COPYRIGHT).

# The version resource, compiled by windres from a configured .rc: file and
# product version, product name, description and copyright.
enable_language(RC)
set(TICKETGEN_RC_VERSION "")
foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND TICKETGEN_RC_VERSION 0)
  else()
    list(APPEND TICKETGEN_RC_VERSION ${PROJECT_VERSION_${part}})
  endif()
endforeach()
string(REPLACE ";" "," TICKETGEN_RC_VERSION "${TICKETGEN_RC_VERSION}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/ticketgen.rc.in
  ${PROJECT_BINARY_DIR}/ticketgen.rc @ONLY)
target_sources(ticketgen PRIVATE ${PROJECT_BINARY_DIR}/ticketgen.rc)

option(TICKETGEN_WINDOWS_ZIP
  "Build ticketgen-<version>-win64.zip: the stripped program, its manual as HTML, README and license" OFF)
if(NOT TICKETGEN_WINDOWS_ZIP)
  return()
endif()

find_program(MANDOC mandoc REQUIRED)
find_program(TICKETGEN_ZIP zip REQUIRED)
# Stripped by the linker: strip(1) on a finished Windows program would
# stamp the current time into its header.
target_link_options(ticketgen PRIVATE -s)

set(_name ticketgen-${PROJECT_VERSION}-win64)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/${_name}.zip
  COMMAND ${CMAKE_COMMAND}
    -DNAME=${_name} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DSTAGE_DIR=${PROJECT_BINARY_DIR}/zip -DOUTPUT=${PROJECT_BINARY_DIR}/${_name}.zip
    -DPROGRAM=$<TARGET_FILE:ticketgen> -DMANDOC=${MANDOC} -DZIP=${TICKETGEN_ZIP}
    -P ${PROJECT_SOURCE_DIR}/cmake/windows-zip.cmake
  DEPENDS ticketgen ${PROJECT_SOURCE_DIR}/cmake/windows-zip.cmake
    ${PROJECT_SOURCE_DIR}/cmake/source-date.cmake ${PROJECT_SOURCE_DIR}/docs/ticketgen.1
    ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/packaging/windows/ticketgen.css
    ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Packing ${_name}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${PROJECT_BINARY_DIR}/${_name}.zip)
