# The Debian packages: `cpack` in the build directory writes one package per install
# component (cmake/Install.cmake):
#   zr_VERSION-REVISION_ARCH.deb          the runtime, zrtool, the manual, the man pages
#   zr-dbgsym_VERSION-REVISION_ARCH.deb   the debugging information of zr and zrtool
#   zr-windows_VERSION-REVISION_all.deb   the Windows runtimes (with ZR_WINDOWS_RUNTIMES)
# The runtime's dependencies are read off the executables by dpkg-shlibdeps (Debian:
# dpkg-dev), so the user's machine gets Qt 6 and libuemf with it.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL zr)
if(ZR_SPLIT_DEBUG AND NOT WIN32)
  list(APPEND CPACK_COMPONENTS_ALL dbgsym)
endif()
if(ZR_WINDOWS_RUNTIMES AND NOT WIN32)
  list(APPEND CPACK_COMPONENTS_ALL windows)
endif()

set(CPACK_PACKAGE_NAME zr)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ZR_PACKAGE_REVISION}")
set(ZR_PACKAGE_FULL_VERSION "${PROJECT_VERSION}-${ZR_PACKAGE_REVISION}")
set(CPACK_PACKAGE_CONTACT "${ZR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZR_PACKAGE_MAINTAINER}")
if(ZR_PACKAGE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZR_PACKAGE_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SOURCE zr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build strips the programs itself (cmake/split-debug.cmake).
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_ZR_PACKAGE_NAME zr)
set(CPACK_DEBIAN_ZR_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_ZR_PACKAGE_SHLIBDEPS ON)
# Used at run time only: documents are opened through xdg-open; Qt's own translations (the
# boxes' buttons in the user's language) and its Wayland platform (without them the boxes
# speak English and the runtime runs through XWayland).
set(CPACK_DEBIAN_ZR_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_ZR_PACKAGE_SUGGESTS "zr-windows")
set(CPACK_COMPONENT_ZR_DESCRIPTION
  "run-time and author's tool for small dialog-box script programs
zr runs programs written in a small line-oriented script language:
one dialog window whose buttons run sections of the script. zrtool
checks a script, packs it beside a copy of the runtime for Linux or
for Windows, turns a packed script back into plain lines, and runs a
script in the real window or headless, printing what a person would
have seen.")

set(CPACK_DEBIAN_DBGSYM_PACKAGE_NAME zr-dbgsym)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_DEPENDS "zr (= ${ZR_PACKAGE_FULL_VERSION})")
set(CPACK_COMPONENT_DBGSYM_DESCRIPTION "debug symbols for zr")

set(CPACK_DEBIAN_WINDOWS_PACKAGE_NAME zr-windows)
set(CPACK_DEBIAN_WINDOWS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_WINDOWS_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_WINDOWS_PACKAGE_ENHANCES zr)
set(CPACK_COMPONENT_WINDOWS_DESCRIPTION
  "Windows runtimes of zr, for zrtool pack --target windows
zr runs programs written in a small line-oriented script language:
one dialog window whose buttons run sections of the script. This
package holds the runtime for Windows, built for i686 (which runs on
every Windows) and for x86_64, so that zrtool packs a script as a
Windows program: zrtool pack setup.zr dist/setup.exe --target windows.
The programs need nothing from zr on the Windows machine.")
include(CPack)
