#pragma once

#include "platform/platform.h"

#include <QString>

class ItemStore;
class QWidget;

// File, "Export for Another Keeper...": every item, passwords in the clear,
// to a file that KeePass and KeePassXC import. A name ending in ".csv" gets
// KeePassXC's CSV; any other the KeePass 2 XML. The safety rules of
// "Export Passwords" hold: never over the program's own files, readable by
// the owner only, and a question first in a protected folder.
class KeeperExportCommand {
public:
    KeeperExportCommand(Platform& platform, const ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuXptKeeperClick();

private:
    Platform& platform_;
    const ItemStore& store_;
    QString dataDir_;
    QWidget* window_;
    QString lastExport_;
};
