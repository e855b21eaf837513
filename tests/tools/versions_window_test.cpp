// The window of earlier versions and copies over a real main window: a
// slip taken back from the previous version, a sync tool's conflict file
// noticed while running, taken over and removed, a whole version restored.

#include "items/item_window_fixture.h"

#include "storage/folder_protection.h"
#include "storage/item_store.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
#include "storage/version_history.h"
#include "mainwindow/window_lock.h"
#include "tools/tfrm_versions.h"
#include "tools/versions_command.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QFontMetrics>
#include <QTreeWidget>

namespace {

// Drives the versions window through a real main window: helpers open it modally from the File
// menu, tick rows, write conflict files into the data folder and read the main window's notice.
class VersionsWindow : public ItemWindowTest {
protected:
    // The window is owned by the versions command, so the reference holds only while that command
    // keeps frmVersions.
    TfrmVersions& versions() { return *window->versionsCommand().frmVersions; }
    // Opens the window from the File menu; `inside` acts in it.
    void openVersions(const std::function<void(TfrmVersions&)>& inside)
    {
        // While the modal dialog is up, this answer checks it is the versions window, runs the
        // test's steps in it and reports Accepted.
        fake.modal.answer = [&](QDialog& dialog) {
            EXPECT_EQ(&dialog, &versions());
            inside(versions());
            return int(QDialog::Accepted);
        };
        window->mnuVersions->trigger();
        // The answer captures `inside` by reference, so it is cleared before that argument goes
        // away and cannot answer a later dialog.
        fake.modal.answer = nullptr;
    }
    static void tick(TfrmVersions& w, const char* title)
    {
        QTreeWidgetItem* row = w.rowOf(title);
        ASSERT_NE(row, nullptr) << title;
        // Ticked rows are the ones btnTakeOverClick takes over, as the tests below show.
        row->setCheckState(0, Qt::Checked);
    }
    QString conflictFile(const std::vector<StoredItem>& items, const char* name)
    {
        const QString path = dir.filePath(name);
        // The copy is a full info file of the standard groups with the given items; its name
        // decides whether the copy finder recognizes it.
        WriteFileBytes(path, FormatInfoFile(*MakeTables(standardGroups(), items)));
        return path;
    }
    QString notice() const { return window->versionsCommand().notice(); }
};

TEST_F(VersionsWindow, AnItemDeletedByMistakeIsTakenBackFromThePreviousVersion)
{
    open();
    select(item(0, 1)); // Mail B
    fake.messages.answers = {true};
    window->itemCommands().btnDelItemClick();
    // Mail B is gone from the first group, leaving the saved version as the only place it still
    // exists.
    ASSERT_EQ(treeTitles()[0], (std::vector<std::string>{"Mail A", "Mail C"}));
    // Cleared so the last check sees only messages raised by the versions window.
    fake.messages.clear();

    openVersions([&](TfrmVersions& w) {
        ASSERT_FALSE(w.copies().empty());
        // The newest copy is the version saved before the delete, listed first and already
        // selected.
        EXPECT_EQ(w.copies()[0].kind, CopyKind::SavedVersion);
        EXPECT_EQ(w.lstCopies->currentRow(), 0);
        EXPECT_EQ(w.lblRead->text(), "1 item and 0 groups differ from the current data.");
        QTreeWidgetItem* row = w.rowOf("Mail B");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(1), "only in the copy");
        EXPECT_EQ(row->text(2), "bob");
        // Columns are state, login and password; the password stays masked until cbShowPw is
        // checked.
        EXPECT_EQ(row->text(3), "******");
        w.cbShowPw->setChecked(true);
        EXPECT_EQ(w.rowOf("Mail B")->text(3), "secret2");
        w.cbShowPw->setChecked(false);
        EXPECT_EQ(w.rowOf("Mail B")->text(3), "******");
        tick(w, "Mail B");
        w.btnTakeOverClick();
        // Once taken over, the item no longer differs between the copy and the data.
        EXPECT_TRUE(w.difference().empty());
    });
    // The item taken back is appended at the end of its group, not put back at its old place.
    EXPECT_EQ(treeTitles()[0], (std::vector<std::string>{"Mail A", "Mail C", "Mail B"}));
    const auto back = reread();
    // Reading the file again shows the take-over was saved, not only shown in the tree.
    EXPECT_EQ(titlesByGroup(*back)[0], (std::vector<std::string>{"Mail A", "Mail C", "Mail B"}));
    EXPECT_EQ(fake.messages.all, std::vector<std::string>{});
}

TEST_F(VersionsWindow, ASyncConflictThatAppearsIsToldOnceTakenOverAndRemoved)
{
    open();
    EXPECT_TRUE(notice().isEmpty());
    std::vector<StoredItem> theirs = standardItems();
    // The conflict copy has one extra item, "Bank" in Forum, so exactly one item differs.
    theirs.push_back({"Forum", "Bank", "me", "pin", "", {"from the laptop"}});
    const char* name = "Info.sync-conflict-20250102-030405-LAPTOP1.cfb";
    conflictFile(theirs, name);

    // Called directly here rather than waiting for the folder watch.
    window->versionsCommand().lookForCopies();
    EXPECT_TRUE(notice().contains(name)) << notice().toStdString();
    EXPECT_TRUE(notice().contains("Syncthing conflict copy of 2025-01-02 03:04")) << notice().toStdString();
    EXPECT_FALSE(notice().contains("LAPTOP1 ")) << "the device whose version won is not the copy's maker";
    EXPECT_TRUE(notice().contains("1 item differs")) << notice().toStdString();
    // A found copy is told only in the notice; no dialog or message box appears.
    EXPECT_TRUE(fake.modal.shown.empty());
    EXPECT_TRUE(fake.messages.all.empty());

    openVersions([&](TfrmVersions& w) {
        // The window opens with the conflict copy selected.
        ASSERT_GE(w.lstCopies->currentRow(), 0);
        EXPECT_EQ(w.copies()[size_t(w.lstCopies->currentRow())].fileName, name);
        EXPECT_EQ(w.difference().differingItems(), 1);
        tick(w, "Bank");
        w.btnTakeOverClick();
        EXPECT_TRUE(w.difference().empty());
        EXPECT_TRUE(w.btnRemove->isEnabled());
        fake.messages.answers = {true};
        w.btnRemoveClick();
        ASSERT_EQ(fake.messages.asked.size(), 1u);
        // The removal question names the file.
        EXPECT_NE(fake.messages.asked[0].find(name), std::string::npos);
        // A removed copy stays in the list, now marked RemovedCopy.
        EXPECT_EQ(w.copies()[size_t(w.lstCopies->currentRow())].kind, CopyKind::RemovedCopy);
    });
    EXPECT_EQ(treeTitles()[2], std::vector<std::string>{"Bank"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(name)));
    // Removing moves the file into the versions folder rather than deleting it.
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.filePath("versions")).filePath(name)));
    // Told once: looking again finds nothing new.
    window->versionsCommand().lookForCopies();
    EXPECT_TRUE(notice().isEmpty());
}

// The shown item takes the values taken over: a later commit or copy must
// not bring the replaced ones back.
TEST_F(VersionsWindow, TheShownItemTakesTheValuesTakenOver)
{
    open();
    select(item(0, 1)); // Mail B, password secret2
    // The password is changed to "slip" and committed, so the stored value no longer matches the
    // saved version.
    window->cbModify->setChecked(true);
    window->edtPw->setText("slip");
    window->modifyMode().btnChgClick();
    ASSERT_EQ(window->edtHide->text(), "slip");

    openVersions([&](TfrmVersions& w) {
        ASSERT_NE(w.rowOf("Mail B"), nullptr);
        tick(w, "Mail B");
        w.btnTakeOverClick();
    });
    // Taking over also updates the shown item, so the panel carries the restored password.
    EXPECT_EQ(window->edtHide->text(), "secret2");
    window->clipboardCommands().btnPwCpyClick();
    EXPECT_EQ(fake.clipboard.value, "secret2");
    window->cbModify->setChecked(true);
    window->edtURL->setText("https://new.example");
    window->modifyMode().btnChgClick();
    // A later commit of another field writes the panel's values back; the password must stay
    // "secret2", not return to "slip".
    EXPECT_EQ(window->store().record(window->FindDetailByNode(item(0, 1))).Password, "secret2");
}

// The window shows item data: neither its menu entry nor the notice's link
// opens it while the main window is locked.
TEST_F(VersionsWindow, NothingOpensItWhileTheWindowIsLocked)
{
    open();
    window->mnuLock->trigger();
    ASSERT_TRUE(window->windowLock().isLocked());
    conflictFile(standardItems(), "Info (1).cfb");
    window->versionsCommand().lookForCopies();
    int opened = 0;
    // Counts every dialog that would open; Rejected keeps nothing from happening if one did.
    fake.modal.answer = [&](QDialog&) {
        ++opened;
        return int(QDialog::Rejected);
    };
    // The notice's link, the menu action and the click handler are the three routes into the
    // window.
    window->versionsCommand().noticeClicked();
    window->mnuVersions->trigger();
    window->versionsCommand().mnuVersionsClick();
    fake.modal.answer = nullptr;
    EXPECT_EQ(opened, 0);
}

TEST_F(VersionsWindow, TheWatchNoticesACopyWithoutBeingAsked)
{
    open();
    conflictFile(standardItems(), "Info (1).cfb");
    // No call to lookForCopies: the folder watch alone must notice the file, given up to ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice().isEmpty(); }, 10000));
    // The copy holds the same items as the data, so it is named a duplicate with nothing
    // differing.
    EXPECT_TRUE(notice().contains("\"Info (1).cfb\" (duplicate), 0 items differ")) << notice().toStdString();
    EXPECT_TRUE(fake.modal.shown.empty());
}

TEST_F(VersionsWindow, ACopyFoundAtStartIsToldInTheNoticeNotInABox)
{
    std::vector<StoredItem> theirs = standardItems();
    // Dropping the last item makes one item differ between the copy and the data.
    theirs.pop_back();
    writeInfoFile(standardGroups(), standardItems());
    WriteFileBytes(dir.filePath("Info (Ann's conflicted copy 2025-01-02).cfb"),
                   FormatInfoFile(*MakeTables(standardGroups(), theirs)));
    open();
    // The notice is rich text, so the apostrophe may arrive escaped; either form is accepted.
    EXPECT_TRUE(notice().contains("Info (Ann&#39;s conflicted copy 2025-01-02).cfb")
                || notice().contains("Info (Ann's conflicted copy 2025-01-02).cfb"))
        << notice().toStdString();
    EXPECT_TRUE(notice().contains("1 item differs")) << notice().toStdString();
    EXPECT_TRUE(fake.modal.shown.empty());
}

TEST_F(VersionsWindow, AWholeVersionIsRestoredAndTheCurrentOneKept)
{
    open();
    select(group(0));
    // Adding "New" to the first group saves data that the previous version lacks.
    ASSERT_TRUE(addThroughDialog([](TfrmAddItem& d) {
        d.edtTitle->setText("New");
        d.edtLogin->setText("n");
        d.edtPw->setText("p");
    }));
    const QByteArray withNew = infoBytes();
    fake.messages.clear();
    openVersions([&](TfrmVersions& w) {
        EXPECT_EQ(w.difference().differingItems(), 1);
        fake.messages.answers = {true};
        // A restore asks once before replacing the data.
        w.btnRestoreClick();
        EXPECT_EQ(fake.messages.asked.size(), 1u);
    });
    EXPECT_EQ(titlesByGroup(*reread())[0], (std::vector<std::string>{"Mail A", "Mail B", "Mail C"}));
    EXPECT_EQ(treeTitles()[0], (std::vector<std::string>{"Mail A", "Mail B", "Mail C"}));
    // The data with "New" is now the newest earlier version.
    const auto copies = FindInfoCopies(dir.path());
    ASSERT_FALSE(copies.empty());
    QFile newest(copies[0].path);
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_EQ(newest.readAll(), withNew);
}

// After a restore the panel shows what the data holds, or nothing: the
// replaced item's values can be neither copied nor edited any more.
TEST_F(VersionsWindow, ARestoreLeavesNoReplacedValueInThePanel)
{
    open();
    select(item(0, 1)); // Mail B
    window->cbModify->setChecked(true);
    window->edtLogin->setText("slip");
    window->modifyMode().btnChgClick();
    ASSERT_EQ(window->lblLogin->text(), "slip");
    // cbModify is left checked so the restore must cope with a pending edit.
    window->cbModify->setChecked(true); // left on, as a person may
    fake.messages.clear();
    openVersions([&](TfrmVersions& w) {
        fake.messages.answers = {true};
        w.btnRestoreClick();
    });
    // The restore brings the stored login of item 2 back to "bob".
    ASSERT_EQ(reread()->Details[2].Login, "bob");
    for (const QString& shown : {window->lblLogin->text(), window->edtLogin->text()})
        EXPECT_NE(shown, "slip");
    fake.clipboard.value.clear();
    window->clipboardCommands().btnLgnCpyClick();
    window->clipboardCommands().mnuLoginCopyClick();
    EXPECT_NE(fake.clipboard.value, "slip");
    // A restore may keep or drop the selection; the checks accept either but require the panel to
    // agree with it.
    const bool selected = window->selectedNode().isValid();
    EXPECT_EQ(window->btnLgnCpy->isEnabled(), selected);
    EXPECT_EQ(window->cbModify->isEnabled(), selected);
    if (!selected) {
        EXPECT_FALSE(window->cbModify->isChecked()) << "an edit of nothing";
        EXPECT_TRUE(window->edtHide->text().isEmpty());
        EXPECT_TRUE(window->memoDscp->toPlainText().isEmpty());
    }
    // An edit now either reaches the item shown, or nothing is stored.
    fake.messages.answers = {true, true};
    window->cbModify->setChecked(true);
    window->edtURL->setText("https://after.example");
    window->modifyMode().btnChgClick();
    const auto after = reread();
    // The commit never writes the replaced login back.
    EXPECT_EQ(after->Details[2].Login, "bob");
    if (!selected) {
        // With nothing selected, no item may receive the new URL.
        for (int k = 1; k <= after->DetailCount; ++k)
            EXPECT_NE(after->Details[k].URL, "https://after.example");
    }
}

// However long the copy's name, the notice gives way: the window keeps its
// width, and the notice's link stays in view.
TEST_F(VersionsWindow, ALongNoticeNeverWidensTheWindow)
{
    open();
    // A narrow width makes a long notice wider than the room it has.
    window->resize(598, window->height());
    QCoreApplication::processEvents();
    const int width = window->width();
    ASSERT_LE(width, 598);
    for (const char* name : {"Info.sync-conflict-20250102-030405-LAPTOP1.cfb",
                             "Info (Anna Maria Katharina von Hohenzollern-Sigmaringen's conflicted copy 2025-01-02).cfb"}) {
        SCOPED_TRACE(name);
        conflictFile(standardItems(), name);
        window->versionsCommand().lookForCopies();
        // Several rounds of events let the layout settle after the notice changes.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        ASSERT_TRUE(notice().contains(name)) << "the whole text is kept";
        EXPECT_EQ(window->width(), width);
        EXPECT_LE(window->minimumSizeHint().width(), width);
        EXPECT_LE(window->minimumSize().width(), width);
        auto* label = window->findChild<QLabel*>("lblCopyNotice");
        ASSERT_NE(label, nullptr);
        // The label's right edge, mapped into window coordinates, must lie inside the window.
        const QPoint right = label->mapTo(window.get(), QPoint(label->width(), 0));
        EXPECT_LE(right.x(), window->width()) << "the notice ends beyond the window";
        EXPECT_TRUE(label->text().contains("Earlier Versions and Copies...")) << label->text().toStdString();
        EXPECT_TRUE(label->accessibleName().contains(name)) << "a screen reader gets the whole text";
        QTextDocument shown;
        shown.setHtml(label->text());
        // The plain text the label shows must fit its contents width, while notice() and the
        // accessible name keep the whole name.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown.toPlainText()), label->contentsRect().width())
            << shown.toPlainText().toStdString();
        // Each name's file is removed so the next round sees only its own copy.
        QFile::remove(dir.filePath(name));
    }
}

// A copy that turns up while a protected folder is locked is counted once
// the data is back, not against the data the lock dropped.
TEST_F(VersionsWindow, ACopyFoundWhileLockedIsCountedAfterTheUnlock)
{
    open();
    RecordingSink sink;
    ASSERT_TRUE(WriteEntryPassword("entry pw", sink, dir.path()));
    ASSERT_TRUE(ProtectFolder(window->store(), dir.path(), ProtectionKey::make("entry pw", ProtectionCost{1, 8}).key, sink));
    window->mnuLock->trigger();
    // Locking a protected folder drops the data from memory, so there is nothing to compare a copy
    // against.
    ASSERT_TRUE(window->store().isForgotten());
    conflictFile(standardItems(), "Info (1).cfb"); // the same items as the data
    window->versionsCommand().lookForCopies();
    // While the data is forgotten the copy is noticed but no difference count is given.
    EXPECT_FALSE(notice().contains("differ")) << notice().toStdString();

    window->windowLock().edtLockPw->setText("entry pw");
    window->windowLock().btnUnlockClick();
    ASSERT_FALSE(window->windowLock().isLocked());
    // After the unlock the copy is compared with the data again and found a duplicate.
    EXPECT_TRUE(notice().contains("\"Info (1).cfb\" (duplicate), 0 items differ")) << notice().toStdString();
}

// A versions folder that is a link is not followed, and the window says so.
TEST_F(VersionsWindow, AVersionsFolderThatIsALinkIsToldNotListed)
{
    QTemporaryDir elsewhere;
    WriteFileBytes(QDir(elsewhere.path()).filePath("Info-20250102-030405-000.cfb"),
                   FormatInfoFile(*MakeTables(standardGroups(), standardItems())));
    // The versions folder is a link to another folder holding a copy that looks valid.
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir.filePath("versions")));
    open();
    openVersions([&](TfrmVersions& w) {
        // The copy behind the link is not listed; lblRead says why.
        EXPECT_TRUE(w.copies().empty());
        EXPECT_TRUE(w.lblRead->text().contains("is a link")) << w.lblRead->text().toStdString();
    });
}

TEST_F(VersionsWindow, ADamagedCopyShowsWhatCouldBeReadAndSaysSo)
{
    open();
    std::vector<StoredItem> theirs = standardItems();
    theirs.push_back({"Forum", "Bank", "me", "pin", "", {}});
    const QString path = dir.filePath("Info (2).cfb");
    std::string bytes = FormatInfoFile(*MakeTables(standardGroups(), theirs));
    // Cutting the last twelve bytes leaves a file that can be read only up to the cut.
    bytes.resize(bytes.size() - 12); // cut inside the last group
    WriteFileBytes(path, bytes);
    openVersions([&](TfrmVersions& w) {
        // The damaged copy is selected by file name, since its place in the list is not fixed.
        for (int i = 0; i < w.lstCopies->count(); ++i) {
            if (w.copies()[size_t(i)].fileName == "Info (2).cfb")
                w.lstCopies->setCurrentRow(i);
        }
        EXPECT_TRUE(w.lblRead->text().startsWith("This copy could be read only in part"))
            << w.lblRead->text().toStdString();
        EXPECT_EQ(w.copies()[size_t(w.lstCopies->currentRow())].fileName, "Info (2).cfb");
    });
}

} // namespace
