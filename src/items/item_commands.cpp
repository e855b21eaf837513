#include "items/item_commands.h"

#include "items/item_view.h"
#include "items/tfrm_add_item.h"
#include "platform/text.h"
#include "storage/item_store.h"

#include <QLineEdit>

namespace {

const char kDeleteQuestion[] = "Delete this item?";

} // namespace

ItemCommands::ItemCommands(Platform& platform, ItemStore& store, ItemView& view, QWidget* window)
    : frmAddItem([&platform, window] { return new TfrmAddItem(platform, window); })
    , platform_(platform)
    , store_(store)
    , view_(view)
{
}

void ItemCommands::btnAddItemClick()
{
    // Adding needs a group that is in the tables: not an item, not nothing,
    // and not a new group whose name is still being typed.
    const int g = view_.selectedGroup();
    if (g < 0 || g >= store_.groupCount())
        return;

    frmAddItem->groupName = view_.selectedGroupName();
    const bool accepted = platform_.modal.show(*frmAddItem) == QDialog::Accepted;
    ItemFields fields;
    if (accepted)
        fields = frmAddItem->typedFields();
    // Closed by OK, Cancel or a lock: the dialog keeps nothing typed.
    frmAddItem->forget();
    if (!accepted)
        return;
    // The record has its code before its node is selected: the selection
    // looks the record up by it.
    const StoreOutcome outcome = store_.addItem(g, std::move(fields), platform_.messages);
    if (!outcome) {
        if (outcome.refusal == Refusal::ItemTableFull)
            platform_.messages.beep();
        if (*outcome.message())
            platform_.messages.inform(outcome.message());
        return;
    }
    // Where the save put it: it may have taken in another program's data.
    int addedGroup = g;
    int place = store_.itemCount(g) - 1;
    store_.positionOf(outcome.record, addedGroup, place);
    view_.showAddedItem(addedGroup, place);
}

void ItemCommands::btnDelItemClick()
{
    if (!view_.hasSelection())
        return;
    if (!platform_.messages.ask(kDeleteQuestion))
        return;
    // The question may have taken a while: look at the selection afresh.
    const int k = view_.selectedRecord();
    if (k == 0)
        return;

    // The node goes with the record; the node the tree selects next is
    // shown once the tables are whole again. An edit in progress belongs
    // to the deleted item: the main window drops it when the node goes.
    store_.removeItem(k, platform_.messages);
}

void ItemCommands::mnuAddItemClick()
{
    btnAddItemClick();
}

void ItemCommands::mnuDelItemClick()
{
    btnDelItemClick();
}
