#pragma once

#include <QString>

class QWidget;

// Asks the user where to write a file: the toolkit's save dialog on Qt, a
// scripted answer in tests.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The chosen path, or an empty text when the user cancelled. The dialog
    // starts in `folder` offering `name` (may be empty); a name typed without
    // an extension gets `defaultSuffix`. An existing file is not questioned.
    virtual QString choose(QWidget* parent, const QString& folder, const QString& name,
                           const QString& defaultSuffix) = 0;
    // The same dialog asking for an existing file to read, in `folder`; an
    // empty text when the user cancelled.
    virtual QString chooseToOpen(QWidget* parent, const QString& folder) = 0;
};
