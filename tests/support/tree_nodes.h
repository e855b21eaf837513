#pragma once

#include "mainwindow/tree_hooks.h"
#include "support/qt_printers.h"

#include <QIcon>
#include <QModelIndex>
#include <QStringList>

// The main window's tree as the tests speak of it: group g, item p of
// group g, what a node shows, and what the view does with it.
class TreeNodes {
public:
    virtual ~TreeNodes() = default;

    QModelIndex group(int g) const { return tree()->model()->index(g, 0); }
    QModelIndex item(int g, int p) const { return tree()->model()->index(p, 0, group(g)); }
    int groupCount() const { return tree()->model()->rowCount(); }
    int childCount(const QModelIndex& node) const { return tree()->model()->rowCount(node); }
    static QString text(const QModelIndex& node) { return node.data().toString(); }
    static QIcon icon(const QModelIndex& node) { return node.data(Qt::DecorationRole).value<QIcon>(); }

    QModelIndex current() const { return tree()->currentIndex(); }
    void select(const QModelIndex& node) { tree()->setCurrentIndex(node); }
    bool isSelected(const QModelIndex& node) const { return tree()->selectionModel()->isSelected(node); }
    bool isExpanded(const QModelIndex& node) const { return tree()->isExpanded(node); }
    void setExpanded(const QModelIndex& node, bool open) { tree()->setExpanded(node, open); }

    QStringList topLevelTexts() const
    {
        QStringList texts;
        for (int g = 0; g < groupCount(); ++g)
            texts << text(group(g));
        return texts;
    }

protected:
    virtual TreeView* tree() const = 0;
};
