#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QFileSystemWatcher;
class QTimer;

// Tells once a folder, or a file in it, has changed and then been quiet for
// a moment: sync tools write a file in several steps. A file that is
// replaced (renamed over) is watched again under its name.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    // `files`: names in `folder` whose content is watched too; a rewrite in
    // place changes no folder entry.
    FolderWatch(const QString& folder, const QStringList& files, int settleMs, std::function<void()> settled,
                QObject* parent = nullptr);

    // Tells again after the settle time, whatever happens meanwhile.
    void again();

private:
    void rewatchFiles();

    QString folder_;
    QStringList files_;
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
};
