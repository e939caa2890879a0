# Run by cpack on the staging tree, after the install and before packing:
# turns the plain install into the layout Debian's tools would produce.
set(_root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(_doc ${_root}/${CPACK_TICKETGEN_DOCDIR})
set(_man ${_root}/${CPACK_TICKETGEN_MANDIR})
set(_bin ${_root}/${CPACK_TICKETGEN_BINDIR})
set(_debian ${CPACK_TICKETGEN_DEBIAN_DIR})
foreach(tool IN ITEMS GZIP STRIP)
  if(NOT CPACK_TICKETGEN_${tool})
    string(TOLOWER ${tool} tool)
    message(FATAL_ERROR "${tool} is needed to build the Debian package")
  endif()
endforeach()

# The changelog's latest entry names the packaged version.
file(STRINGS ${_debian}/changelog _entry LIMIT_COUNT 1)
string(REGEX MATCH "^ticketgen \\(([^)]*)\\)" _entry "${_entry}")
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_TICKETGEN_VERSION)
  message(FATAL_ERROR "The latest entry of packaging/debian/changelog is for "
    "version '${CMAKE_MATCH_1}', the project is version ${CPACK_TICKETGEN_VERSION}")
endif()

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# dh_strip: no symbols, no .comment or .note sections.
file(GLOB _programs ${_bin}/*)
foreach(program IN LISTS _programs)
  run(${CPACK_TICKETGEN_STRIP} --remove-section=.comment --remove-section=.note ${program})
endforeach()

# The license goes into the copyright file only; a native package's
# changelog is changelog.gz; manual pages and the changelog are compressed
# with gzip -9n (no name or time in the header).
file(REMOVE ${_doc}/LICENSE)
file(COPY_FILE ${CPACK_TICKETGEN_COPYRIGHT} ${_doc}/copyright)
execute_process(COMMAND ${CPACK_TICKETGEN_GZIP} -9n -c ${_debian}/changelog
  OUTPUT_FILE ${_doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE _pages ${_man}/*)
list(FILTER _pages EXCLUDE REGEX "\\.gz$")
if(_pages)
  run(${CPACK_TICKETGEN_GZIP} -9nf ${_pages})
endif()
if(EXISTS ${_debian}/lintian-overrides)
  file(MAKE_DIRECTORY ${_root}/share/lintian/overrides)
  file(COPY_FILE ${_debian}/lintian-overrides ${_root}/share/lintian/overrides/ticketgen)
endif()

# dh_fixperms: folders and programs 0755, every other file 0644, whatever
# the umask was.
file(GLOB_RECURSE _files ${_root}/*)
file(GLOB_RECURSE _all LIST_DIRECTORIES true ${_root}/*)
set(_folders ${_all})
list(REMOVE_ITEM _folders ${_files})
file(CHMOD ${_root} ${_folders} PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${_files} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB _programs ${_bin}/*)
file(CHMOD ${_programs} PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
