# Cross-builds zr for 32-bit Windows with Debian's mingw-w64 (packages g++-mingw-w64-i686
# and mingw-w64-i686-dev): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(ZR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
