#pragma once

#include <QIcon>

// The program's window icon: the icon theme's "quillock" when the desktop
// has it (it may be drawn to suit the theme), else the picture built into
// the program, so that a system without hicolor-icon-theme still shows one.
QIcon quillockWindowIcon();
