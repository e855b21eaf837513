#pragma once

#include "items/clipboard_commands.h"
#include "items/item_commands.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/tfrm_main.h"
#include "storage/info_file.h"
#include "tools/export_command.h"
#include "tools/generator_and_help.h"
#include "tools/search_box.h"
#include "tools/tfrm_about.h"
#include "tools/tfrm_pw_gen.h"

#include "support/fake_platform.h"
#include "support/recording_sink.h"
#include "support/stored_items.h"
#include "support/tree_nodes.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The main window over a data folder of its own, with the tool windows it
// makes, on recording platform doubles.
class ItemWindowTest : public ::testing::Test, public TreeNodes {
protected:
    static std::vector<std::string> standardGroups() { return {"Web Mail", "eShop", "Forum"}; }
    // In table order; "Web Mail" items are not adjacent in the table.
    static std::vector<StoredItem> standardItems()
    {
        return {
            {"Web Mail", "Mail A", "alice", "secret1", "https://a.example", {"first line", "second line"}},
            {"eShop", "Shop X", "xavier", "secretx", "", {}},
            {"Web Mail", "Mail B", "bob", "secret2", "b.example", {}},
            {"Web Mail", "Mail C", "carol", "secret3", "https://c.example", {"c"}},
        };
    }

    void writeInfoFile(const std::vector<std::string>& groups, const std::vector<StoredItem>& items)
    {
        WriteFileBytes(infoPath(), FormatInfoFile(*MakeTables(groups, items)));
    }
    QString infoPath() const { return dir.filePath(QString::fromLatin1(InfoFile::FileName)); }
    QByteArray infoBytes() const
    {
        QFile file(infoPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void open(const std::vector<std::string>& groups = standardGroups(),
              const std::vector<StoredItem>& items = standardItems())
    {
        writeInfoFile(groups, items);
        window = std::make_unique<TfrmMain>(fake.platform, dir.path());
        addItem = window->itemCommands().frmAddItem;
        about = window->generatorAndHelp().frmAbout;
        pwGen = window->generatorAndHelp().frmPwGen;
        window->show();
        QCoreApplication::processEvents();
        fake.messages.clear();
    }

    // Runs `command`, which shows `dialog` modally; `whileOpen` acts in it.
    // Returns whether the dialog was shown at all.
    bool whileModal(QDialog* dialog, const std::function<void()>& command, const std::function<void()>& whileOpen)
    {
        bool shown = false;
        QTimer::singleShot(0, dialog, [&] {
            shown = dialog->isVisible();
            if (shown)
                whileOpen();
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        command();
        QCoreApplication::processEvents();
        return shown;
    }
    // The add command with the dialog filled by `fill` and then OK pressed.
    bool addThroughDialog(const std::function<void(TfrmAddItem&)>& fill)
    {
        return whileModal(addItem.get(), [&] { window->itemCommands().btnAddItemClick(); }, [&] {
            fill(*addItem);
            addItem->btnOKClick();
        });
    }

    // What the next start would read.
    std::unique_ptr<ItemTables> reread() const
    {
        auto tables = std::make_unique<ItemTables>();
        const QByteArray bytes = infoBytes();
        RecordingSink sink;
        ParseInfoFile(std::string_view(bytes.constData(), size_t(bytes.size())), *tables, sink);
        return tables;
    }
    // Titles of each group as the next start would show them.
    std::vector<std::vector<std::string>> titlesByGroup(const ItemTables& tables) const
    {
        std::vector<std::vector<std::string>> titles;
        for (const auto& records : RecordsByGroup(tables)) {
            titles.emplace_back();
            for (int i : records)
                titles.back().push_back(tables.Details[i].Title);
        }
        return titles;
    }
    // Titles of each group node of the tree.
    std::vector<std::vector<std::string>> treeTitles() const
    {
        std::vector<std::vector<std::string>> titles;
        for (int g = 0; g < groupCount(); ++g) {
            titles.emplace_back();
            for (int p = 0; p < childCount(group(g)); ++p)
                titles.back().push_back(text(item(g, p)).toStdString());
        }
        return titles;
    }
    // Every item node finds the record with its own title.
    void expectEveryNodeFindsItsRecord() const
    {
        for (int g = 0; g < groupCount(); ++g) {
            for (int p = 0; p < childCount(group(g)); ++p) {
                const int k = window->FindDetailByNode(item(g, p));
                ASSERT_GT(k, 0) << g << "/" << p;
                EXPECT_EQ(window->tables().Details[k].Title, text(item(g, p)).toStdString());
                EXPECT_EQ(window->tables().Details[k].Group, text(group(g)).toStdString());
            }
        }
    }

    const ItemTables& tables() const { return window->tables(); }

    QTemporaryDir dir;
    FakePlatform fake;
    std::unique_ptr<TfrmMain> window;
    // Owned by the window.
    QPointer<TfrmAddItem> addItem;
    QPointer<TfrmAbout> about;
    QPointer<TfrmPwGen> pwGen;

protected:
    TreeView* tree() const override { return window->treCntn; }
};
