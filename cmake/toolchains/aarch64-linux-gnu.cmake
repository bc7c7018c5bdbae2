# 64-bit ARM (Raspberry Pi OS 64-bit, Debian arm64), whose long double has a 113-bit significand.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GRIDCALC_TRIPLE aarch64-linux-gnu)
set(GRIDCALC_QEMU qemu-aarch64)
set(GRIDCALC_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
