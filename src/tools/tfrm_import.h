#pragma once

#include "exchange/import_mapping.h"
#include "platform/platform.h"
#include "storage/tables_diff.h"

#include <QDialog>
#include <vector>

class ItemStore;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// File, "Import...": what an export file of another keeper holds, shown
// against the current data in the difference view of "Earlier Versions and
// Copies" (only in the import, changed, the same), with what was left out
// or refused. The ticked items come in with one save.
// Made once, hidden, and reused.
class TfrmImport : public QDialog {
    Q_OBJECT
public:
    TfrmImport(Platform& platform, ItemStore& store, QWidget* parent = nullptr);
    ~TfrmImport() override;
    // Closing drops the imported data and masks passwords again.
    void done(int result) override;

    QLabel* lblSource;   // the file and its format
    QLabel* lblSummary;  // entries, items, left out, refused
    QTreeWidget* treDiff;
    QPlainTextEdit* memoReport; // what was left out or refused, per rule
    QCheckBox* cbShowPw;
    QPushButton* btnTakeIn;
    QPushButton* btnClose;

    // Shows `mapping`, read from the file `fileName` of `format`.
    void showImport(const QString& fileName, ImportFormat format, ImportMapping mapping);
    void cbShowPwClick();
    // Takes the ticked items into the current data in one save; the data
    // is kept as a version first.
    void btnTakeInClick();

    // The row of the imported item `title`; nullptr when there is none.
    QTreeWidgetItem* rowOf(const QString& title) const;
    const ImportMapping& mapping() const { return mapping_; }

    // How an imported record stands against the current data.
    enum class Standing { New, Changed, Same };

private:
    struct RecordState {
        Standing standing = Standing::New;
        int hereRecord = 0;
        unsigned fields = 0;
    };
    void compare();
    void showDifference();
    void fillPasswords();
    void updateSummary();

    Platform& platform_;
    ItemStore& store_;
    QString fileName_;
    ImportFormat format_ = ImportFormat::Unknown;
    ImportMapping mapping_;
    std::vector<RecordState> states_; // by imported record
};
