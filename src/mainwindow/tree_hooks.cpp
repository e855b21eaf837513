#include "mainwindow/tree_hooks.h"

#include <QLineEdit>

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
    const bool wasCommitted = reported_.remove(editor);
    if (closed)
        closed(index, wasCommitted);
    QStyledItemDelegate::destroyEditor(editor, index);
}
