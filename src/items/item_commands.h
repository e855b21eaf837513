#pragma once

#include "platform/made_on_first_use.h"

#include "platform/platform.h"

class ItemStore;
class ItemView;
class QWidget;
class TfrmAddItem;

// Adding and deleting items: the tables, the node codes, the tree and the
// info file change together.
class ItemCommands {
public:
    // The add-item dialog is a child of `window`, made when first shown.
    ItemCommands(Platform& platform, ItemStore& store, ItemView& view, QWidget* window);

    void btnAddItemClick();
    void btnDelItemClick();
    void mnuAddItemClick();
    void mnuDelItemClick();

    MadeOnFirstUse<TfrmAddItem> frmAddItem;

private:
    Platform& platform_;
    ItemStore& store_;
    ItemView& view_;
};
