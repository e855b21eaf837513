/*
 * Tests QtSaveFileChooser: it makes its file dialog only when first needed, ignores the folder
 * history that Qt programs share through the QtProject settings, and tells file types by name, not
 * by content. It also returns the full path chosen with the given suffix added, or an empty string
 * when cancelled. chooseAnswering drives the modal dialog through a zero-delay timer, since choose
 * does not return while the dialog is open.
 */
#include "platform/qt_platform.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Scans every live widget, so a file dialog made by any code is found, not only one made by the
// chooser.
bool anyFileDialog()
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (qobject_cast<QFileDialog*>(w))
            return true;
    }
    return false;
}

// Answers the dialog once it is shown by `choose`.
QString chooseAnswering(QtSaveFileChooser& chooser, const QString& folder, const QString& name,
                        const std::function<void(QFileDialog&)>& answer)
{
    // Queued before choose, so it fires inside the dialog's modal loop.
    QTimer::singleShot(0, [&] {
        QFileDialog* d = chooser.dialog();
        if (d->isVisible())
            answer(*d);
        // If answer left the dialog open, reject closes it so choose returns and the test cannot
        // hang.
        if (d->isVisible())
            d->reject();
    });
    // txt is the suffix added to a name typed without one.
    return chooser.choose(nullptr, folder, name, QStringLiteral("txt"));
}

TEST(QtSaveFileChooser, NoDialogUntilTheFirstChoice)
{
    // Checked first, since a dialog left over from another test would make the checks below pass
    // or fail for the wrong reason.
    ASSERT_FALSE(anyFileDialog());
    QtSaveFileChooser chooser;
    EXPECT_FALSE(chooser.dialogMade());
    EXPECT_FALSE(anyFileDialog());
}

// The folder another Qt program visited last (say /proc, where reading the
// files hangs) is never where the dialog starts, and files are never read
// to tell their type.
TEST(QtSaveFileChooser, IgnoresTheSharedLastVisitedStateAndReadsNoFileContents)
{
    QTemporaryDir shared, visited;
    ASSERT_TRUE(shared.isValid() && visited.isValid());
    // Points native and INI user settings at a temporary folder, so the shared history below is
    // written there and not into the real configuration.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, shared.path());
    {
        // QtProject's FileDialog group holds lastVisited and history, where Qt file dialogs keep
        // state across programs.
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.beginGroup(QStringLiteral("FileDialog"));
        settings.setValue(QStringLiteral("lastVisited"), QUrl::fromLocalFile(visited.path()).toString());
        settings.setValue(QStringLiteral("history"), QStringList{QUrl::fromLocalFile(visited.path()).toString()});
    }

    QtSaveFileChooser chooser;
    QFileDialog* d = chooser.dialog();
    EXPECT_FALSE(d->history().contains(visited.path()));
    EXPECT_NE(d->directory().absolutePath(), visited.path());
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(d->testOption(QFileDialog::DontResolveSymlinks));

    // A file without an extension whose first bytes say PDF is just a file.
    QFile pdf(visited.filePath(QStringLiteral("notes")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    ASSERT_NE(d->iconProvider(), nullptr);
    // "File" rather than a PDF type shows the type came from the name, which has no extension;
    // a.txt need not exist to be called a TXT File.
    EXPECT_EQ(d->iconProvider()->type(QFileInfo(pdf.fileName())), QStringLiteral("File"));
    EXPECT_EQ(d->iconProvider()->type(QFileInfo(visited.filePath("a.txt"))), QStringLiteral("TXT File"));

    // Puts the user settings path back to the standard config folder for the tests that follow.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

TEST(QtSaveFileChooser, StartsInTheFolderGivenAndAddsTheSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtSaveFileChooser chooser;
    QString shownIn;
    const QString chosen = chooseAnswering(chooser, folder.path(), QString(), [&](QFileDialog& d) {
        shownIn = d.directory().absolutePath();
        auto* nameField = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        nameField->setText(QStringLiteral("passwords"));
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(shownIn, folder.path());
    // Typed "passwords", chosen "passwords.txt" in the folder given.
    EXPECT_EQ(chosen, folder.filePath(QStringLiteral("passwords.txt")));

    // Cancelled: nothing chosen; the name offered is the one given.
    QString offered;
    const QString cancelled = chooseAnswering(chooser, folder.path(), QStringLiteral("last.txt"),
                                              [&](QFileDialog& d) { offered = d.selectedFiles().value(0); });
    EXPECT_TRUE(cancelled.isEmpty());
    // The name given, last.txt, is offered as a full path inside the folder given.
    EXPECT_EQ(offered, folder.filePath(QStringLiteral("last.txt")));
}

} // namespace
