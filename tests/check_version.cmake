# Fails unless the manual page, the README and the Debian changelog name the
# project's version.
foreach(document docs/ticketgen.1 README.md packaging/debian/changelog)
  file(READ "${SOURCE}/${document}" text)
  string(FIND "${text}" "${VERSION}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${document} does not name version ${VERSION}")
  endif()
endforeach()
message(STATUS "docs name version ${VERSION}")
