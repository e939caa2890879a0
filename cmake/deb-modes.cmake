# Run by cpack after it wrote the package. CPack copies the access modes of
# its temporary files, so of the umask, into the ar headers of debian-binary,
# control.tar.gz and data.tar.gz; they are set to 100644 here, as dpkg-deb
# writes them, so the package's bytes do not depend on the umask.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE ${deb} _size)
  set(_offset 8) # after "!<arch>\n"
  while(_offset LESS _size)
    # An ar member header: name 16, mtime 12, uid 6, gid 6, mode 8, size 10,
    # then "`\n"; the member's data follows, padded to an even length.
    file(READ ${deb} _header OFFSET ${_offset} LIMIT 60)
    string(SUBSTRING "${_header}" 58 2 _magic)
    if(NOT _magic STREQUAL "`\n")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${_offset}")
    endif()
    string(SUBSTRING "${_header}" 40 8 _mode)
    if(NOT _mode STREQUAL "100644  ")
      math(EXPR _at "${_offset} + 40")
      execute_process(
        COMMAND printf "100644  "
        COMMAND dd of=${deb} bs=1 seek=${_at} conv=notrunc status=none
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    string(SUBSTRING "${_header}" 48 10 _length)
    string(STRIP "${_length}" _length)
    math(EXPR _offset "${_offset} + 60 + ${_length} + ${_length} % 2")
  endwhile()
endforeach()
