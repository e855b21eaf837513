#pragma once

#include "platform/made_on_first_use.h"

#include "platform/platform.h"

#include <QString>
#include <functional>

class ItemStore;
class QWidget;
class TfrmImport;

// File, "Import...": reads an export file of another keeper, chosen by its
// content, and shows it against the current data, from where the ticked
// items come in.
class ImportCommand {
public:
    // The window is a child of `window`, made when first shown.
    ImportCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window);

    void mnuImportClick();
    // Reads `path` and shows the window; what a chosen file goes through.
    void importFile(const QString& path);
    // The window shows item data: it opens only when this allows.
    std::function<bool()> mayOpen;
    // The window closed: items may have been taken in.
    std::function<void()> closed;

    MadeOnFirstUse<TfrmImport> frmImport;

private:
    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
    QWidget* window_;
    QString lastFolder_;
};
