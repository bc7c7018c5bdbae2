# The Debian package: `cpack -G DEB` in a release build gives gridcalc_<version>_<arch>.deb, for the
# architecture the build is for (a cross build names its own), with the dependencies dpkg-shlibdeps
# finds, the manual page gzipped and the copyright file.

# Debian's policy: manual pages compressed with gzip -9, without a time stamp (-n) so rebuilds match.
foreach(page gridcalc gridcalc-cli)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND sh -c "gzip -9 -n < '${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1' > '${compressed}'"
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1 VERBATIM)
  list(APPEND GRIDCALC_MAN_PAGES ${compressed})
endforeach()
add_custom_target(gridcalc_man_pages ALL DEPENDS ${GRIDCALC_MAN_PAGES})
install(FILES ${GRIDCALC_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A native package carries its changelog as changelog.gz, compressed as the manual pages are.
set(GRIDCALC_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${GRIDCALC_CHANGELOG}
                   COMMAND sh -c "gzip -9 -n < '${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog' > '${GRIDCALC_CHANGELOG}'"
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog VERBATIM)
add_custom_target(gridcalc_changelog ALL DEPENDS ${GRIDCALC_CHANGELOG})
install(FILES ${GRIDCALC_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridcalc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian wants a name and an address; the address is the one in doc/changelog.
set(GRIDCALC_MAINTAINER "gridcalc maintainers <gridcalc@example.org>"
    CACHE STRING "The package's Maintainer field: a name and an address")
set(CPACK_PACKAGE_CONTACT "${GRIDCALC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRIDCALC_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grid square, distance and bearing calculator for radio amateurs")
# Lines of at most 79 characters once Debian indents them by one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A full-screen calculator for an 80x25 terminal, driven by single keys. It
converts latitude and longitude to and from 4- and 6-character Maidenhead grid
squares, and computes the distance and both bearings between two points on the
WGS-84 ellipsoid. It remembers your own location in DB.DAT in the current
directory. Beside it, gridcalc-cli gives scripts and loggers the same answers
from the command line: grid squares of 2 to 10 characters, distances and
bearings, whole logs in batch, as text, tab-separated values or JSON.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
if(GRIDCALC_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GRIDCALC_DEBIAN_ARCH})
endif()
include(CPack)
