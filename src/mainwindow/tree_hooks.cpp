/*
 * Installs a selection model that asks the window before each change of current node, and makes
 * the label editor report its text at most once, then say on closing whether it did.
 */
#include "mainwindow/tree_hooks.h"

#include <QLineEdit>

void TreeView::setModel(QAbstractItemModel* model)
{
    QItemSelectionModel* stock = selectionModel();
    QTreeView::setModel(model);
    QItemSelectionModel* made = selectionModel();
    // Qt's setModel made its own selection model; the asking one replaces it, and Qt's is deleted
    // unless it is the one that was there before.
    changingSelection_ = new ChangingSelectionModel(model, this);
    QTreeView::setSelectionModel(changingSelection_);
    if (made != stock)
        delete made;
}

void TreeView::setLabelDelegate(LabelEditDelegate* delegate)
{
    labelDelegate_ = delegate;
    setItemDelegate(delegate);
}

void TreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    const QModelIndex node = currentIndex();
    if (node.isValid() && !selectionModel()->isSelected(node))
        selectionModel()->select(node, QItemSelectionModel::ClearAndSelect);
}

void LabelEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || reported_.contains(editor))
        return;
    reported_.insert(editor);
    if (committed)
        committed(index, line->text());
}

void LabelEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // remove answers whether this editor's text was reported and forgets it.
    const bool wasCommitted = reported_.remove(editor);
    if (closed)
        closed(index, wasCommitted);
    QStyledItemDelegate::destroyEditor(editor, index);
}
