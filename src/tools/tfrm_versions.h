#pragma once

#include "platform/platform.h"
#include "storage/info_copies.h"
#include "storage/tables_diff.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class ItemStore;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// File, "Earlier Versions and Copies": every earlier version and copy of
// the info file, and for the chosen one its differences with the current
// data, from which items or the whole version can be taken back.
// Made once, hidden, and reused; every showing lists the folder anew.
class TfrmVersions : public QDialog {
    Q_OBJECT
public:
    TfrmVersions(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* parent = nullptr);
    ~TfrmVersions() override;
    // Closing drops the shown differences and masks passwords again: a
    // hidden list still answers a screen reader.
    void done(int result) override;

    QListWidget* lstCopies;   // time, kind and name of each version and copy
    QLabel* lblMatch;         // how items are matched
    QLabel* lblRead;          // what the reader said of the chosen copy
    QTreeWidget* treDiff;     // groups, and under them the items that differ
    QCheckBox* cbShowPw;
    QPushButton* btnTakeOver;
    QPushButton* btnRestore;
    QPushButton* btnRemove;
    QPushButton* btnClose;

    // Lists the folder anew; selects the copy of that name when given.
    void refresh(const QString& select = QString());
    void lstCopiesChange();
    void cbShowPwClick();
    // Takes the ticked items (and ticked groups only in the copy) over into
    // the current data through the store's verbs.
    void btnTakeOverClick();
    // Puts the chosen version in place of the current data, which is kept
    // as a version first.
    void btnRestoreClick();
    // Moves the chosen copy into the versions folder, after asking.
    void btnRemoveClick();

    // The copies listed, in the order of lstCopies.
    const std::vector<InfoCopy>& copies() const { return copies_; }
    const TablesDifference& difference() const { return diff_; }
    // The diff row of the item `hereOrThereTitle` (for tests and for a
    // person's tick): nullptr when there is none.
    QTreeWidgetItem* rowOf(const QString& title) const;

    // A password copied from the list goes here, as a secret that is taken
    // off the clipboard again later; without it nothing is copied.
    std::function<void(const QString&)> secretCopied;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDifference();
    void fillPasswords();
    int chosen() const;
    void updateButtons();

    Platform& platform_;
    ItemStore& store_;
    QString dataDir_;
    std::vector<InfoCopy> copies_;
    ReadCopy read_;
    TablesDifference diff_;
};
