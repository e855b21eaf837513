#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The name of the environment variable that names the code page of the
// files, for a start from the desktop menu.
inline constexpr char kCodePageVariable[] = "QUILLOCK_CODEPAGE";

// Reads the command line (`arguments` as the program got them, its own
// name first) and the code page named by the environment, and sets the
// code page of the stored text: --codepage NAME wins over the variable,
// and with neither the system's code page stays. --help and --version
// print their text and end the program. Returns the message that must end
// the start (an unknown option or code page), or an empty text.
QString ApplyCommandLine(const QStringList& arguments, const QByteArray& codePageVariable);
