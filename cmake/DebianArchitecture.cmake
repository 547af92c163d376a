# The Debian architecture (amd64, arm64) of the programs a build makes: in a
# cross build that of the toolchain's target, which dpkg-architecture names
# from its GNU triplet (aarch64-linux-gnu: arm64); empty in a native build,
# where Debian's tools take the machine's own.
function(quorvandelite_debian_architecture out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  find_program(QUORVANDELITE_DPKG_ARCHITECTURE dpkg-architecture)
  if(NOT QUORVANDELITE_DPKG_ARCHITECTURE OR NOT CMAKE_LIBRARY_ARCHITECTURE)
    message(FATAL_ERROR "A cross build for Debian needs dpkg-architecture and CMAKE_LIBRARY_ARCHITECTURE")
  endif()
  execute_process(
    COMMAND ${QUORVANDELITE_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE architecture
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR architecture STREQUAL "")
    message(FATAL_ERROR "dpkg-architecture knows no Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE}")
  endif()
  set(${out} ${architecture} PARENT_SCOPE)
endfunction()
