#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class FolderWatch;
class ItemStore;
class MessageSink;

// The open window follows its info file: when another program (a sync tool
// bringing another device's saves) replaces or rewrites it, the data is
// read as soon as the file has settled and shown in place of the old,
// without a modal box. A folder switched to or from protected files
// elsewhere is handed to `switchedElsewhere`. A copy a sync tool set aside
// that holds a save of this run gives its changes back to the data.
class InfoFileFollower : public QObject {
    Q_OBJECT
public:
    InfoFileFollower(ItemStore& store, MessageSink& sink, const QString& dataDir, QObject* parent = nullptr);

    // False while the data may not change under the user: an edit in
    // progress, a dialog open. The file is looked at again a moment later.
    std::function<bool()> mayTakeIn;
    // While locked nothing is looked at: the unlock calls follow().
    std::function<bool()> locked;
    std::function<void()> switchedElsewhere;

    // Looks at the file now.
    void follow();

private:
    // A sync tool's copy of this run's own save: its changes are made again.
    void takeBackOwnCopies();

    ItemStore& store_;
    MessageSink& sink_;
    QString dataDir_;
    FolderWatch* watch_;
    QSet<QString> looked_; // copies looked at: name, size and time
};
