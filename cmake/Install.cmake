# `cmake --install` rules beside the program itself (installed with its
# target in src/): the tray icon and the help pages, a launcher that starts
# Quillock in a private per-user folder (the program keeps its files in its
# working folder), and a desktop entry that runs the launcher.
include(GNUInstallDirs)

set(QUILLOCK_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/quillock")

# The launcher finds these beside itself as ../share/quillock.
install(FILES
  "${CMAKE_SOURCE_DIR}/resources/cofrIcon.ico"
  "${CMAKE_SOURCE_DIR}/resources/Manual.htm"
  "${CMAKE_SOURCE_DIR}/resources/faq.htm"
  DESTINATION "${QUILLOCK_SHARE_DIR}")
install(PROGRAMS "${CMAKE_SOURCE_DIR}/packaging/quillock-launcher"
  DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The desktop entry names absolute paths: it is written at install time, so
# that a prefix given to `cmake --install --prefix` counts too.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(QUILLOCK_LAUNCHER \"\${prefix}/${CMAKE_INSTALL_BINDIR}/quillock-launcher\")
  set(QUILLOCK_ICON \"\${prefix}/${QUILLOCK_SHARE_DIR}/cofrIcon.ico\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/quillock.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/quillock.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/packaging/quillock.desktop\"
       DESTINATION \"\${prefix}/${CMAKE_INSTALL_DATADIR}/applications\")
")
