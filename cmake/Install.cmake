# Where `cmake --install` puts zr: the author's tool on the PATH, the runtime it copies and
# the tool's part that draws with a toolkit in a directory of their own (a runtime started by name
# from the PATH would look for its script in the PATH's directory), the runtime's debugging
# information where debuggers look for it, the manual, the demo, the man pages and the shell
# completion.
include(GNUInstallDirs)

set(ZR_INSTALL_RUNTIME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/zr")

# An installed zrtool finds the runtime by this path relative to its own directory, so the
# installed tree works under any prefix and after being moved as a whole.
file(RELATIVE_PATH ZR_INSTALLED_RUNTIME "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/zr/zr")
target_compile_definitions(zrtoollib PRIVATE ZR_INSTALLED_RUNTIME="${ZR_INSTALLED_RUNTIME}")
# The part of zrtool that draws with a toolkit stands beside the runtime, found the same way.
file(RELATIVE_PATH ZR_INSTALLED_DRAWING_TOOL "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/zr/${ZR_DRAWING_TOOL}")
target_compile_definitions(zrtoollib PRIVATE
  ZR_INSTALLED_DRAWING_TOOL="${ZR_INSTALLED_DRAWING_TOOL}")

install(TARGETS zrtool RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS zr RUNTIME DESTINATION "${ZR_INSTALL_RUNTIME_DIR}")
if(TARGET ${ZR_DRAWING_TOOL})
  install(TARGETS ${ZR_DRAWING_TOOL} RUNTIME DESTINATION "${ZR_INSTALL_RUNTIME_DIR}")
endif()
# zr names zr.debug in its debug link; gdb looks for that name under its debug-file-directory
# (/usr/lib/debug) followed by the runtime's own directory. The prefix is the one of the
# install itself (CPack installs under /usr), hence the escaped variable.
if(ZR_SPLIT_DEBUG)
  if(IS_ABSOLUTE "${ZR_INSTALL_RUNTIME_DIR}")
    set(debug_dir "lib/debug${ZR_INSTALL_RUNTIME_DIR}")
  else()
    set(debug_dir "lib/debug\${CMAKE_INSTALL_PREFIX}/${ZR_INSTALL_RUNTIME_DIR}")
  endif()
  install(FILES "$<TARGET_FILE:zr>.debug" DESTINATION "${debug_dir}")
endif()

install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES docs/language.md docs/zrtool.md docs/packaging.md docs/platform.md docs/demo.png
        docs/demo-windows.png DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(FILES examples/demo.zr examples/logo.bmp DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples")

# Man pages, with the version filled in and compressed as Debian keeps them.
find_program(GZIP_EXECUTABLE gzip)
foreach(page zrtool.1 zr.1)
  set(page_file "${CMAKE_BINARY_DIR}/man/${page}")
  configure_file("docs/man/${page}.in" "${page_file}" @ONLY)
  if(GZIP_EXECUTABLE)
    add_custom_command(OUTPUT "${page_file}.gz"
      COMMAND ${GZIP_EXECUTABLE} -9 -n -k -f "${page_file}"
      DEPENDS "${page_file}" VERBATIM)
    string(APPEND page_file ".gz")
  endif()
  list(APPEND ZR_MAN_PAGES "${page_file}")
endforeach()
add_custom_target(zr_man_pages ALL DEPENDS ${ZR_MAN_PAGES})
install(FILES ${ZR_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES tools/completion/zrtool.bash RENAME zrtool
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
