// Handlers of commands that are not built yet: each does nothing until its
// own file defines it (delete its line here then).
#include "mainwindow/tfrm_main.h"

