# Read by cpack before it packs. Every timestamp CPack writes into the
# package (file times, the ar and tar headers, the gzip headers) follows
# SOURCE_DATE_EPOCH when it is set; it is set here to the time of the last
# commit, or, outside a git checkout, to the date of the changelog's latest
# entry. A SOURCE_DATE_EPOCH set by the caller wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${CPACK_TICKETGEN_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _failed ERROR_QUIET)
  if(_failed OR NOT _epoch MATCHES "^[0-9]+$")
    execute_process(
      COMMAND dpkg-parsechangelog -l ${CPACK_TICKETGEN_DEBIAN_DIR}/changelog -S Timestamp
      OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _failed ERROR_QUIET)
  endif()
  if(_failed OR NOT _epoch MATCHES "^[0-9]+$")
    message(WARNING "No commit or changelog date: the package carries today's time")
  else()
    set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
  endif()
endif()
