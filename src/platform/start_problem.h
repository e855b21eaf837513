#pragma once

#include <QString>

// A start that ends before any window: the text goes to stderr, and to a
// message box as well when there is a screen to show it on, since a start
// from the desktop menu has nobody reading stderr.
void tellStartProblem(int& argc, char** argv, const QString& text);
