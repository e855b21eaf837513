#include "platform/qt_platform.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>

namespace {

// Icons and type names from the name alone. The stock provider reads the
// first bytes of every file shown to tell its type, and a folder such as
// /proc then hangs the dialog.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    NameOnlyIconProvider()
        : folder_(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
        , file_(QApplication::style()->standardIcon(QStyle::SP_FileIcon))
    {
    }
    QIcon icon(IconType type) const override { return type == File ? file_ : folder_; }
    QIcon icon(const QFileInfo& info) const override { return info.isDir() ? folder_ : file_; }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }

private:
    QIcon folder_, file_;
};

// Qt's dialog restores, from settings that every Qt program of the user
// shares, the folder any of them visited last, and writes its own back when
// it goes. While it is made and destroyed those settings are a private
// folder of this program's.
class SharedSettingsAside {
public:
    explicit SharedSettingsAside(const QString& privateFolder)
    {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, privateFolder);
    }
    ~SharedSettingsAside()
    {
        const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, shared);
    }
    SharedSettingsAside(const SharedSettingsAside&) = delete;
    SharedSettingsAside& operator=(const SharedSettingsAside&) = delete;
};

} // namespace

QtSaveFileChooser::QtSaveFileChooser(QString privateFolderTemplate)
    : privateFolderTemplate_(std::move(privateFolderTemplate))
{
}

QtSaveFileChooser::~QtSaveFileChooser()
{
    if (dialog_) {
        const SharedSettingsAside aside(privateFolder());
        dialog_.reset();
    }
}

QFileDialog* QtSaveFileChooser::dialog()
{
    if (dialog_)
        return dialog_.get();
    const SharedSettingsAside aside(privateFolder());
    icons_ = std::make_unique<NameOnlyIconProvider>();
    dialog_ = std::make_unique<QFileDialog>();
    dialog_->setObjectName(QStringLiteral("SaveDialog"));
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog_->setOption(QFileDialog::DontResolveSymlinks, true);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog_->setIconProvider(icons_.get());
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    return dialog_.get();
}

QString QtSaveFileChooser::privateFolder()
{
    // Made with the dialog, not before: a copy that is killed leaves one
    // only if it was asked to save somewhere.
    if (!privateSettings_) {
        privateSettings_ = privateFolderTemplate_.isEmpty() ? std::make_unique<QTemporaryDir>()
                                                            : std::make_unique<QTemporaryDir>(privateFolderTemplate_);
    }
    return privateSettings_->path();
}

QString QtSaveFileChooser::choose(QWidget* parent, const QString& folder, const QString& name,
                                  const QString& defaultSuffix)
{
    QFileDialog* d = dialog();
    d->setDefaultSuffix(defaultSuffix);
    d->setDirectory(folder);
    d->selectFile(name);
    // Over the window while it is open; owned here, not by the window.
    d->setParent(parent, d->windowFlags());
    const bool accepted = d->exec() == QDialog::Accepted;
    d->setParent(nullptr, d->windowFlags());
    return accepted ? d->selectedFiles().value(0) : QString();
}

QString QtSaveFileChooser::chooseToOpen(QWidget* parent, const QString& folder)
{
    QFileDialog* d = dialog();
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setDefaultSuffix(QString());
    d->setDirectory(folder);
    d->selectFile(QString());
    d->setParent(parent, d->windowFlags());
    const bool accepted = d->exec() == QDialog::Accepted;
    d->setParent(nullptr, d->windowFlags());
    // Saving is what the dialog is kept for.
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    return accepted ? d->selectedFiles().value(0) : QString();
}
