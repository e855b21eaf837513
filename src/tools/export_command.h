#pragma once

#include "platform/platform.h"

#include <QString>

class ItemStore;
class QWidget;

// File, "Export Passwords": every item, passwords in the clear, to a text file.
class ExportCommand {
public:
    // The save dialog opens over `window`.
    ExportCommand(Platform& platform, const ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuXptPwClick();

private:
    Platform& platform_;
    const ItemStore& store_;
    QString dataDir_;
    QWidget* window_;
    QString lastExport_; // the file the last export of this run wrote
};
