#pragma once

#include "platform/made_on_first_use.h"

#include "platform/platform.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class ItemStore;
class FolderWatch;
class NoticeLabel;
class QStatusBar;
class QWidget;
class TfrmVersions;

// File, "Earlier Versions and Copies", and the watch on the data folder
// that tells, once per copy and without a modal box, when a copy of the
// info file turns up beside it (a sync tool's conflict file, a duplicate).
class VersionsCommand : public QObject {
    Q_OBJECT
public:
    // The window is a child of `window`, made when first shown; the notice
    // stands in `status`.
    VersionsCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window,
                    QStatusBar* status);
    ~VersionsCommand() override;

    // Opens the window when `mayOpen` allows it (the main window is not
    // locked, and an edit in progress is stored).
    void mnuVersionsClick();
    std::function<bool()> mayOpen;
    // The window closed: items may have been taken over or restored.
    std::function<void()> closed;

    // Looks for copies not told of yet and tells of them in the notice.
    // At start every copy counts; later, the copies this program keeps
    // aside itself are not told again (its save has said so).
    void lookForCopies();

    // The notice's text; empty when there is nothing to tell.
    QString notice() const;

    MadeOnFirstUse<TfrmVersions> frmVersions;

    // The notice's link: the same way in as the menu's.
    void noticeClicked();

private:

    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
    NoticeLabel* notice_;
    FolderWatch* watch_;
    QSet<QString> told_; // copies told of: name, size and time
    bool started_ = false;
    QString newest_;     // the copy the notice names
};
