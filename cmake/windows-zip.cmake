# Run at build time (cmake -P) by the windows_zip target: lays out
# ${STAGE_DIR}/${NAME}/ with the program, the manual page as HTML and the
# Windows README and the license with CR LF line ends, then packs it into
# ${OUTPUT}.
#
# Two builds of one commit give the same bytes: every entry carries the time
# of the last commit (SOURCE_DATE_EPOCH, see cmake/source-date.cmake), in
# UTC; the entries are sorted and their modes fixed; zip -X records no
# owner and no other extra field (CMake's own ZIP writer, in cmake -E tar and
# CPack, records the builder's user and group ids in every entry).
foreach(variable IN ITEMS NAME SOURCE_DIR STAGE_DIR OUTPUT PROGRAM MANDOC ZIP)
  if(NOT ${variable})
    message(FATAL_ERROR "windows-zip.cmake needs -D${variable}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# SOURCE_DATE_EPOCH: the caller's, else the last commit's time, else the
# date of the Debian changelog's latest entry.
include(${SOURCE_DIR}/cmake/source-date.cmake)

set(_dir ${STAGE_DIR}/${NAME})
file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${_dir})

file(COPY_FILE ${PROGRAM} ${_dir}/ticketgen.exe)
# One HTML file with a table of contents, the project's style sheet inside
# it in place of the link to it that mandoc writes.
execute_process(COMMAND ${MANDOC} -Thtml -O toc,style=ticketgen.css ${SOURCE_DIR}/docs/ticketgen.1
  OUTPUT_VARIABLE _html COMMAND_ERROR_IS_FATAL ANY)
file(READ ${SOURCE_DIR}/packaging/windows/ticketgen.css _style)
string(REGEX MATCH "<link rel=\"stylesheet\" href=\"ticketgen.css\"[^>]*>" _link "${_html}")
if(NOT _link)
  message(FATAL_ERROR "mandoc's HTML has no link to ticketgen.css")
endif()
string(REPLACE "${_link}" "<style>\n${_style}</style>" _html "${_html}")
file(WRITE ${_dir}/ticketgen.html "${_html}")
# README.txt, written for Windows users (plain ASCII), and LICENSE.txt, with
# the line ends Notepad expects.
foreach(document IN ITEMS packaging/windows/README.txt LICENSE)
  cmake_path(GET document STEM _stem)
  file(READ ${SOURCE_DIR}/${document} _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE ${_dir}/${_stem}.txt "${_text}")
endforeach()

# The program 0755, the documents 0644, whatever the umask.
file(GLOB _paths ${_dir}/*)
file(CHMOD ${_paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD ${_dir}/ticketgen.exe PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GLOB _files RELATIVE ${STAGE_DIR} ${_dir}/*)
list(SORT _files)

# zip stores each file's modification time as a local time: in UTC here.
set(ENV{TZ} UTC)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  run(touch -d @$ENV{SOURCE_DATE_EPOCH} ${_files} WORKING_DIRECTORY ${STAGE_DIR})
endif()
# Options from the environment (ZIPOPT, ZIP) would change the archive.
unset(ENV{ZIPOPT})
unset(ENV{ZIP})
file(REMOVE ${OUTPUT})
run(${ZIP} -X -D -q -9 ${OUTPUT} ${_files} WORKING_DIRECTORY ${STAGE_DIR})
