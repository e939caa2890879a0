# Sets SOURCE_DATE_EPOCH, the time that a reproducible archive stamps on its
# files, for the Windows ZIP (cmake/windows-zip.cmake): the time of the last
# commit of the checkout SOURCE_DIR or, outside a git checkout, the date of
# the latest entry of debian/changelog. A SOURCE_DATE_EPOCH set by the caller
# wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _failed ERROR_QUIET)
  if(_failed OR NOT _epoch MATCHES "^[0-9]+$")
    execute_process(
      COMMAND dpkg-parsechangelog -l ${SOURCE_DIR}/debian/changelog -S Timestamp
      OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _failed ERROR_QUIET)
  endif()
  if(_failed OR NOT _epoch MATCHES "^[0-9]+$")
    message(WARNING "No commit or changelog date: the archive carries today's time")
  else()
    set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
  endif()
endif()
