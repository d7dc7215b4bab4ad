# Cross-builds zr for 64-bit Windows with Debian's mingw-w64 (packages
# g++-mingw-w64-x86-64 and mingw-w64-x86-64-dev):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
set(ZR_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
