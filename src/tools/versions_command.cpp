#include "tools/versions_command.h"

#include "platform/folder_watch.h"
#include "platform/guard.h"
#include "platform/text.h"
#include "storage/info_copies.h"
#include "storage/item_store.h"
#include "storage/tables_diff.h"
#include "tools/notice_label.h"
#include "tools/tfrm_versions.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {

// Sync tools write a file in several steps; the folder is looked at once
// it has been quiet this long.
constexpr int kSettleMs = 500;

} // namespace

VersionsCommand::VersionsCommand(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* window,
                                 QStatusBar* status)
    : frmVersions([&platform, &store, dataDir, window] { return new TfrmVersions(platform, store, dataDir, window); })
    , platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
    , notice_(new NoticeLabel(status))
    , watch_(new FolderWatch(dataDir, {}, kSettleMs,
                             [this] { guarded(platform_.messages, [&] { lookForCopies(); }); }, this))
{
    notice_->setObjectName(QStringLiteral("lblCopyNotice"));
    notice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    notice_->hide();
    // It shares the bar with the group's panel and never asks for more
    // than the window has.
    if (status)
        status->addPermanentWidget(notice_, 2);
    connect(notice_, &QLabel::linkActivated, this, [this] { guarded(platform_.messages, [&] { noticeClicked(); }); });

    // At start: once the window has read the info file.
    QTimer::singleShot(0, this, [this] {
        if (!started_)
            guarded(platform_.messages, [&] { lookForCopies(); });
    });
}

VersionsCommand::~VersionsCommand() = default;

void VersionsCommand::mnuVersionsClick()
{
    if (mayOpen && !mayOpen())
        return;
    frmVersions->refresh(newest_);
    notice_->hide();
    notice_->clearNotice();
    platform_.modal.show(*frmVersions);
    if (closed)
        closed();
}

QString VersionsCommand::notice() const
{
    return notice_->isHidden() ? QString() : notice_->noticeText();
}

void VersionsCommand::lookForCopies()
{
    const bool atStart = !started_;
    started_ = true;
    int fresh = 0;
    const InfoCopy* first = nullptr;
    QStringList freshKeys;
    const std::vector<InfoCopy> copies = FindCopiesBesideInfoFile(dataDir_);
    for (const InfoCopy& copy : copies) {
        const QString key = CopyIdentity(copy);
        if (told_.contains(key))
            continue;
        told_.insert(key);
        freshKeys << key;
        // The save that kept a copy aside has told of it; a copy of that
        // name made on another device and brought by a sync tool is news.
        const std::vector<QString>& own = store_.keptAside();
        if (!atStart && std::find(own.begin(), own.end(), copy.path) != own.end())
            continue;
        ++fresh;
        if (!first)
            first = &copy; // newest first
    }
    if (!first)
        return;
    // Counted against the data, which a locked protected folder does not
    // hold: the copies wait, untold, for the unlock.
    if (store_.isForgotten()) {
        for (const QString& key : freshKeys)
            told_.remove(key);
        started_ = !atStart;
        return;
    }
    const ReadCopy read = ReadInfoCopy(first->path, store_.key().get());
    const int differ = CompareTables(*read.tables, store_.tables()).differingItems();
    newest_ = first->fileName;
    QString text = QStringLiteral("Found a copy of the info file: \"%1\" (%2), %3 %4 from the current data%5.")
                       .arg(first->fileName, QString::fromStdString(DescribeCopy(*first)))
                       .arg(differ)
                       .arg(differ == 1 ? QStringLiteral("item differs") : QStringLiteral("items differ"))
                       .arg(read.complete() ? QString() : QStringLiteral(", as far as it could be read"));
    if (fresh > 1)
        text += QStringLiteral(" %1 more copies were found.").arg(fresh - 1);
    notice_->setNotice(text, QStringLiteral("Earlier Versions and Copies..."), QStringLiteral("open"));
    notice_->setToolTip(first->path.toHtmlEscaped());
    notice_->show();
}

void VersionsCommand::noticeClicked()
{
    mnuVersionsClick();
}
