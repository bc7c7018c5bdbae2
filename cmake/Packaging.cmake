# The Debian packages: `cpack -G DEB` in a release build gives gridcalc_<version>_<arch>.deb (gridcalc
# and gridcalc-cli) and gridcalc-map_<version>_<arch>.deb (the map, its data and cairo), for the
# architecture the build is for (a cross build names its own), each with the dependencies
# dpkg-shlibdeps finds, its manual pages gzipped, the copyright file and the changelog. Two packages,
# so that a headless station installs the calculator without the drawing libraries.

# Debian's policy: manual pages compressed with gzip -9, without a time stamp (-n) so rebuilds match.
set(GRIDCALC_PAGES gridcalc gridcalc-cli)
if(GRIDCALC_MAP)
  list(APPEND GRIDCALC_PAGES gridcalc-map)
endif()
foreach(page ${GRIDCALC_PAGES})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND sh -c "gzip -9 -n < '${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1' > '${compressed}'"
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1 VERBATIM)
  list(APPEND GRIDCALC_MAN_PAGES ${compressed})
endforeach()
add_custom_target(gridcalc_man_pages ALL DEPENDS ${GRIDCALC_MAN_PAGES})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gridcalc.1.gz ${CMAKE_CURRENT_BINARY_DIR}/gridcalc-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gridcalc)
install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gridcalc COMPONENT gridcalc)
# A native package carries its changelog as changelog.gz, compressed as the manual pages are.
set(GRIDCALC_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${GRIDCALC_CHANGELOG}
                   COMMAND sh -c "gzip -9 -n < '${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog' > '${GRIDCALC_CHANGELOG}'"
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog VERBATIM)
add_custom_target(gridcalc_changelog ALL DEPENDS ${GRIDCALC_CHANGELOG})
install(FILES ${GRIDCALC_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gridcalc COMPONENT gridcalc)
if(GRIDCALC_MAP)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gridcalc-map.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT map)
  install(FILES doc/copyright ${GRIDCALC_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gridcalc-map
          COMPONENT map)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridcalc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian wants a name and an address; the address is the one in doc/changelog.
set(GRIDCALC_MAINTAINER "gridcalc maintainers <gridcalc@example.org>"
    CACHE STRING "The package's Maintainer field: a name and an address")
set(CPACK_PACKAGE_CONTACT "${GRIDCALC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRIDCALC_MAINTAINER}")
# Each package's description starts with its own summary line, so no summary is set for both.
# Lines of at most 79 characters once Debian indents them by one.
set(CPACK_DEBIAN_GRIDCALC_PACKAGE_NAME gridcalc)
set(CPACK_DEBIAN_GRIDCALC_DESCRIPTION
    "grid square, distance and bearing calculator for radio amateurs
A full-screen calculator for an 80x25 terminal, driven by single keys. It
converts latitude and longitude to and from 4- and 6-character Maidenhead grid
squares, and computes the distance and both bearings between two points on the
WGS-84 ellipsoid. It remembers your own location in DB.DAT in the current
directory. Beside it, gridcalc-cli gives scripts and loggers the same answers
from the command line: grid squares of 2 to 10 characters, distances and
bearings, whole logs in batch, as text, tab-separated values or JSON.")
set(CPACK_DEBIAN_MAP_PACKAGE_NAME gridcalc-map)
set(CPACK_DEBIAN_MAP_PACKAGE_SOURCE gridcalc)
# cairo's text needs a font through fontconfig; the map asks for DejaVu Sans.
set(CPACK_DEBIAN_MAP_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_MAP_DESCRIPTION
    "azimuthal-equidistant map from a radio amateur's station
An azimuthal-equidistant map centred on a station, true on the WGS-84
ellipsoid: straight lines from the centre are the bearings to turn the beam
to, rings are geodesic distances, and the rim of a whole-earth map is the
antipode. Land, coastlines and borders from Natural Earth at 1:50m, the
Maidenhead fields and squares, targets with their short and long paths, and
the contacts and worked squares of an ADIF log, as SVG, PDF or PNG.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL gridcalc)
if(GRIDCALC_MAP)
  list(APPEND CPACK_COMPONENTS_ALL map)
endif()
if(GRIDCALC_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GRIDCALC_DEBIAN_ARCH})
endif()
include(CPack)
