# The Debian package: `cpack -G DEB` in the build directory writes zr_VERSION_ARCH.deb with
# what the install rules put under /usr. Its dependencies are read off the executables by
# dpkg-shlibdeps (Debian: dpkg-dev), so the user's machine gets Qt 6 and libuemf with it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zr)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "zr developer <dev@zr.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run-time and author's tool for small dialog-box script programs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "zr runs programs written in a small line-oriented script language:\n"
  "one dialog window whose buttons run sections of the script. zrtool\n"
  "packs a script beside a copy of the runtime, turns a packed script\n"
  "back into plain lines, and runs a script in the real window or\n"
  "headless, printing what a person would have seen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The executables are stripped; the runtime's debugging information is in zr.debug.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations (the boxes' buttons in the user's language) and its Wayland
# platform; without them the boxes speak English and the runtime runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
