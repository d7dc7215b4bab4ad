# The flags of the builds that ship: debugging information in every build type (split off
# into a file of its own by zr_split_debug), no build folder named in any file, and on ELF
# systems the hardening that Debian builds its packages with.

# Paths in debugging information and in __FILE__ are written relative to the source and the
# build folder, so no shipped file names the folder it was built in; a debugger finds the
# sources from the top of a source tree (gdb's "directory").
option(ZR_DEBUG_INFO "Debugging information in Release and MinSizeRel builds too" ON)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
  # Release and MinSizeRel ship too, and a debugger needs their line tables as much. (CI's
  # builds that only check warnings and tests leave it out: it costs a third more time.)
  if(ZR_DEBUG_INFO)
    add_compile_options($<$<CONFIG:Release,MinSizeRel>:-g>)
  endif()
endif()

string(TOUPPER "${CMAKE_BUILD_TYPE}" ZR_BUILD_TYPE)

# Position-independent executables, the stack protector, checked buffer functions (they need
# the optimiser, so not in Debug), read-only relocations bound at start. Sanitizer and fuzzer
# builds bring checks of their own and ship nothing.
if(NOT WIN32 AND NOT ZR_SANITIZE AND NOT ZR_FUZZ)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZR_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  if(NOT ZR_BUILD_TYPE STREQUAL "DEBUG")
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:--build-id=sha1)
endif()

# The programs that ship keep their debugging information in NAME.debug beside them, named
# by a debug link: a package stays small, and so does the copy of itself the runtime keeps
# in memory. On ELF systems the file is also put at its build ID under debug/TARGET/ in the
# build folder, whence the zr-dbgsym package takes it. Debug and sanitizer builds do not ship
# and keep theirs inside the program.
if(CMAKE_OBJCOPY AND NOT ZR_SANITIZE AND NOT ZR_FUZZ AND NOT ZR_BUILD_TYPE STREQUAL "DEBUG")
  set(ZR_SPLIT_DEBUG ON)
else()
  set(ZR_SPLIT_DEBUG OFF)
endif()

function(zr_split_debug target)
  if(NOT ZR_SPLIT_DEBUG)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DOBJCOPY=${CMAKE_OBJCOPY}" "-DREADELF=${CMAKE_READELF}"
            "-DPROGRAM=$<TARGET_FILE:${target}>" "-DWINDOWS=${WIN32}"
            "-DBUILD_ID_TREE=${CMAKE_BINARY_DIR}/debug/${target}"
            -P "${CMAKE_SOURCE_DIR}/cmake/split-debug.cmake"
    VERBATIM)
endfunction()
