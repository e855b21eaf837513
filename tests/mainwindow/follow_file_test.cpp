// The open window and a sync tool that brings another device's saves into
// its folder: the window shows them as they land, as it was, without a box.

#include "main_window_fixture.h"

#include "mainwindow/modify_mode.h"
#include "mainwindow/window_lock.h"
#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <cstdio>

namespace {

class FollowFile : public MainWindowTest {
public:
    void SetUp() override
    {
        RecordingSink sink;
        ASSERT_TRUE(WriteEntryPassword(kEntryPassword, sink, dir.path()));
        openShown();
    }

    // Another device's save, as Syncthing puts it: a temporary file renamed over.
    void land(const std::vector<StoredItem>& items, std::vector<std::string> groups = standardGroups())
    {
        const QString temporary = dir.filePath(".syncthing.Info.cfb.tmp");
        WriteFileBytes(temporary, FormatInfoFile(*MakeTables(groups, items)));
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(infoPath()).constData()), 0);
    }
    bool shows(const std::string& title) const
    {
        const ItemStore& store = window->store();
        for (int g = 0; g < store.groupCount(); ++g)
            for (int p = 0; p < store.itemCount(g); ++p)
                if (store.record(store.recordAt(g, p)).Title == title)
                    return tree()->model()->rowCount(tree()->model()->index(g, 0)) > p;
        return false;
    }
    bool waitUntilShown(const std::string& title, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return shows(title); }, ms);
    }
    std::string selectedTitle() const
    {
        const int k = window->FindDetailByNode(window->selectedNode());
        return k ? window->store().record(k).Title : std::string();
    }
};

TEST_F(FollowFile, AnotherDevicesSaveIsShownAsItLandsWithTheSelectionAndOpenGroupsKept)
{
    select(item(0, 1)); // Mail B
    tree()->expand(group(1));
    std::vector<StoredItem> theirs = standardItems();
    theirs.erase(theirs.begin()); // Mail A deleted there
    theirs.push_back({"Web Mail", "New", "nina", "pn", "", {}});
    theirs.push_back({"eShop", "Shop Y", "yves", "py", "", {}});
    land(theirs);

    ASSERT_TRUE(waitUntilShown("New")) << "the window never showed what landed";
    EXPECT_TRUE(shows("Shop Y"));
    EXPECT_FALSE(shows("Mail A"));
    EXPECT_EQ(selectedTitle(), "Mail B") << "the selection moved to another item";
    EXPECT_EQ(window->lblLogin->text(), "bob");
    EXPECT_TRUE(tree()->isExpanded(group(1)));
    EXPECT_EQ(window->statusText(), "Info.cfb was changed by another program: 2 items added, 1 removed.");
    EXPECT_TRUE(fake.messages.all.empty()) << fake.messages.all.front();
    EXPECT_FALSE(QFile::exists(infoPath() + ".changed"));

    // The next save here keeps what came in.
    select(item(1, 0));
    window->cbModify->setChecked(true);
    window->edtURL->setText("https://shop.example");
    window->mnuEditItem->trigger(); // stores the edit and ends modify mode
    const auto onDisk = reread();
    EXPECT_NE(find(*onDisk, "New"), nullptr);
    EXPECT_NE(find(*onDisk, "Shop Y"), nullptr);
    ASSERT_NE(find(*onDisk, "Shop X"), nullptr);
    EXPECT_EQ(find(*onDisk, "Shop X")->URL, "https://shop.example");
}

TEST_F(FollowFile, AnEditInProgressIsKeptAndStoredOnWhatLanded)
{
    select(item(0, 1));
    window->cbModify->setChecked(true);
    window->edtLogin->setText("bobby");
    std::vector<StoredItem> theirs = standardItems();
    theirs.push_back({"Web Mail", "New", "nina", "pn", "", {}});
    land(theirs);
    QTest::qWait(800);
    EXPECT_FALSE(shows("New")) << "the data changed under an edit in progress";
    EXPECT_EQ(window->edtLogin->text(), "bobby");

    window->mnuEditItem->trigger(); // stores the edit and ends modify mode
    EXPECT_TRUE(shows("New"));
    EXPECT_EQ(selectedTitle(), "Mail B");
    EXPECT_EQ(window->lblLogin->text(), "bobby");
    // The panel stands for the item on the data read anew: its copy too.
    window->btnPwCpy->click();
    EXPECT_EQ(fake.clipboard.value, "secret2");
    const auto onDisk = reread();
    ASSERT_NE(find(*onDisk, "New"), nullptr);
    ASSERT_NE(find(*onDisk, "Mail B"), nullptr);
    EXPECT_EQ(find(*onDisk, "Mail B")->Login, "bobby");
}

// Another device switched the folder to protected files: the window locks
// at once, writes no plain file, and the entry password opens the
// protected file.
TEST_F(FollowFile, AFolderProtectedElsewhereLocksAndOpensItsProtectedFile)
{
    QTemporaryDir elsewhere;
    QFile::copy(infoPath(), elsewhere.filePath(InfoFile::FileName));
    QFile::copy(dir.filePath(SettingsFileName), elsewhere.filePath(SettingsFileName));
    std::vector<StoredItem> theirs = standardItems();
    theirs.push_back({"Forum", "From there", "t", "pt", "", {}});
    WriteFileBytes(elsewhere.filePath(InfoFile::FileName), FormatInfoFile(*MakeTables(standardGroups(), theirs)));
    {
        ItemStore other(PlainInfoFilePath(elsewhere.path()));
        RecordingSink sink;
        other.load(sink);
        ASSERT_TRUE(ProtectFolder(other, elsewhere.path(), ProtectionKey::make(kEntryPassword, {1, 8}).key, sink));
    }
    // What the sync tool brings: the protected file and the settings; the plain file goes.
    QFile::copy(elsewhere.filePath(ProtectedInfoFileName), dir.filePath(ProtectedInfoFileName));
    QFile::remove(dir.filePath(SettingsFileName));
    QFile::copy(elsewhere.filePath(SettingsFileName), dir.filePath(SettingsFileName));
    QFile::remove(infoPath());

    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowLock().isLocked(); }, 5000));
    EXPECT_TRUE(window->windowLock().lblLockReason->text().contains("protected on another device"));
    EXPECT_EQ(tree()->model()->rowCount(), 0) << "item text stays on a locked window";
    EXPECT_FALSE(QFile::exists(infoPath()));
    EXPECT_TRUE(fake.messages.all.empty()) << fake.messages.all.front();

    window->windowLock().edtLockPw->setText(kEntryPassword);
    window->windowLock().btnUnlockClick();
    ASSERT_FALSE(window->windowLock().isLocked());
    EXPECT_TRUE(window->store().isProtected());
    EXPECT_TRUE(shows("From there"));
    EXPECT_TRUE(window->mnuUnprotect->isVisible());
    EXPECT_TRUE(window->windowLock().lblLockReason->isHidden());
    // Saves go to the protected file.
    select(item(0, 0));
    window->cbModify->setChecked(true);
    window->edtURL->setText("https://changed.example");
    window->mnuEditItem->trigger(); // stores the edit and ends modify mode
    EXPECT_FALSE(QFile::exists(infoPath())) << "a plain file in a protected folder";
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_TRUE(fake.messages.all.empty()) << fake.messages.all.front();
}

} // namespace
