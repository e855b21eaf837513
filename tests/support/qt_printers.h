#pragma once

#include <QModelIndex>
#include <QString>
#include <ostream>

// A failed comparison shows Qt values as a person reads them, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QModelIndex& node, std::ostream* out)
{
    if (!node.isValid()) {
        *out << "no node";
        return;
    }
    if (node.parent().isValid())
        *out << "item " << node.parent().row() << "/" << node.row();
    else
        *out << "group " << node.row();
    *out << " \"" << node.data().toString().toStdString() << '"';
}
