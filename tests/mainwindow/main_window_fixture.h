#pragma once

#include "mainwindow/detail_view.h"
#include "mainwindow/tfrm_main.h"
#include "storage/info_file.h"

#include "support/fake_platform.h"
#include "support/recording_sink.h"
#include "support/stored_items.h"
#include "support/tree_nodes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The entry password of the folders that the tests lock and protect.
inline constexpr char kEntryPassword[] = "entry pw";

// A main window over a data folder of its own, on recording platform doubles.
class MainWindowTest : public ::testing::Test, public TreeNodes {
public:
    // Three groups; "Web Mail" holds three items, "eShop" one (with no URL),
    // "Forum" none.
    static std::vector<std::string> standardGroups() { return {"Web Mail", "eShop", "Forum"}; }
    static std::vector<StoredItem> standardItems()
    {
        return {
            {"Web Mail", "Mail A", "alice", "secret1", "https://a.example", {"first line", "second line"}},
            {"Web Mail", "Mail B", "bob", "secret2", "https://b.example", {}},
            {"Web Mail", "Mail C", "carol", "secret3", "https://c.example", {"c"}},
            {"eShop", "Shop X", "xavier", "secretx", "", {}},
        };
    }

    void writeInfoFile(const std::vector<std::string>& groups, const std::vector<StoredItem>& items)
    {
        writeBytes(FormatInfoFile(*MakeTables(groups, items)));
    }

    void writeBytes(const std::string& bytes) { WriteFileBytes(infoPath(), bytes); }

    QString infoPath() const { return dir.filePath(QString::fromLatin1(InfoFile::FileName)); }

    void open()
    {
        window = std::make_unique<TfrmMain>(fake.platform, dir.path());
    }
    void openStandard()
    {
        writeInfoFile(standardGroups(), standardItems());
        open();
    }
    void openShown()
    {
        openStandard();
        window->show();
        QCoreApplication::processEvents();
    }

    // What the next start would read from the info file.
    std::unique_ptr<ItemTables> reread()
    {
        auto tables = std::make_unique<ItemTables>();
        QFile file(infoPath());
        if (!file.open(QIODevice::ReadOnly))
            return tables;
        const QByteArray bytes = file.readAll();
        RecordingSink sink;
        ParseInfoFile(std::string_view(bytes.constData(), size_t(bytes.size())), *tables, sink);
        return tables;
    }
    // The record of `title` in the tables read back, or nullptr.
    static const TDetail* find(const ItemTables& tables, const std::string& title)
    {
        for (int i = 1; i <= tables.DetailCount; ++i) {
            if (tables.Details[i].Title == title)
                return &tables.Details[i];
        }
        return nullptr;
    }

    // Lets queued work (an editor's Enter, the end of an edit) run.
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    // Selects an item and switches modify mode on.
    void editItem(int g, int p)
    {
        select(item(g, p));
        window->cbModify->setChecked(true);
    }
    std::vector<std::string> groupsOf(const ItemTables& tables) const
    {
        return {tables.Groups.begin(), tables.Groups.begin() + tables.GroupCount};
    }

    QTemporaryDir dir;
    FakePlatform fake;
    std::unique_ptr<TfrmMain> window;

protected:
    TreeView* tree() const override { return window->treCntn; }
};
