# Debian's hardening flags for the build that the package ships: fortified
# libc calls, the stack protector, format checks, full RELRO with immediate
# binding, and a position-independent executable. They come from
# dpkg-buildflags where it is installed, so that the build follows
# DEB_BUILD_MAINT_OPTIONS and /etc/dpkg/buildflags.conf like any Debian
# package; elsewhere the same set is written out below. The optimisation
# level and the debug information stay the build type's.
#
# QUORVANDELITE_HARDENING: AUTO (on in Release builds), ON or OFF.
set(QUORVANDELITE_HARDENING AUTO CACHE STRING "Debian's hardening flags: AUTO (Release builds), ON or OFF")
set_property(CACHE QUORVANDELITE_HARDENING PROPERTY STRINGS AUTO ON OFF)

if(QUORVANDELITE_HARDENING STREQUAL AUTO)
  if(CMAKE_BUILD_TYPE STREQUAL Release AND NOT QUORVANDELITE_SANITIZE)
    set(hardening_wanted ON)
  else()
    set(hardening_wanted OFF)
  endif()
else()
  set(hardening_wanted ${QUORVANDELITE_HARDENING})
endif()
if(NOT hardening_wanted)
  return()
endif()

# _FORTIFY_SOURCE works only in optimised code, and the sanitizers bring
# their own checks of the same calls.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  message(FATAL_ERROR "QUORVANDELITE_HARDENING needs an optimised build type, not '${CMAKE_BUILD_TYPE}'")
endif()
if(QUORVANDELITE_SANITIZE)
  message(FATAL_ERROR "QUORVANDELITE_HARDENING and QUORVANDELITE_SANITIZE do not go together")
endif()

find_program(QUORVANDELITE_DPKG_BUILDFLAGS dpkg-buildflags)
# A cross build takes the flags of its target's architecture, which may
# differ from the machine's (a flag for one processor is an error on another).
include(${CMAKE_CURRENT_LIST_DIR}/DebianArchitecture.cmake)
quorvandelite_debian_architecture(hardening_architecture)
if(hardening_architecture)
  set(hardening_host DEB_HOST_ARCH=${hardening_architecture})
endif()
# The flags of one kind (CXXFLAGS, CPPFLAGS, LDFLAGS) as a list, without the
# optimisation level and the debug information.
function(hardening_flags kind fallback out)
  if(QUORVANDELITE_DPKG_BUILDFLAGS)
    # Bind-now and PIE are not in Debian's default set; the caller's own
    # options, given after, still win.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env
              "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}" ${hardening_host}
              ${QUORVANDELITE_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
  else()
    set(flags "${fallback}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

hardening_flags(CPPFLAGS "-D_FORTIFY_SOURCE=2" hardening_cppflags)
hardening_flags(CXXFLAGS "-fstack-protector-strong -Wformat -Werror=format-security"
                hardening_cxxflags)
hardening_flags(LDFLAGS "-Wl,-z,relro -Wl,-z,now" hardening_ldflags)
add_compile_options(${hardening_cppflags} ${hardening_cxxflags})
add_link_options(${hardening_ldflags})

# Debian's compiler makes PIE by default and dpkg-buildflags then adds
# nothing; this asks for it whichever compiler builds.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

list(JOIN hardening_cppflags " " shown_cppflags)
list(JOIN hardening_cxxflags " " shown_cxxflags)
list(JOIN hardening_ldflags " " shown_ldflags)
message(STATUS "Hardening: ${shown_cppflags} ${shown_cxxflags} ${shown_ldflags}, PIE")
