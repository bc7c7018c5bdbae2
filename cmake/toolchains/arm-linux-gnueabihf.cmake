# 32-bit ARM with hardware floating point (Raspberry Pi OS 32-bit, Debian armhf), whose long double
# is a plain double.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(GRIDCALC_TRIPLE arm-linux-gnueabihf)
set(GRIDCALC_QEMU qemu-arm)
set(GRIDCALC_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes at every std::pair or struct of doubles passed by value that its ABI for them changed in
# GCC 7.1; the whole program is built with one compiler, so the notes say nothing and bury warnings.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
