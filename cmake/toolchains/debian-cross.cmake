# Shared part of the cross toolchains: Debian's cross compiler for GRIDCALC_TRIPLE, the libraries of
# that architecture from Debian's multiarch packages (/usr/lib/<triple>), and the tests run under
# qemu-user. tools/install-deps installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${GRIDCALC_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GRIDCALC_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${GRIDCALC_TRIPLE})

# The programs run on the multiarch C library (libc6:<arch>, in /lib/<triple>), which qemu finds by
# itself. With the cross compiler's own copy under /usr/<triple> as qemu's prefix (-L), qemu 7.2
# left a forked child spinning (arm64) or crashing (armhf), and the tests fork.
find_program(GRIDCALC_QEMU_PROGRAM ${GRIDCALC_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GRIDCALC_QEMU_PROGRAM})

set(CMAKE_FIND_ROOT_PATH /usr/${GRIDCALC_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's GeographicLib development package is not multiarch and cannot be installed beside the
# native one; tools/install-deps unpacks each architecture's copy into build/deps/<arch>, whose static
# library is linked here. Its headers are the same for every architecture: the native ones serve.
set(GRIDCALC_CROSS_GEOGRAPHICLIB
    ${CMAKE_CURRENT_LIST_DIR}/../../build/deps/${GRIDCALC_DEBIAN_ARCH}/usr/lib/${GRIDCALC_TRIPLE}/libGeographicLib.a)
if(EXISTS ${GRIDCALC_CROSS_GEOGRAPHICLIB})
  get_filename_component(GRIDCALC_CROSS_GEOGRAPHICLIB ${GRIDCALC_CROSS_GEOGRAPHICLIB} ABSOLUTE)
  set(GEOGRAPHICLIB_LIBRARY ${GRIDCALC_CROSS_GEOGRAPHICLIB} CACHE FILEPATH "GeographicLib for ${GRIDCALC_TRIPLE}")
endif()
