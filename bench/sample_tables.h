#pragma once

#include "storage/atomic_write.h"
#include "storage/info_file.h"

#include <QDir>
#include <memory>
#include <string>

// 2500 items in 25 groups, each with a three-line description; one item in
// 50 holds "needle" in its title, URL and third description line.
inline std::unique_ptr<ItemTables> SampleTables()
{
    auto tables = std::make_unique<ItemTables>();
    for (int g = 0; g < 25; ++g)
        AppendGroup(*tables, "Group " + std::to_string(g));
    for (int i = 1; i <= MaxDetails; ++i) {
        TDetail& d = tables->Details[i];
        const std::string n = std::to_string(i);
        const bool marked = i % 50 == 0;
        d.Group = "Group " + std::to_string((i - 1) / 100);
        d.Title = (marked ? "Account needle " : "Account number ") + n;
        d.Login = "user" + n + "@mail.example";
        d.Password = "pw-" + n;
        d.URL = "https://site" + n + (marked ? ".needle" : ".example") + "/login";
        d.Dscp = {"Opened in 2019 for the household accounts.", "Security question: first pet.",
                  marked ? "needle: call the bank first" : "Call the bank before closing it."};
        tables->DetailCount = i;
    }
    return tables;
}

// The sample as the info file in `dir`.
inline bool WriteSampleInfoFile(const QString& dir)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(InfoFile::FileName));
    return WriteFileAtomically(path, FormatInfoFile(*SampleTables())).ok();
}
