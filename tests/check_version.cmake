# Fails unless the manual page, the README and the Debian changelog name the
# project's version: the manual in its .Os line, the changelog in its latest
# entry (VERSION-REVISION, the version the package builds), the README
# anywhere (its build, ZIP and package names).
foreach(document docs/ticketgen.1 README.md debian/changelog)
  file(READ "${SOURCE}/${document}" text)
  string(FIND "${text}" "${VERSION}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${document} does not name version ${VERSION}")
  endif()
endforeach()
string(REPLACE "." "\\." _version "${VERSION}")
file(STRINGS "${SOURCE}/docs/ticketgen.1" os REGEX "^\\.Os ")
if(NOT os MATCHES "^\\.Os ticketgen ${_version}$")
  message(FATAL_ERROR "the manual's '${os}' is not version ${VERSION}")
endif()
file(STRINGS "${SOURCE}/debian/changelog" entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^ticketgen \\(${_version}-[0-9][0-9.]*\\) ")
  message(FATAL_ERROR "the changelog's latest entry, '${entry}', is not version ${VERSION}-REVISION")
endif()
message(STATUS "docs name version ${VERSION}")
