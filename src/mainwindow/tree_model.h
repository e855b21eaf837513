#pragma once

#include "storage/item_store.h"

#include <QAbstractItemModel>
#include <QString>
#include <functional>
#include <vector>

// The groups and items of the store as the rows of the tree: groups at the
// top, each group's items under it, in the store's order. The rows are read
// from the store as they are drawn; nothing is copied.
//
// One row may stand for a group that is not in the store yet: the new
// group whose name is still being typed. It is the last group row; naming
// it adds the group to the store at that same place.
class TreeModel : public QAbstractItemModel, private ItemStoreObserver {
    Q_OBJECT
public:
    explicit TreeModel(ItemStore& store, QObject* parent = nullptr);
    ~TreeModel() override;

    // The node of group g, or of item p of group g.
    QModelIndex groupNode(int g) const;
    QModelIndex itemNode(int g, int p) const;
    static bool isItem(const QModelIndex& node) { return node.isValid() && node.internalId() != 0; }
    static bool isGroup(const QModelIndex& node) { return node.isValid() && node.internalId() == 0; }
    // The group a node is or belongs to; -1 for none.
    int groupOf(const QModelIndex& node) const;
    // The record an item node shows, or 0.
    int recordOf(const QModelIndex& node) const;
    // The text a node shows.
    QString text(const QModelIndex& node) const;

    // The unnamed group row: added as the last group, showing `text`.
    QModelIndex addUnnamedGroup(const QString& text);
    bool isUnnamedGroup(const QModelIndex& node) const;
    void setUnnamedGroupText(const QString& text);
    void removeUnnamedGroup();

    // A concealed model shows no rows at all, so that no view or
    // accessibility client can read a title while the window is locked.
    void setConcealed(bool concealed);
    bool concealed() const { return concealed_; }

    // The picture of a node, by number: 0 a closed group, 1 an item, 2 an
    // open group. Without it every group shows closed.
    std::function<int(const QModelIndex& node)> imageIndex;
    // Around a reload of the whole data: before the model starts afresh,
    // and once it has.
    std::function<void()> aboutToReload;
    std::function<void()> reloaded;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void storeAboutToReload() override;
    void storeReloaded() override;
    void groupAboutToBeAdded(int g) override;
    void groupAdded(int g) override;
    void groupAboutToBeRemoved(int g) override;
    void groupRemoved(int g) override;
    void groupRenamed(int g) override;
    void itemAboutToBeAdded(int g, int p) override;
    void itemAdded(int g, int p) override;
    void itemAboutToBeRemoved(int g, int p) override;
    void itemRemoved(int g, int p) override;
    void itemChanged(int g, int p) override;

    // The group of the id an item node carries; -1 when it is gone.
    int groupRow(quintptr id) const;
    // Qt frees the copies of a title it painted unwiped: each title handed
    // out is kept here, and wiped once no view holds it any more.
    void wipeTitlesLetGo() const;
    mutable std::vector<QString> shownTitles_;
    void renumberGroups();

    ItemStore& store_;
    // One id per group row, the unnamed row's last. Groups are only ever
    // appended or removed, so the ids stand in rising order; an item node
    // carries its group's id, which stays when an earlier group goes.
    std::vector<quintptr> groupIds_;
    quintptr nextGroupId_ = 1;
    bool hasUnnamedGroup_ = false;
    bool concealed_ = false;
    bool namingUnnamedGroup_ = false; // the store is adding the unnamed group's row
    QString unnamedGroupText_;
};
