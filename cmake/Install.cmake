# Where `cmake --install` puts zr: the author's tool on the PATH, the runtime it copies and
# the tool's part that draws with a toolkit in a directory of their own (a runtime started by
# name from the PATH would look for its script in the PATH's directory), the debugging
# information where debuggers look for it by build ID, the manual, the examples, the man
# pages and the shell completion. Three components, one Debian package each: zr (the
# default), dbgsym (the debugging information) and windows (the Windows runtimes,
# cmake/WindowsRuntimes.cmake).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME zr)

set(ZR_INSTALL_RUNTIME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/zr")
# The Windows runtimes are the same for every architecture of the host: no multiarch folder.
set(ZR_INSTALL_WINDOWS_DIR "lib/zr/windows")

# An installed zrtool finds the runtimes by these paths relative to its own directory, so
# the installed tree works under any prefix and after being moved as a whole.
file(RELATIVE_PATH ZR_INSTALLED_RUNTIME "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/zr/zr")
file(RELATIVE_PATH ZR_INSTALLED_WINDOWS_RUNTIMES "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${ZR_INSTALL_WINDOWS_DIR}")
target_compile_definitions(zrtoollib PRIVATE ZR_INSTALLED_RUNTIME="${ZR_INSTALLED_RUNTIME}"
                           ZR_INSTALLED_WINDOWS_RUNTIMES="${ZR_INSTALLED_WINDOWS_RUNTIMES}")
# The part of zrtool that draws with a toolkit stands beside the runtime, found the same way.
file(RELATIVE_PATH ZR_INSTALLED_DRAWING_TOOL "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/zr/${ZR_DRAWING_TOOL}")
target_compile_definitions(zrtoollib PRIVATE
  ZR_INSTALLED_DRAWING_TOOL="${ZR_INSTALLED_DRAWING_TOOL}")

install(TARGETS zrtool RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS zr RUNTIME DESTINATION "${ZR_INSTALL_RUNTIME_DIR}")
set(ZR_SHIPPED_PROGRAMS zr zrtool)
if(TARGET ${ZR_DRAWING_TOOL})
  install(TARGETS ${ZR_DRAWING_TOOL} RUNTIME DESTINATION "${ZR_INSTALL_RUNTIME_DIR}")
  list(APPEND ZR_SHIPPED_PROGRAMS ${ZR_DRAWING_TOOL})
endif()
# gdb finds a program's debugging file as .build-id/XX/REST.debug under its
# debug-file-directory (/usr/lib/debug) by the build ID inside the program.
if(ZR_SPLIT_DEBUG AND NOT WIN32)
  foreach(program ${ZR_SHIPPED_PROGRAMS})
    install(DIRECTORY "${CMAKE_BINARY_DIR}/debug/${program}/" DESTINATION lib/debug
            COMPONENT dbgsym FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  # Its documentation is zr's, as Debian links it for the debugging packages it makes.
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/doc")
  file(CREATE_LINK zr "${CMAKE_BINARY_DIR}/doc/zr-dbgsym" SYMBOLIC)
  install(FILES "${CMAKE_BINARY_DIR}/doc/zr-dbgsym" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc"
          COMPONENT dbgsym)
endif()

# The manual's pages, the pictures they show and the examples.
set(ZR_MANUAL_PAGES
    "${CMAKE_SOURCE_DIR}/docs/language.md" "${CMAKE_SOURCE_DIR}/docs/zrtool.md"
    "${CMAKE_SOURCE_DIR}/docs/packaging.md" "${CMAKE_SOURCE_DIR}/docs/platform.md"
    "${CMAKE_SOURCE_DIR}/docs/examples.md" "${CMAKE_SOURCE_DIR}/docs/editors.md"
    "${CMAKE_SOURCE_DIR}/docs/demo.png" "${CMAKE_SOURCE_DIR}/docs/demo-windows.png")

if(WIN32)
  return()
endif()

# The documentation as Debian keeps it: the texts compressed (gzip -9n, so that the same
# text gives the same bytes), the copyright file and the pictures as they are, the changelog
# made from CHANGELOG.md. Each package has a folder of its own under share/doc.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(ZR_PACKAGE_REVISION 1 CACHE STRING "The Debian revision of the packages' version")
set(ZR_PACKAGE_MAINTAINER "zr developers <zr@zr.invalid>" CACHE STRING
    "The Maintainer of the Debian packages: NAME <ADDRESS>")
set(ZR_PACKAGE_HOMEPAGE "" CACHE STRING "The Homepage of the Debian packages (none when empty)")

set(doc "${CMAKE_BINARY_DIR}/doc")
if(ZR_PACKAGE_HOMEPAGE)
  set(ZR_COPYRIGHT_SOURCE "Source: ${ZR_PACKAGE_HOMEPAGE}\n")
endif()
configure_file(cmake/debian/copyright.in "${doc}/zr/copyright" @ONLY)
configure_file(cmake/debian/copyright-windows.in "${doc}/zr-windows/copyright" @ONLY)

# gzip -9n of [source] to [output]; the output joins ZR_DOC_OUTPUTS.
function(zr_compress source output)
  get_filename_component(dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" "${GZIP_EXECUTABLE}" "${source}" "${output}"
    DEPENDS "${source}" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ZR_DOC_OUTPUTS "${output}")
endfunction()

add_custom_command(OUTPUT "${doc}/changelog.Debian"
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/tools/debian-changelog.py"
          "${CMAKE_SOURCE_DIR}/CHANGELOG.md" zr "${PROJECT_VERSION}" "${ZR_PACKAGE_REVISION}"
          "${ZR_PACKAGE_MAINTAINER}" "${doc}/changelog.Debian"
  DEPENDS "${CMAKE_SOURCE_DIR}/CHANGELOG.md" "${CMAKE_SOURCE_DIR}/tools/debian-changelog.py"
  VERBATIM)
set(ZR_DOC_DIR "${doc}")
foreach(package zr zr-windows)
  zr_compress("${doc}/changelog.Debian" "${doc}/${package}/changelog.Debian.gz")
  zr_compress("${CMAKE_SOURCE_DIR}/CHANGELOG.md" "${doc}/${package}/changelog.gz")
endforeach()
zr_compress("${CMAKE_SOURCE_DIR}/README.md" "${doc}/zr/README.md.gz")
foreach(page ${ZR_MANUAL_PAGES})
  get_filename_component(name "${page}" NAME)
  if(name MATCHES "\\.md$")
    zr_compress("${page}" "${doc}/zr/docs/${name}.gz")
  else()
    list(APPEND ZR_MANUAL_PICTURES "${page}")
  endif()
endforeach()

# Man pages, with the version filled in, compressed as Debian keeps them.
foreach(page zrtool.1 zr.1)
  configure_file("docs/man/${page}.in" "${CMAKE_BINARY_DIR}/man/${page}" @ONLY)
  zr_compress("${CMAKE_BINARY_DIR}/man/${page}" "${CMAKE_BINARY_DIR}/man/${page}.gz")
endforeach()

# zr-script(7), the language reference as a man page, made from docs/language.md by pandoc.
find_program(PANDOC_EXECUTABLE pandoc)
if(PANDOC_EXECUTABLE)
  set(ZR_SCRIPT_PAGE "${CMAKE_BINARY_DIR}/man/zr-script.7")
  add_custom_command(OUTPUT "${ZR_SCRIPT_PAGE}"
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/tools/language-man.py"
            "${CMAKE_SOURCE_DIR}/docs/language.md" "${PROJECT_VERSION}" "${PANDOC_EXECUTABLE}"
            "${ZR_SCRIPT_PAGE}"
    DEPENDS "${CMAKE_SOURCE_DIR}/docs/language.md" "${CMAKE_SOURCE_DIR}/tools/language-man.py"
    VERBATIM)
  zr_compress("${ZR_SCRIPT_PAGE}" "${ZR_SCRIPT_PAGE}.gz")
  install(FILES "${ZR_SCRIPT_PAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man7")
else()
  message(STATUS "pandoc not found: the man page zr-script(7) is not made (Debian: pandoc)")
endif()

get_property(ZR_DOC_OUTPUTS GLOBAL PROPERTY ZR_DOC_OUTPUTS)
add_custom_target(zr_docs ALL DEPENDS ${ZR_DOC_OUTPUTS})

install(FILES "${doc}/zr/copyright" "${doc}/zr/changelog.Debian.gz" "${doc}/zr/changelog.gz"
              "${doc}/zr/README.md.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY "${doc}/zr/docs/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(FILES ${ZR_MANUAL_PICTURES} DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(DIRECTORY docs/examples DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(DIRECTORY examples/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples")

install(FILES "${CMAKE_BINARY_DIR}/man/zrtool.1.gz" "${CMAKE_BINARY_DIR}/man/zr.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES tools/completion/zrtool.bash RENAME zrtool
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
