# CPack runs this on the staged files before it packs them: every ELF file
# is stripped as Debian's dh_strip does it, symbols and the .comment and
# .note sections (the compiler's version strings) alike. Shared libraries
# keep the symbols that linking needs.
cmake_minimum_required(VERSION 3.25)

if(NOT CPACK_QUORVANDELITE_STRIP)
  message(FATAL_ERROR "DebianStrip.cmake: no strip program was found at configure time")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(options --remove-section=.comment --remove-section=.note)
  if(file MATCHES "\\.so(\\.[0-9]+)*$")
    list(APPEND options --strip-unneeded)
  endif()
  execute_process(COMMAND "${CPACK_QUORVANDELITE_STRIP}" ${options} "${file}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "DebianStrip.cmake: ${CPACK_QUORVANDELITE_STRIP} failed on ${file}")
  endif()
endforeach()
