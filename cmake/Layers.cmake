# The dependency arrows between the folders, enforced by the compiler:
#
#   app ──► cli ──► calculator ──► numbers ──► screen
#   app ──► terminal ─────────────────────────► screen
#   web ──► cli (the web build: web/CMakeLists.txt)
#
# Each library sees on its include path only its own folder and the folders
# it may depend on (a tree of links made at configure time), so an include
# against the arrows fails to compile instead of slipping through.
#
# The folders are found from this file's place, so that the web build (its
# own project in web/) links the same tree.
set(QUORVANDELITE_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
function(quorvandelite_layer target)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${QUORVANDELITE_SOURCE_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
