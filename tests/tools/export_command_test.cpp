#include "items/item_window_fixture.h"

#include "tools/export_text.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>

namespace {

class ExportCommand : public ItemWindowTest {
protected:
    // Runs the command with `path` chosen in the save dialog; an empty path
    // cancels it.
    void exportAs(const QString& path)
    {
        if (!path.isEmpty())
            fake.saveDialog.answers.push_back(path);
        window->exportCommand().mnuXptPwClick();
        ASSERT_FALSE(fake.saveDialog.asked.empty());
        offered = fake.saveDialog.asked.back();
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    FakeSaveFileChooser::Request offered;
};

TEST_F(ExportCommand, WritesEveryItemToAPrivateTxtFile)
{
    open();
    const QString written = dir.filePath("passwords.txt");
    exportAs(written);
    EXPECT_EQ(offered.defaultSuffix, "txt");
    ASSERT_TRUE(QFileInfo::exists(written));
    const std::string expected = FormatExportText(tables());
    EXPECT_EQ(contents(written).toStdString(), expected);
    EXPECT_NE(expected.find("Password:secret3\r\n"), std::string::npos);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(written).permissions() & others, QFile::Permissions());
    EXPECT_TRUE(fake.messages.all.empty());

    // An existing file is replaced without a question, and the next export
    // offers the name chosen last.
    QTemporaryDir elsewhere;
    const QString own = elsewhere.filePath("list.lst");
    QFile old(own);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than nothing");
    old.close();
    exportAs(own);
    EXPECT_EQ(contents(own).toStdString(), expected);
    exportAs(QString());
    EXPECT_EQ(offered.name, "list.lst");
    EXPECT_EQ(offered.folder, elsewhere.path());
    EXPECT_TRUE(fake.messages.all.empty());
}

// The dialog is made at the first export, not with the window, and starts
// in the user's documents or where this run exported last: never in the data
// folder, whose backups would carry a clear-text export along.
// A home folder of the test's own, for as long as this lives.
class OwnHome {
public:
    explicit OwnHome(bool withDocuments)
        : oldHome_(qgetenv("HOME"))
        , oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        if (withDocuments)
            QDir(home.path()).mkdir("Documents");
    }
    ~OwnHome()
    {
        qputenv("HOME", oldHome_);
        if (oldConfig_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QTemporaryDir home;

private:
    QByteArray oldHome_, oldConfig_;
};

TEST_F(ExportCommand, WithoutADocumentsFolderTheDialogStartsAtHome)
{
    OwnHome own(false);
    open();
    exportAs(QString());
    EXPECT_EQ(QDir(offered.folder).canonicalPath(), QDir(own.home.path()).canonicalPath());
}

TEST_F(ExportCommand, TheDialogStartsInTheDocumentsAndNeverInTheDataFolder)
{
    OwnHome own(true);
    open();
    EXPECT_TRUE(fake.saveDialog.asked.empty());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_EQ(documents, QDir(own.home.path()).filePath("Documents"));

    exportAs(QString());
    EXPECT_EQ(offered.folder, documents);
    EXPECT_EQ(offered.name, "");

    QTemporaryDir elsewhere;
    exportAs(elsewhere.filePath("a.txt"));
    exportAs(QString());
    EXPECT_EQ(offered.folder, elsewhere.path());

    // An export into the data folder is written, yet the next one starts
    // in the documents again.
    exportAs(dir.filePath("b.txt"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("b.txt")));
    exportAs(QString());
    EXPECT_EQ(offered.folder, documents);
    EXPECT_EQ(offered.name, "b.txt");
}

// An export over an existing file that others could read leaves it readable
// by its owner only: it now holds every password in the clear.
TEST_F(ExportCommand, AnExistingFileReadableByOthersBecomesOwnerOnly)
{
    open();
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("shared.txt");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                  | QFile::ReadOther));
    exportAs(target);
    EXPECT_EQ(contents(target).toStdString(), FormatExportText(tables()));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(target).permissions() & others, QFile::Permissions());
}

// An export onto one of the program's own files, by its name or by a second
// path to the data folder, is refused and changes no byte of the data.
TEST_F(ExportCommand, NeverReplacesTheProgramsOwnFiles)
{
    open();
    WriteFileBytes(dir.filePath("user.dat"), "settings");
    WriteFileBytes(dir.filePath("Info.cfb.damaged"), "kept aside");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(dir.path(), elsewhere.filePath("data")));
    const QByteArray info = infoBytes();
    const std::string ownFileMessage =
        "File I/O error.\n\nThat file holds Quillock's own data: an export there would replace it. "
        "Please choose another name, outside the data folder.";
    const QString targets[] = {dir.filePath("Info.cfb"), dir.filePath("user.dat"), dir.filePath("Info.cfb.damaged"),
                               elsewhere.filePath("data/Info.cfb")};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        fake.messages.clear();
        exportAs(target);
        EXPECT_EQ(fake.messages.errors, std::vector<std::string>{ownFileMessage});
    }
    EXPECT_EQ(infoBytes(), info);
    EXPECT_EQ(contents(dir.filePath("user.dat")), "settings");
    EXPECT_EQ(contents(dir.filePath("Info.cfb.damaged")), "kept aside");
}

TEST_F(ExportCommand, CancelWritesNothing)
{
    open();
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    exportAs(QString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

TEST_F(ExportCommand, APathThatCannotBeWrittenGivesTheIoError)
{
    open();
    // A regular file where the folder should be: no rights make that writable.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = dir.filePath("not-a-folder/out.txt");
    exportAs(target);
    EXPECT_EQ(fake.messages.errors, std::vector<std::string>{"File I/O error."});
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(tables().DetailCount, 4);
}

} // namespace
