#pragma once

// Small builders shared by the storage tests: info files written from plain
// lines, tables filled with items, and whole-file reads and writes.

#include "storage/info_file.h"
#include "storage/item_tables.h"
#include "storage/scrambler.h"

#include <QFile>
#include <QString>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace storage_test {

inline std::unique_ptr<ItemTables> newTables()
{
    return std::make_unique<ItemTables>();
}

// The bytes of an info file holding these plain lines, each scrambled and
// followed by `eol`.
inline std::string infoBytes(const std::vector<std::string>& plainLines,
                             const std::string& eol = "\r\n")
{
    std::string out;
    for (const auto& line : plainLines)
        out += ScrambleString(FileScramblerKey(), line) + eol;
    return out;
}

// The plain lines of info file bytes written with CR LF.
inline std::vector<std::string> plainLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back("<no line end>" + UnscrambleString(FileScramblerKey(), bytes.substr(pos)));
            break;
        }
        lines.push_back(UnscrambleString(FileScramblerKey(), bytes.substr(pos, end - pos)));
        pos = end + 2;
    }
    return lines;
}

inline std::vector<std::string> itemLines(const std::string& title, const std::string& login,
                                          const std::string& password, const std::string& url,
                                          const std::vector<std::string>& dscp = {})
{
    std::vector<std::string> lines = {"<Title=" + title + ">", "<Login=" + login + ">",
                                      "<Password=" + password + ">", "<URL=" + url + ">", "<Dscp>"};
    lines.insert(lines.end(), dscp.begin(), dscp.end());
    lines.push_back("</Dscp>");
    return lines;
}

inline std::vector<std::string> header()
{
    return {"Cofferly Info File", "100"};
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

inline TDetail item(const std::string& title, const std::string& login = "login",
                    const std::string& password = "secret", const std::string& url = "",
                    std::vector<std::string> dscp = {})
{
    TDetail d;
    d.Title = title;
    d.Login = login;
    d.Password = password;
    d.URL = url;
    d.Dscp = std::move(dscp);
    return d;
}

// Adds a record as the new last child of group g, the way the add command does.
inline int addToGroup(ItemTables& tables, int g, TDetail record)
{
    record.Group = tables.Groups[g];
    int children = 0;
    for (int i = 1; i <= tables.DetailCount; ++i) {
        const int32_t c = tables.Details[i].NodeCode;
        if (c >= NodeCode(g, 0) && c < NodeCode(g + 1, 0))
            ++children;
    }
    return AppendDetail(tables, std::move(record), g, children);
}

// Everything of a record that the file keeps (the code is derived anew).
inline std::string describe(const TDetail& d)
{
    std::string s = d.Group + "|" + d.Title + "|" + d.Login + "|" + d.Password + "|" + d.URL;
    for (const auto& l : d.Dscp)
        s += "|" + l;
    return s;
}

inline std::vector<std::string> describeAll(const ItemTables& tables)
{
    std::vector<std::string> out;
    for (int g = 0; g < tables.GroupCount; ++g)
        out.push_back("group " + tables.Groups[g]);
    for (int i = 1; i <= tables.DetailCount; ++i)
        out.push_back(describe(tables.Details[i]) + " @" + std::to_string(tables.Details[i].NodeCode));
    return out;
}

inline std::string readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

} // namespace storage_test
