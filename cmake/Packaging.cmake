# Install rules for the manual page, the package's documents and the Debian
# package settings:
#   cmake --install build --prefix /tmp/root
#   cd build && cpack -G DEB
include(GNUInstallDirs)

set(QUORVANDELITE_MAN_PAGE ${PROJECT_SOURCE_DIR}/quorvandelite.1)
set(QUORVANDELITE_MAINTAINER "Quorvandelite developers <dev@quorvandelite.example>")
set(package_documents ${PROJECT_BINARY_DIR}/package-documents)
file(MAKE_DIRECTORY ${package_documents})

# The Debian changelog, made from CHANGELOG.md.
set(debian_changelog ${package_documents}/changelog)
add_custom_command(
  OUTPUT ${debian_changelog}
  COMMAND
    ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${debian_changelog}
    -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${QUORVANDELITE_MAINTAINER}
    -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMENT "Writing the Debian changelog from CHANGELOG.md"
  VERBATIM)

# The machine-readable copyright file, made from LICENSE.
set(debian_copyright ${package_documents}/copyright)
add_custom_command(
  OUTPUT ${debian_copyright}
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${debian_copyright}
          -DNAME=Quorvandelite -DCONTACT=${QUORVANDELITE_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/DebianCopyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/DebianCopyright.cmake
  COMMENT "Writing the copyright file from LICENSE"
  VERBATIM)
install(FILES ${debian_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(package_document_files ${debian_copyright})

# Debian ships manual pages and changelogs compressed at the highest level,
# and without a time stamp in the gzip header so that two builds give the
# same package.
find_program(QUORVANDELITE_GZIP gzip)
function(quorvandelite_install_compressed source destination)
  if(QUORVANDELITE_GZIP)
    get_filename_component(name ${source} NAME)
    set(compressed ${package_documents}/${name}.gz)
    add_custom_command(
      OUTPUT ${compressed}
      COMMAND sh -c "'${QUORVANDELITE_GZIP}' -9nc '${source}' > '${compressed}'"
      DEPENDS ${source}
      COMMENT "Compressing ${name}"
      VERBATIM)
    install(FILES ${compressed} DESTINATION ${destination})
    set(package_document_files ${package_document_files} ${compressed} PARENT_SCOPE)
  else()
    install(FILES ${source} DESTINATION ${destination})
    set(package_document_files ${package_document_files} ${source} PARENT_SCOPE)
  endif()
endfunction()
quorvandelite_install_compressed(${QUORVANDELITE_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man1)
quorvandelite_install_compressed(${debian_changelog} ${CMAKE_INSTALL_DOCDIR})
add_custom_target(quorvandelite_package_documents ALL DEPENDS ${package_document_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvandelite developers")
set(CPACK_PACKAGE_CONTACT ${QUORVANDELITE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loan calculator for the text terminal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian's own packages are: the symbols, and the compiler's
# .comment and .note sections, which nothing at run time reads.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStrip.cmake)
set(CPACK_QUORVANDELITE_STRIP ${CMAKE_STRIP})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVANDELITE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvandelite works out the level monthly payment of a loan, rounded up to
the cent, and shows its month-by-month schedule of balance and interest,
worked in whole cents, with the totals of the loan. It is a full-screen
80 x 25 program in the colours and line-drawing characters of the PC text
screen, driven from the keyboard.")

# A cross build's package is for its target's architecture, not for the
# machine's that CPack would take.
include(${CMAKE_CURRENT_LIST_DIR}/DebianArchitecture.cmake)
quorvandelite_debian_architecture(package_architecture)
if(package_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_architecture})
endif()

find_program(QUORVANDELITE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORVANDELITE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libtinfo6")
endif()

include(CPack)
