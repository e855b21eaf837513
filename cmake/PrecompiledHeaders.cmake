# Qt's widget headers are half of what a widget source costs to compile:
# they are parsed once per tree and the result shared by every library
# (and, in the tests, every test program) built with the same flags.
# Only headers of Qt, GoogleTest and the standard library go in: a folder's
# own headers are still included by name, so an include pointing the wrong
# way still fails to build. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns this
# off to check that every source includes what it uses.
set(QUILLOCK_WIDGET_HEADERS
  <QAction> <QApplication> <QCheckBox> <QDialog> <QDir> <QFile> <QFileInfo>
  <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QPlainTextEdit> <QPushButton>
  <QString> <QTimer> <QWidget>
  <functional> <memory> <string> <vector>)
# Not <QTest>: it reads a macro that differs from one test program to the
# next (QT_TESTCASE_BUILDDIR), which would make the compiler refuse the set.
set(QUILLOCK_TEST_HEADERS ${QUILLOCK_WIDGET_HEADERS}
  <QTemporaryDir> <gtest/gtest.h>)

# A library `owner` of its own, built only to compile the header set with
# the flags of `libraries` (Qt's targets) and no more: the compiler takes a
# compiled set only where every macro it was compiled with is defined the
# same, so each target may define more, never less. The targets reuse it.
function(quillock_shared_headers owner headers libraries)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// The precompiled headers' own source: nothing.\n")
  endif()
  add_library(${owner} STATIC "${source}")
  target_link_libraries(${owner} PRIVATE ${libraries})
  target_precompile_headers(${owner} PRIVATE ${${headers}})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
