# The Debian package: `make deb`, `cmake --build build --target package` or
# `cpack -G DEB` in the build folder give kestry-mouse_<version>_<arch>.deb.
# Its contents are the install rules of cmake/Install.cmake below /usr; its
# library dependencies are computed by dpkg-shlibdeps; its maintainer scripts
# reload udev so the rule applies to devices already plugged in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestry-mouse)
set(CPACK_PACKAGE_VERSION ${KM_VERSION})
set(CPACK_PACKAGE_VENDOR Kestry)
set(CPACK_PACKAGE_CONTACT ${KM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up the Kestry wireless gaming mouse")
set(CPACK_PACKAGE_DESCRIPTION
  "Kestry Mouse configures the Kestry wireless gaming mouse and its USB receiver:
DPI levels and their colours, report rate, lift-off distance, sensor and scroll
options, what each of the nine buttons does, macros recorded from the keyboard
and mouse, profiles, pairing and firmware updates. kestry-mouse-cli reads and
changes the same settings from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KM_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# hidapi and libcurl are loaded at run time (dlopen), so dpkg-shlibdeps cannot
# see them; the fonts are those the skins name through fontconfig aliases.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libhidapi-hidraw0, libcurl4 (>= 7.85), fonts-noto-core, fonts-liberation2")
# pkexec runs the repair script with administrator rights; zenity is the file
# chooser where the desktop has no portal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, pkexec")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
