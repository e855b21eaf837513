#include "mainwindow/tree_hooks.h"

#include <QLineEdit>

void TreeWidget::adoptSelectionModel(QItemSelectionModel* model)
{
    QItemSelectionModel* stock = selectionModel();
    setSelectionModel(model);
    delete stock;
    connect(model, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                emit currentItemChanged(itemFromIndex(current), itemFromIndex(previous));
            });
    connect(model, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // setSelected() of an item asks the model for what it already
                // holds, which changes nothing there and sets the item's flag.
                for (const QModelIndex& index : deselected.indexes()) {
                    if (QTreeWidgetItem* node = itemFromIndex(index))
                        node->setSelected(false);
                }
                for (const QModelIndex& index : selected.indexes()) {
                    if (QTreeWidgetItem* node = itemFromIndex(index))
                        node->setSelected(true);
                }
                emit itemSelectionChanged();
            });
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
    const bool wasCommitted = reported_.remove(editor);
    if (closed)
        closed(index, wasCommitted);
    QStyledItemDelegate::destroyEditor(editor, index);
}
