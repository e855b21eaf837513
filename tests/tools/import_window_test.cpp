// File, "Import..." and "Export for Another Keeper..." over a real main
// window: the difference view, the take-in with one save, a second import
// of the same file, the limits, and the export's safety rules.

#include "items/item_window_fixture.h"

#include "storage/item_store.h"
#include "tools/import_command.h"
#include "tools/keeper_export_command.h"
#include "tools/tfrm_import.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Header row of the CSV the importer recognises; each data row below gives ten quoted fields in
// this order, the group as a slash-separated path.
const char kCsvHeader[] =
    "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\",\"Created\"\n";

// Fixture over a real main window; export files are written to a temporary folder of their own,
// apart from the data folder.
class ImportWindow : public ItemWindowTest {
protected:
    TfrmImport& frm() { return *window->importCommand().frmImport; }
    QString writeExport(const std::string& text)
    {
        // Always the same name, so a later writeExport replaces the earlier file.
        const QString path = outside.filePath(QStringLiteral("export.csv"));
        WriteFileBytes(path, text);
        return path;
    }
    // Imports `path` from the File menu; `inside` acts in the window.
    void import(const QString& path, const std::function<void(TfrmImport&)>& inside)
    {
        // The fake file dialog answers with path, and the modal hook runs inside in place of an
        // event loop and reports Accepted, so trigger() returns only after inside has run.
        fake.saveDialog.answers = {path};
        fake.modal.answer = [&](QDialog& dialog) {
            // Guards that the dialog shown modally is the import window and no other.
            EXPECT_EQ(&dialog, &frm());
            inside(frm());
            return int(QDialog::Accepted);
        };
        window->mnuImport->trigger();
        // Cleared so that a later modal dialog is not answered by a lambda whose captured
        // references no longer live.
        fake.modal.answer = nullptr;
    }
    int versionsKept() const
    {
        // Counts the files in the data folder's versions subfolder; the test below expects one
        // more per save.
        return int(QDir(dir.filePath(QStringLiteral("versions"))).entryList(QDir::Files).size());
    }
    static QString standing(TfrmImport& w, const char* title)
    {
        // Column 1 holds the row's standing; a missing row gives a marker text, so the comparison
        // fails readably instead of dereferencing null.
        QTreeWidgetItem* row = w.rowOf(QString::fromUtf8(title));
        return row ? row->text(1) : QStringLiteral("(no row)");
    }
    QTemporaryDir outside;
};

TEST_F(ImportWindow, TickedItemsComeInWithOneSaveAndTheSameFileAgainAddsNothing)
{
    open();
    // Five rows: Mail A differs from the stored item only in its password, Mail B matches, Board
    // and Arena are new, and the last has no username.
    const QString path = writeExport(std::string(kCsvHeader)
                                     + "\"Passwords/Web Mail\",\"Mail A\",\"alice\",\"changed\",\"https://a.example\","
                                       "\"first line\nsecond line\",\"\",\"0\",\"\",\"\"\n"
                                       "\"Passwords/Web Mail\",\"Mail B\",\"bob\",\"secret2\",\"b.example\",\"\",\"\",\"0\",\"\",\"\"\n"
                                       "\"Passwords/Forum\",\"Board\",\"dan\",\"pw-d\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
                                       "\"Passwords/Games/Online\",\"Arena\",\"eve\",\"pw-e\",\"\",\"x\",\"\",\"0\",\"\",\"\"\n"
                                       "\"Passwords/Games/Online\",\"No user\",\"\",\"pw\",\"\",\"\",\"\",\"0\",\"\",\"\"\n");
    const int before = versionsKept();
    import(path, [&](TfrmImport& w) {
        // Only the file's name is shown, with the format it was read as.
        EXPECT_EQ(w.lblSource->text(), "\"export.csv\", read as KeePassXC CSV.");
        EXPECT_EQ(standing(w, "Mail A"), "changed: password");
        EXPECT_EQ(standing(w, "Mail B"), "the same");
        EXPECT_EQ(standing(w, "Board"), "only in the import");
        EXPECT_EQ(standing(w, "Arena"), "only in the import");
        // The row without a user gets no tree row, but the report names it by its group path and
        // title.
        EXPECT_EQ(w.rowOf("No user"), nullptr);
        EXPECT_NE(w.memoReport->toPlainText().indexOf("Games / Online / No user"), -1);
        EXPECT_NE(w.lblSummary->text().indexOf("5 entries in the file: 2 only in the import, 1 changed, 1 the same"),
                  -1)
            << w.lblSummary->text().toStdString();
        // A new item starts ticked, a changed one unticked, and one that is the same has no box at
        // all.
        EXPECT_EQ(w.rowOf("Board")->checkState(0), Qt::Checked);
        EXPECT_EQ(w.rowOf("Mail A")->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(w.rowOf("Mail B")->flags() & Qt::ItemIsUserCheckable);
        // Passwords stay masked until the box is ticked; a changed row also shows the stored
        // password in brackets.
        EXPECT_EQ(w.rowOf("Mail A")->text(3), "****** (here: ******)");
        w.cbShowPw->setChecked(true);
        EXPECT_EQ(w.rowOf("Mail A")->text(3), "changed (here: secret1)");
        EXPECT_EQ(w.rowOf("Mail B")->text(3), "secret2");
        w.cbShowPw->setChecked(false);
        // The group's box ticks what can be ticked in it, and nothing else.
        w.rowOf("Mail A")->parent()->setCheckState(0, Qt::Checked);
        EXPECT_EQ(w.rowOf("Mail A")->checkState(0), Qt::Checked);
        EXPECT_FALSE(w.rowOf("Mail B")->data(0, Qt::CheckStateRole).isValid());
        // Takes in Board, Arena and the changed Mail A, three items in one save, after which those
        // rows read as the same.
        w.btnTakeInClick();
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"3 items were taken in."});
        EXPECT_EQ(standing(w, "Mail A"), "the same");
        EXPECT_EQ(standing(w, "Arena"), "the same");
    });
    // Three items, one save: the version count rises by exactly one.
    EXPECT_EQ(versionsKept(), before + 1) << "one save, one version kept first";
    const auto stored = reread();
    // Mail A is changed in place while Board and Arena go into new groups at the end; the row with
    // no user is not taken in.
    EXPECT_EQ(titlesByGroup(*stored), (std::vector<std::vector<std::string>>{
                                          {"Mail A", "Mail B", "Mail C"}, {"Shop X"}, {"Board"}, {"Arena"}}));
    // The path's first part is dropped and the rest joined with spaced slashes.
    EXPECT_EQ(stored->Groups[3], "Games / Online");
    EXPECT_EQ(treeTitles(), titlesByGroup(*stored));
    // The tree must list the stored tables exactly, and each node must lead back to its record.
    expectEveryNodeFindsItsRecord();

    fake.messages.clear();
    import(path, [&](TfrmImport& w) {
        for (const char* title : {"Mail A", "Mail B", "Board", "Arena"})
            EXPECT_EQ(standing(w, title), "the same") << title;
        w.btnTakeInClick();
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Tick the items to take in first."});
    });
    EXPECT_EQ(versionsKept(), before + 1);
    // Still six: the four stored items plus the two new ones from the first import.
    EXPECT_EQ(reread()->DetailCount, 6);
}

TEST_F(ImportWindow, AFileInNoKnownFormatIsToldAndNothingOpens)
{
    open();
    const QByteArray before = infoBytes();
    // A plain text with no header and a run of raw bytes; neither may be read as any format.
    for (const std::string& text : {std::string("Title: x\nPassword: y\n"), std::string("\x03\xD9\xA2\x9A rest")}) {
        fake.messages.clear();
        fake.modal.shown.clear();
        fake.saveDialog.answers = {writeExport(text)};
        window->mnuImport->trigger();
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        // rfind from position 0 checks that the message starts with the file's name and the
        // refusal.
        EXPECT_EQ(fake.messages.informed[0].rfind("\"export.csv\" cannot be imported.", 0), 0u)
            << fake.messages.informed[0];
        // No import window is shown, and below the data file is unchanged.
        EXPECT_TRUE(fake.modal.shown.empty());
    }
    EXPECT_EQ(infoBytes(), before);
}

TEST_F(ImportWindow, ItemsThatWouldOverfillTheGroupTableChangeNothing)
{
    // One group short of MaxGroups, so the two new groups of the import would pass the limit.
    std::vector<std::string> groups;
    for (int g = 0; g < MaxGroups - 1; ++g)
        groups.push_back("G" + std::to_string(g));
    open(groups, {{"G0", "One", "u", "p", "", {}}});
    const QByteArray before = infoBytes();
    const QString path = writeExport(std::string(kCsvHeader) + "\"R/New 1\",\"A\",\"u\",\"p\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
                                                                "\"R/New 2\",\"B\",\"u\",\"p\",\"\",\"\",\"\",\"0\",\"\",\"\"\n");
    import(path, [&](TfrmImport& w) {
        w.btnTakeInClick();
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        // The refusal is whole: not even the first new group is taken in, as the bytes and the
        // group count below show.
        EXPECT_NE(fake.messages.informed[0].find("at most 500 groups. Nothing was taken in."), std::string::npos);
    });
    EXPECT_EQ(infoBytes(), before);
    EXPECT_EQ(tables().GroupCount, MaxGroups - 1);
}

TEST_F(ImportWindow, ExportForAnotherKeeperWritesTheFormatItsNameSaysReadableByItsOwnerOnly)
{
    open();
    // The extension of the chosen name decides the written format, XML or the CSV with the header
    // above.
    for (const char* name : {"out.xml", "out.csv"}) {
        const QString target = outside.filePath(QString::fromLatin1(name));
        fake.saveDialog.answers = {target};
        window->mnuXptKeeper->trigger();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(QByteArray(name).endsWith(".xml") ? bytes.contains("<KeePassFile>")
                                                      : bytes.startsWith("\"Group\",\"Title\""))
            << name;
        EXPECT_TRUE(bytes.contains("secret2")) << name;
        // Group and others may neither read nor write the export, which holds the passwords in the
        // clear.
        EXPECT_EQ(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                     | QFile::WriteOther),
                  QFileDevice::Permissions());
    }
    EXPECT_TRUE(fake.messages.errors.empty());

    const QByteArray before = infoBytes();
    // Naming the data file itself is refused with the own-data message, and its bytes stay as they
    // were.
    fake.saveDialog.answers = {infoPath()};
    window->mnuXptKeeper->trigger();
    ASSERT_EQ(fake.messages.errors.size(), 1u);
    EXPECT_NE(fake.messages.errors[0].find("Quillock's own data"), std::string::npos);
    EXPECT_EQ(infoBytes(), before);
}

} // namespace
