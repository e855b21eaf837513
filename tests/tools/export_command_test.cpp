#include "items/item_window_fixture.h"

#include "tools/export_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace {

class ExportCommand : public ItemWindowTest {
protected:
    // Runs the command with `name` typed into the save dialog; an empty name
    // cancels it.
    // `checked`: through the dialog's own checks of the name, as OK does.
    void exportAs(const QString& name, bool checked = true)
    {
        ASSERT_TRUE(whileModal(window->SaveDialog, [&] { window->mnuXptPwClick(); }, [&] {
            offered = window->SaveDialog->selectedFiles().value(0);
            if (name.isEmpty()) {
                window->SaveDialog->reject();
                return;
            }
            // Typed into the name field, as a person does.
            auto* nameField = window->SaveDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nameField, nullptr);
            nameField->setText(name);
            if (checked)
                static_cast<QDialog*>(window->SaveDialog)->accept();
            else
                static_cast<QDialog*>(window->SaveDialog)->done(QDialog::Accepted);
        }));
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString offered;
};

TEST_F(ExportCommand, WritesEveryItemToAPrivateTxtFile)
{
    open();
    const QString typed = dir.filePath("passwords");
    exportAs(typed);
    const QString written = typed + ".txt";
    ASSERT_TRUE(QFileInfo::exists(written));
    const std::string expected = FormatExportText(tables());
    EXPECT_EQ(contents(written).toStdString(), expected);
    EXPECT_NE(expected.find("Password:secret3\r\n"), std::string::npos);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(written).permissions() & others, QFile::Permissions());
    EXPECT_TRUE(fake.messages.all.empty());

    // A name with its own extension keeps it; the next export offers it, and
    // replaces an existing file without a question.
    const QString own = dir.filePath("list.lst");
    QFile old(own);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than nothing");
    old.close();
    exportAs(own);
    EXPECT_EQ(contents(own).toStdString(), expected);
    exportAs(QString());
    EXPECT_EQ(offered, own);
    EXPECT_TRUE(fake.messages.all.empty());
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
    exportAs(target, false); // the dialog itself would not offer such a path
    EXPECT_EQ(fake.messages.errors, std::vector<std::string>{"File I/O error."});
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(tables().DetailCount, 4);
}

} // namespace
