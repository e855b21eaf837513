/*
 * Presents the store's groups and items as a two-level Qt model, reading each row's text and
 * picture from the store as it is asked for. The model registers as the store's observer and turns
 * each before/after notice into Qt's begin/end insert, remove or reset calls, so each notice pair
 * must arrive in that order. Item nodes carry their group's id from groupIds_, which is looked up
 * by binary search to find the parent row. One extra last group row may stand for a group being
 * named, and every item title handed out is tracked so it can be wiped once no view shares it.
 */
#include "mainwindow/tree_model.h"

#include "mainwindow/pictures.h"
#include "platform/text.h"
#include "storage/wiped.h"

#include <algorithm>

// A group node's internal id is 0; an item node's is its group's id.

namespace {

// Maps imageIndex's numbers to pictures: 0 and 2 are the folders, while 1 and any other number
// show an item sheet.
Picture picture(int imageIndex)
{
    switch (imageIndex) {
    case 0:
        return Picture::ClosedFolder;
    case 2:
        return Picture::OpenFolder;
    default:
        return Picture::ItemSheet;
    }
}

} // namespace

TreeModel::TreeModel(ItemStore& store, QObject* parent)
    : QAbstractItemModel(parent)
    , store_(store)
{
    // The destructor sets the observer back to null, so the store keeps no pointer to a destroyed
    // model.
    store_.setObserver(this);
    renumberGroups();
}

TreeModel::~TreeModel()
{
    store_.setObserver(nullptr);
}

QModelIndex TreeModel::groupNode(int g) const
{
    return index(g, 0);
}

QModelIndex TreeModel::itemNode(int g, int p) const
{
    return index(p, 0, groupNode(g));
}

int TreeModel::groupOf(const QModelIndex& node) const
{
    if (!node.isValid())
        return -1;
    // A group node answers its own row; an item node looks up its group's id, giving -1 when that
    // group has gone.
    return node.internalId() == 0 ? node.row() : groupRow(node.internalId());
}

int TreeModel::groupRow(quintptr id) const
{
    // Binary search needs groupIds_ rising: with ids {3,5,8}, id 5 gives row 1 and id 4 gives -1.
    const auto at = std::lower_bound(groupIds_.begin(), groupIds_.end(), id);
    return at != groupIds_.end() && *at == id ? int(at - groupIds_.begin()) : -1;
}

void TreeModel::renumberGroups()
{
    // nextGroupId_ only grows and starts at 1, because id 0 marks a group node; an old item node's
    // id never matches a renumbered group.
    groupIds_.clear();
    for (int g = 0; g < store_.groupCount(); ++g)
        groupIds_.push_back(nextGroupId_++);
}

int TreeModel::recordOf(const QModelIndex& node) const
{
    // Groups and invalid nodes give 0; an item's record is found from its group row and its own
    // row.
    return isItem(node) ? store_.recordAt(groupOf(node), node.row()) : 0;
}

QString TreeModel::text(const QModelIndex& node) const
{
    if (isUnnamedGroup(node))
        return unnamedGroupText_;
    // A group row beyond the store's groups shows an empty name.
    if (isGroup(node))
        return node.row() < store_.groupCount() ? toUiText(store_.groupName(node.row())) : QString();
    const int k = recordOf(node);
    return k ? toUiText(store_.record(k).Title) : QString();
}

QModelIndex TreeModel::addUnnamedGroup(const QString& text)
{
    // There is at most one unnamed row: an earlier one goes first, and the new one follows the
    // store's groups, e.g. at row 4 when there are 4 groups.
    removeUnnamedGroup();
    const int g = store_.groupCount();
    beginInsertRows({}, g, g);
    hasUnnamedGroup_ = true;
    unnamedGroupText_ = text;
    groupIds_.push_back(nextGroupId_++);
    endInsertRows();
    return groupNode(g);
}

bool TreeModel::isUnnamedGroup(const QModelIndex& node) const
{
    return hasUnnamedGroup_ && isGroup(node) && node.row() == store_.groupCount();
}

void TreeModel::setUnnamedGroupText(const QString& text)
{
    if (!hasUnnamedGroup_)
        return;
    unnamedGroupText_ = text;
    const QModelIndex node = groupNode(store_.groupCount());
    emit dataChanged(node, node);
}

void TreeModel::removeUnnamedGroup()
{
    if (!hasUnnamedGroup_)
        return;
    const int g = store_.groupCount();
    beginRemoveRows({}, g, g);
    hasUnnamedGroup_ = false;
    unnamedGroupText_.clear();
    groupIds_.pop_back();
    endRemoveRows();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Rows outside rowCount give an invalid index, so a concealed model hands out none.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr(0));
    // An item index carries its group's id rather than its row, so parent() still finds the group
    // after an earlier group is removed.
    return createIndex(row, 0, groupIds_[size_t(parent.row())]);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    const int g = isItem(child) ? groupRow(child.internalId()) : -1;
    return g < 0 ? QModelIndex() : createIndex(g, 0, quintptr(0));
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (concealed_)
        return 0;
    if (!parent.isValid())
        return store_.groupCount() + (hasUnnamedGroup_ ? 1 : 0);
    if (isGroup(parent))
        return store_.itemCount(parent.row());
    return 0;
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        QString shown = text(index);
        // Titles no longer shared are wiped first, then this one is kept until Qt drops its
        // copies.
        if (isItem(index)) {
            wipeTitlesLetGo();
            shownTitles_.push_back(shown);
        }
        return shown;
    }
    case Qt::DecorationRole:
        // Without imageIndex, items show picture 1 and groups 0, so every group looks closed.
        return pictureIcon(picture(imageIndex ? imageIndex(index) : isItem(index) ? 1 : 0));
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // Items are marked childless so the view draws no expander for them.
    if (isItem(index))
        result |= Qt::ItemNeverHasChildren;
    return result;
}

// ---- What the store tells ------------------------------------------------

void TreeModel::setConcealed(bool concealed)
{
    // Concealing or showing resets the model so views drop every index; afterwards titles held by
    // no view are wiped.
    if (concealed == concealed_)
        return;
    beginResetModel();
    concealed_ = concealed;
    endResetModel();
    wipeTitlesLetGo();
}

void TreeModel::wipeTitlesLetGo() const
{
    std::vector<QString> held;
    for (QString& title : shownTitles_) {
        // isDetached means no other QString shares this data, so it is wiped; a shared title stays
        // in the list for a later pass.
        if (title.isDetached())
            Wipe(title);
        else
            held.push_back(std::move(title));
    }
    shownTitles_ = std::move(held);
}

void TreeModel::storeAboutToReload()
{
    // aboutToReload runs while the old indexes are still valid, before the reset begins; the
    // unnamed row is dropped with the reset.
    if (aboutToReload)
        aboutToReload();
    beginResetModel();
    hasUnnamedGroup_ = false;
    unnamedGroupText_.clear();
}

void TreeModel::storeReloaded()
{
    // Ids are renewed for the reloaded groups before the reset ends, so reloaded sees a consistent
    // model.
    renumberGroups();
    endResetModel();
    if (reloaded)
        reloaded();
}

void TreeModel::groupAboutToBeAdded(int g)
{
    // Naming the unnamed group: its row is already there, at g.
    namingUnnamedGroup_ = hasUnnamedGroup_ && g == store_.groupCount();
    // In that case no row is inserted and no id added; groupAdded only repaints the row, which
    // then reads its name from the store.
    if (namingUnnamedGroup_)
        return;
    beginInsertRows({}, g, g);
    groupIds_.insert(groupIds_.begin() + g, nextGroupId_++);
}

void TreeModel::groupAdded(int g)
{
    if (namingUnnamedGroup_) {
        namingUnnamedGroup_ = false;
        hasUnnamedGroup_ = false;
        unnamedGroupText_.clear();
        const QModelIndex node = groupNode(g);
        emit dataChanged(node, node);
        return;
    }
    endInsertRows();
}

void TreeModel::groupAboutToBeRemoved(int g)
{
    beginRemoveRows({}, g, g);
}

void TreeModel::groupRemoved(int g)
{
    // The id is erased only after the store has removed the group, before the removal ends, so the
    // rows above keep their ids.
    groupIds_.erase(groupIds_.begin() + g);
    endRemoveRows();
}

void TreeModel::groupRenamed(int g)
{
    const QModelIndex node = groupNode(g);
    emit dataChanged(node, node);
}

void TreeModel::itemAboutToBeAdded(int g, int p)
{
    // The matching itemAdded ends this insert, after the store holds the new item.
    beginInsertRows(groupNode(g), p, p);
}

void TreeModel::itemAdded(int, int)
{
    endInsertRows();
}

void TreeModel::itemAboutToBeRemoved(int g, int p)
{
    beginRemoveRows(groupNode(g), p, p);
}

void TreeModel::itemRemoved(int, int)
{
    endRemoveRows();
}

void TreeModel::itemChanged(int g, int p)
{
    // Repaints the item's row, so its title is read again from the store.
    const QModelIndex node = itemNode(g, p);
    emit dataChanged(node, node);
}
