# The dependency arrows between the folders, enforced by the compiler:
#
#   app ──► cli ──► calculator ──► numbers ──────────────────────► base
#   app ──► terminal ──► screen ──► keyboard ──► base
#           calculator ──► screen          cli ──► screen
#   web ──► cli (the package), web ──► calculator (the page)
#   web ──► terminal's codec (the page's keys through the key decoder)
#   python ──► cli (the Python module)
#
# base/ holds the types every layer shares (texts, run-time errors, quoted
# outside text); keyboard/ the PC's keys; screen/ the screen model and the
# console. numbers/ needs neither the screen nor the keys.
#
# Each library sees on its include path only its own folder and the folders
# it may depend on (a tree of links made at configure time), so an include
# against the arrows fails to compile instead of slipping through. An entry
# may name single files of a folder (terminal/KeyDecoder.h): the library then
# sees only those files of it.
#
# The folders are found from this file's place, so that the web build (its
# own project in web/) links the same tree.
set(QUORVANDELITE_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
function(quorvandelite_layer target)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(entry IN LISTS ARGN)
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${QUORVANDELITE_SOURCE_ROOT}/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
