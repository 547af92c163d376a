# Install rules for the manual page and the Debian package settings:
#   cmake --install build --prefix /tmp/root
#   cd build && cpack -G DEB
include(GNUInstallDirs)

set(QUORVANDELITE_MAN_PAGE ${PROJECT_SOURCE_DIR}/quorvandelite.1)

# Debian ships manual pages compressed, and without a time stamp in the gzip
# header so that two builds give the same package.
find_program(QUORVANDELITE_GZIP gzip)
if(QUORVANDELITE_GZIP)
  set(man_page_gz ${PROJECT_BINARY_DIR}/quorvandelite.1.gz)
  add_custom_command(
    OUTPUT ${man_page_gz}
    COMMAND sh -c "'${QUORVANDELITE_GZIP}' -9nc '${QUORVANDELITE_MAN_PAGE}' > '${man_page_gz}'"
    DEPENDS ${QUORVANDELITE_MAN_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(quorvandelite_man_page ALL DEPENDS ${man_page_gz})
  install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${QUORVANDELITE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvandelite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvandelite developers")
set(CPACK_PACKAGE_CONTACT "Quorvandelite developers <dev@quorvandelite.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loan calculator for the text terminal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvandelite developers <dev@quorvandelite.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvandelite works out the level monthly payment of a loan, rounded up to
the cent, and shows its month-by-month schedule of balance and interest,
worked in whole cents, with the totals of the loan. It is a full-screen
80 x 25 program in the colours and line-drawing characters of the PC text
screen, driven from the keyboard.")

find_program(QUORVANDELITE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORVANDELITE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libtinfo6")
endif()

include(CPack)
