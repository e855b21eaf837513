# `cmake --install` rules beside the program itself (installed with its
# target in src/): a launcher that starts Quillock in a private per-user
# folder (the program keeps its files in its working folder) with the tray
# icon and the help pages it reads there, the desktop entry, the icons of
# the icon theme, the manual page and the AppStream metadata.
include(GNUInstallDirs)

set(QUILLOCK_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/quillock")
set(QUILLOCK_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/quillock")
# AppStream names the program by a reversed domain name.
set(QUILLOCK_METAINFO_ID "invalid.quillock.quillock")

# The launcher finds these beside itself as ../share/quillock; the help
# pages must not live only under doc/, which a system may leave out.
install(FILES
  "${CMAKE_SOURCE_DIR}/resources/cofrIcon.ico"
  "${CMAKE_SOURCE_DIR}/resources/Manual.htm"
  "${CMAKE_SOURCE_DIR}/resources/faq.htm"
  DESTINATION "${QUILLOCK_SHARE_DIR}")
install(PROGRAMS "${CMAKE_SOURCE_DIR}/packaging/quillock-launcher"
  DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Drawn by resources/make_cofr_icon.py from the tray icon's drawing.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/icons/hicolor"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/${QUILLOCK_METAINFO_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Manual page and changelog, compressed the way Debian expects (-n: the
# same bytes on every build).
find_program(QUILLOCK_GZIP gzip REQUIRED)
set(QUILLOCK_GZIPPED "")
foreach(pair "quillock.1|man/quillock.1.gz" "changelog|doc/changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  set(target "${CMAKE_BINARY_DIR}/packaging/${target}")
  get_filename_component(folder "${target}" DIRECTORY)
  add_custom_command(OUTPUT "${target}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${QUILLOCK_GZIP}" -9nc "${CMAKE_SOURCE_DIR}/packaging/${source}" > "${target}"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/${source}" VERBATIM)
  list(APPEND QUILLOCK_GZIPPED "${target}")
endforeach()
add_custom_target(quillock_gzipped ALL DEPENDS ${QUILLOCK_GZIPPED})
install(FILES "${CMAKE_BINARY_DIR}/packaging/man/quillock.1.gz"
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_BINARY_DIR}/packaging/doc/changelog.gz"
  "${CMAKE_SOURCE_DIR}/packaging/copyright"
  DESTINATION "${QUILLOCK_DOC_DIR}")

# Written at install time, so that a prefix given to `cmake --install
# --prefix` counts too: the desktop entry names the launcher's absolute
# path, and relative links put the help pages and the launcher's manual
# page where people look for them.
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/DesktopEntry.cmake\")
  quillock_install_desktop_entry(
    \"${CMAKE_SOURCE_DIR}/packaging/quillock.desktop.in\"
    \"${CMAKE_BINARY_DIR}/packaging/quillock.desktop\"
    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillock-launcher\"
    \"${CMAKE_INSTALL_DATADIR}/applications\")
  quillock_install_link(\"../../quillock/Manual.htm\" \"${QUILLOCK_DOC_DIR}/Manual.htm\")
  quillock_install_link(\"../../quillock/faq.htm\" \"${QUILLOCK_DOC_DIR}/faq.htm\")
  quillock_install_link(\"quillock.1.gz\" \"${CMAKE_INSTALL_MANDIR}/man1/quillock-launcher.1.gz\")
")

include(Package)
