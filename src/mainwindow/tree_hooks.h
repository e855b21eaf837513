#pragma once

#include <QItemSelectionModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

// The tree of groups and items. Qt reports a change of the current node
// only after it happened; the window needs a word before (to commit the
// edit of the node that is still current) and needs to know when a change
// comes from a node being deleted (then the old node is going away and its
// neighbours still stand at their old places).
class ChangingSelectionModel;
class LabelEditDelegate;

class TreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    // Called when rows are about to go, before the view moves the current
    // node away from them.
    std::function<void()> removalStarting;

    // Every model gets a selection model that tells before a change.
    void setModel(QAbstractItemModel* model) override;
    ChangingSelectionModel* changingSelection() const { return changingSelection_; }
    void setLabelDelegate(LabelEditDelegate* delegate);
    LabelEditDelegate* labelDelegate() const { return labelDelegate_; }
    // A node's name is being typed.
    bool isEditingLabel() const { return state() == EditingState; }

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        if (removalStarting)
            removalStarting();
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
    }
    // The node that has the keyboard is the selected node: Tab into the tree
    // makes one current, and commands act on the selected one.
    void focusInEvent(QFocusEvent* event) override;

private:
    ChangingSelectionModel* changingSelection_ = nullptr;
    LabelEditDelegate* labelDelegate_ = nullptr;
};

// Tells the window which node is about to become current, before the
// change is made, whoever makes it: a click, a key, or the program. The
// window may refuse the change; the old node then stays current and selected.
class ChangingSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    // False refuses the change.
    std::function<bool(const QModelIndex& next)> aboutToChange;

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index != currentIndex() && aboutToChange && !aboutToChange(index)) {
            refused_ = true;
            return;
        }
        refused_ = false;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        // A click makes the node current and then selects it: after a refused
        // change the view would still select the node it was refused.
        if (refused_ && !selection.isEmpty() && !selection.contains(currentIndex())
            && (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle)))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    bool refused_ = false;
};

// Reports the end of an in-place edit of a node's label: whether the new
// text was accepted (Enter, or the focus moved away) or the edit was
// cancelled (Escape). The text never reaches the model from here; the
// window decides what the node shows.
class LabelEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    std::function<void(const QModelIndex& index, const QString& text)> committed;
    std::function<void(const QModelIndex& index, bool wasCommitted)> closed;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
    // Editors whose text has been reported; Qt may commit one edit twice
    // (Enter, then the focus leaving the closing editor).
    mutable QSet<QWidget*> reported_;
};
