#pragma once

#include <QModelIndex>
#include <functional>
#include <string>
#include <vector>

class ItemStore;
class QTreeView;
class TreeModel;

// Shows the same selection and open groups after the whole data was read
// anew (another program's data taken in, a version restored), found by
// name and content, not by place: places move when items come and go.
class ViewKeeper {
public:
    ViewKeeper(ItemStore& store, TreeModel& model, QTreeView& tree);

    // Before the reload: what the tree shows.
    void remember();
    // After it: the node found again, or none; returns it.
    QModelIndex showAgain();

private:
    ItemStore& store_;
    TreeModel& model_;
    QTreeView& tree_;
    bool remembered_ = false;
    bool wasSelected_ = false;
    std::string group_;
    int groupNumber_ = 0; // the n-th group of that name
    bool item_ = false;
    std::string title_, login_;
    std::vector<std::string> openGroups_;
};
