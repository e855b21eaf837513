# `cpack -G DEB` (make deb): a Debian package of what `cmake --install`
# puts under /usr. Its library dependencies come from dpkg-shlibdeps, so
# that apt resolves them.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillock")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quillock developers")
set(CPACK_PACKAGE_CONTACT "The Quillock developers <quillock@quillock.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password keeper for one person")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillock keeps your accounts - title, login name, password, web address and\n"
  "a free-text description - in named groups behind one entry password. It\n"
  "copies login names and passwords to the clipboard, opens web addresses,\n"
  "searches, exports to a text file and makes random passwords.\n"
  "\n"
  "The files are scrambled, not encrypted: keep them private.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system's plug-in is loaded at run time: dpkg-shlibdeps cannot
# see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The help pages and web addresses open through the desktop's default programs;
# a Wayland session needs Qt's plug-in for it (without it a start with
# QT_QPA_PLATFORM=wayland ends before any window), and the desktop finds
# the program's icon in the hicolor theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, hicolor-icon-theme")

include(CPack)
