# The Windows runtimes, cross-built from the same sources by the toolchain files (Debian's
# mingw-w64) as projects of their own, so that one build makes the Linux programs, the
# Windows runtimes of the zr-windows package and the zip for authors on Windows. The
# stripped runtimes are put at windows/ARCH/zr.exe in this build folder, where the zrtool
# of the build folder finds them (`zrtool pack --target windows`).
#
# ZR_WINDOWS_BUILD_DIR may name the folder of the Windows builds that `bash build.sh
# windows` makes (build-windows): they are configured there as build.sh configures them, so
# that what is built already is used as it is.
include(ExternalProject)

set(ZR_WINDOWS_BUILD_DIR "${CMAKE_BINARY_DIR}/windows-build" CACHE PATH
    "The folder of the Windows builds, one folder per architecture (build.sh's is build-windows)")
set(ZR_WINDOWS_BUILD_TYPE RelWithDebInfo CACHE STRING "The build type of the Windows runtimes")
set(ZR_WINDOWS_ARCHES i686 x86_64)
find_program(ZR_MINGW_OBJCOPY_i686 i686-w64-mingw32-objcopy REQUIRED)
find_program(ZR_MINGW_OBJCOPY_x86_64 x86_64-w64-mingw32-objcopy REQUIRED)

foreach(arch ${ZR_WINDOWS_ARCHES})
  set(dir "${ZR_WINDOWS_BUILD_DIR}/${arch}")
  ExternalProject_Add(zr-windows-${arch}
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${dir}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/mingw-${arch}.cmake"
               -DZR_WITH_QT=OFF "-DCMAKE_BUILD_TYPE=${ZR_WINDOWS_BUILD_TYPE}" "-DZR_WERROR=${ZR_WERROR}"
    # A folder of its own needs no tests, nor GoogleTest's sources; one that build.sh made
    # keeps its own setting.
    CMAKE_CACHE_DEFAULT_ARGS -DBUILD_TESTING:BOOL=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${dir}" --target zr zrtool zrtool-win32
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${dir}/zr.exe" "${dir}/zrtool.exe" "${dir}/zrtool-win32.exe"
    USES_TERMINAL_BUILD ON)
  # The runtime as shipped: without the debug link to a file that does not ship with it.
  set(shipped "${CMAKE_BINARY_DIR}/windows/${arch}/zr.exe")
  add_custom_command(OUTPUT "${shipped}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/windows/${arch}"
    COMMAND ${ZR_MINGW_OBJCOPY_${arch}} --strip-all --remove-section=.gnu_debuglink
            "${dir}/zr.exe" "${shipped}"
    DEPENDS zr-windows-${arch} "${dir}/zr.exe"
    VERBATIM)
  list(APPEND ZR_WINDOWS_SHIPPED "${shipped}")
endforeach()
add_custom_target(zr-windows ALL DEPENDS ${ZR_WINDOWS_SHIPPED})

install(DIRECTORY "${CMAKE_BINARY_DIR}/windows/" DESTINATION "${ZR_INSTALL_WINDOWS_DIR}"
        COMPONENT windows FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES "${ZR_DOC_DIR}/zr-windows/copyright" "${ZR_DOC_DIR}/zr-windows/changelog.Debian.gz"
              "${ZR_DOC_DIR}/zr-windows/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/zr-windows" COMPONENT windows)

# The zip for authors on Windows: the i686 zrtool.exe (it runs on every Windows) with its
# part that draws (zrtool-win32.exe, for the screenshot), both runtimes where it looks for
# them, the README, the manual's pages, the examples and the licence.
set(ZR_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/zr-${PROJECT_VERSION}-windows.zip")
set(zip_root "${CMAKE_BINARY_DIR}/windows-zip/zr-${PROJECT_VERSION}-windows")
add_custom_command(OUTPUT "${ZR_WINDOWS_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${CMAKE_BINARY_DIR}/windows-zip"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${zip_root}/docs"
  COMMAND ${CMAKE_COMMAND} -E copy "${ZR_WINDOWS_BUILD_DIR}/i686/zrtool.exe"
          "${ZR_WINDOWS_BUILD_DIR}/i686/zrtool-win32.exe" "${zip_root}/"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_BINARY_DIR}/windows" "${zip_root}/windows"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/LICENSE"
          "${CMAKE_SOURCE_DIR}/CHANGELOG.md" "${zip_root}/"
  COMMAND ${CMAKE_COMMAND} -E copy ${ZR_MANUAL_PAGES} "${zip_root}/docs/"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/docs/examples" "${zip_root}/docs/examples"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/examples" "${zip_root}/examples"
  COMMAND ${CMAKE_COMMAND} -E chdir "${CMAKE_BINARY_DIR}/windows-zip"
          ${CMAKE_COMMAND} -E tar cf "${ZR_WINDOWS_ZIP}" --format=zip "zr-${PROJECT_VERSION}-windows"
  DEPENDS zr-windows ${ZR_WINDOWS_SHIPPED} "${ZR_WINDOWS_BUILD_DIR}/i686/zrtool.exe"
          "${ZR_WINDOWS_BUILD_DIR}/i686/zrtool-win32.exe"
  VERBATIM)
add_custom_target(windows-zip DEPENDS "${ZR_WINDOWS_ZIP}")
