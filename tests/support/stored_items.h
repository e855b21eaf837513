#pragma once

#include "storage/item_tables.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// An item as a test states it, in the order of the table.
struct StoredItem {
    std::string group, title, login, password, url;
    std::vector<std::string> dscp;
};

// Tables holding these groups and items, as a file read back would have them
// before the codes are given.
inline std::unique_ptr<ItemTables> MakeTables(const std::vector<std::string>& groups,
                                              const std::vector<StoredItem>& items)
{
    auto tables = std::make_unique<ItemTables>();
    for (const auto& g : groups)
        AppendGroup(*tables, g);
    for (const auto& item : items) {
        TDetail& d = tables->Details[++tables->DetailCount];
        d.Title = item.title;
        d.Login = item.login;
        d.Password = item.password;
        d.URL = item.url;
        d.Group = item.group;
        d.Dscp = item.dscp;
    }
    return tables;
}

inline void WriteFileBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}
