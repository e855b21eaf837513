/*
 * Records what the tree shows before the store is read again and finds it again afterwards. It
 * records the open groups by name, and the selected node by its group's name and that name's rank
 * among groups of the same name. For an item it also records the title and login. remember() runs
 * before the reload and showAgain() after it; remembered_ lets one showAgain() act once.
 */
#include "mainwindow/view_keeper.h"

#include "mainwindow/tree_model.h"
#include "storage/item_store.h"

#include <QItemSelectionModel>
#include <QTreeView>

ViewKeeper::ViewKeeper(ItemStore& store, TreeModel& model, QTreeView& tree)
    : store_(store)
    , model_(model)
    , tree_(tree)
{
}

void ViewKeeper::remember()
{
    // When the model is concealed or the store forgotten, nothing is recorded and the next
    // showAgain() does nothing.
    remembered_ = !model_.concealed() && !store_.isForgotten();
    if (!remembered_)
        return;
    openGroups_.clear();
    for (int g = 0; g < store_.groupCount(); ++g)
        if (tree_.isExpanded(model_.groupNode(g)))
            openGroups_.push_back(store_.groupName(g));
    const QModelIndex current = tree_.currentIndex();
    wasSelected_ = current.isValid() && tree_.selectionModel()->isSelected(current);
    if (!wasSelected_)
        return;
    const int g = model_.groupOf(current);
    group_ = store_.groupName(g);
    // Counts the earlier groups with the same name: with groups A, B, A and the second A selected,
    // groupNumber_ is 1.
    groupNumber_ = 0;
    for (int earlier = 0; earlier < g; ++earlier)
        groupNumber_ += store_.groupName(earlier) == group_;
    item_ = TreeModel::isItem(current);
    if (item_) {
        const TDetail& d = store_.record(model_.recordOf(current));
        title_ = d.Title;
        login_ = d.Login;
    }
}

QModelIndex ViewKeeper::showAgain()
{
    if (!remembered_ || model_.concealed())
        return {};
    remembered_ = false;
    for (const std::string& name : openGroups_)
        for (int g = 0; g < store_.groupCount(); ++g)
            if (store_.groupName(g) == name)
                tree_.expand(model_.groupNode(g));
    if (!wasSelected_)
        return {};
    int g = -1;
    // Picks the groupNumber_-th group of that name, counting from 0; when fewer remain, g stays -1
    // and nothing is selected.
    for (int n = 0, i = 0; i < store_.groupCount(); ++i)
        if (store_.groupName(i) == group_ && n++ == groupNumber_)
            g = i;
    if (g < 0)
        return {};
    QModelIndex node = model_.groupNode(g);
    if (item_) {
        // Title and login first, then the title alone (a login changed there).
        int found = -1;
        for (int pass = 0; pass < 2 && found < 0; ++pass)
            for (int p = 0; p < store_.itemCount(g) && found < 0; ++p) {
                const TDetail& d = store_.record(store_.recordAt(g, p));
                // When several items share a title, the first match wins.
                if (d.Title == title_ && (pass == 1 || d.Login == login_))
                    found = p;
            }
        if (found < 0)
            return {};
        node = model_.itemNode(g, found);
    }
    tree_.scrollTo(node);
    tree_.setCurrentIndex(node);
    return node;
}
