/*
 * Shows an import file's items against the stored ones and takes in the ticked ones. showImport
 * keeps the mapping read from the file, fills the report of left-out and refused items, compares
 * the file's tables with the stored tables into one state per imported record, and builds the tree
 * by group. Each item row carries its imported record index in a data role. Taking in copies
 * changed fields over the matched stored records and appends new ones, all in a copy of the tables
 * that is saved in one step and then compared again. Closing drops the mapping, the states and the
 * tree.
 */
#include "tools/tfrm_import.h"

#include "exchange/import_file.h"
#include "platform/guard.h"
#include "platform/text.h"
#include "storage/item_store.h"
#include "tools/difference_words.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

namespace {

// Column 0 data holding a row's imported record index; group rows hold 0.
constexpr int kRecordRole = Qt::UserRole;

} // namespace

TfrmImport::TfrmImport(Platform& platform, ItemStore& store, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
    , store_(store)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import"));
    resize(760, 600);

    lblSource = new QLabel(this);
    lblSource->setTextFormat(Qt::PlainText);
    lblSource->setWordWrap(true);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setTextFormat(Qt::PlainText);
    lblSummary->setWordWrap(true);
    treDiff = new QTreeWidget(this);
    treDiff->setObjectName(QStringLiteral("treDiff"));
    treDiff->setAccessibleName(QStringLiteral("Differences"));
    treDiff->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Difference"), QStringLiteral("Login"),
                              QStringLiteral("Password"), QStringLiteral("URL")});
    memoReport = new QPlainTextEdit(this);
    memoReport->setObjectName(QStringLiteral("memoReport"));
    memoReport->setAccessibleName(QStringLiteral("Left out and refused"));
    memoReport->setReadOnly(true);
    cbShowPw = new QCheckBox(QStringLiteral("Show password"), this);
    btnTakeIn = new QPushButton(QStringLiteral("Take In Ticked Items"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbShowPw);
    buttons->addStretch(1);
    for (QPushButton* b : {btnTakeIn, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(lblSummary);
    layout->addWidget(treDiff, 3);
    layout->addWidget(new QLabel(QStringLiteral("Left out and refused:"), this));
    layout->addWidget(memoReport, 1);
    layout->addLayout(buttons);

    // Each handler runs inside guarded with the platform's messages; capturing the member pointer
    // lets one helper serve both slots.
    auto guard = [this](auto handler) { return [this, handler] { guarded(platform_.messages, [&] { (this->*handler)(); }); }; };
    connect(cbShowPw, &QCheckBox::toggled, this, guard(&TfrmImport::cbShowPwClick));
    connect(btnTakeIn, &QPushButton::clicked, this, guard(&TfrmImport::btnTakeInClick));
    // Close goes straight to accept, which ends in done below.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmImport::~TfrmImport() = default;

// accept and reject both end here, so the imported data, passwords included, is dropped and the
// tree emptied on every such close.
void TfrmImport::done(int result)
{
    treDiff->clear();
    memoReport->clear();
    mapping_ = ImportMapping();
    states_.clear();
    {
        // Blocked so that unticking does not run fillPasswords over the states just cleared.
        const QSignalBlocker quiet(cbShowPw);
        cbShowPw->setChecked(false);
    }
    QDialog::done(result);
}

void TfrmImport::showImport(const QString& fileName, ImportFormat format, ImportMapping mapping)
{
    fileName_ = fileName;
    format_ = format;
    // compare and showDifference dereference mapping_.tables, so the mapping must carry tables.
    mapping_ = std::move(mapping);
    lblSource->setText(QStringLiteral("\"%1\", read as %2.").arg(fileName_, ImportFormatName(format_)));
    // Left-out and refused entries, one block each, separated by blank lines.
    memoReport->setPlainText(ImportReport(mapping_).join(QStringLiteral("\n\n")));
    compare();
    showDifference();
}

void TfrmImport::compare()
{
    const ItemTables& there = *mapping_.tables;
    // One state per imported record, with slot 0 unused; every state starts as Same, and records
    // the comparison does not name stay that way.
    states_.assign(size_t(there.DetailCount) + 1, RecordState{Standing::Same, 0, 0});
    const TablesDifference diff = CompareTables(there, store_.tables());
    for (const GroupDifference& g : diff.groups) {
        for (const ItemDifference& d : g.items) {
            // Items only in the stored data have no imported record to mark.
            if (d.side == DiffSide::OnlyHere)
                continue;
            RecordState& state = states_[size_t(d.thereRecord)];
            state.standing = d.side == DiffSide::Changed ? Standing::Changed : Standing::New;
            state.hereRecord = d.hereRecord;
            state.fields = d.fields;
        }
    }
}

void TfrmImport::updateSummary()
{
    int fresh = 0, changed = 0, same = 0;
    // Starts at 1 to skip the unused slot 0; each comparison adds 0 or 1.
    for (size_t k = 1; k < states_.size(); ++k) {
        fresh += states_[k].standing == Standing::New;
        changed += states_[k].standing == Standing::Changed;
        same += states_[k].standing == Standing::Same;
    }
    lblSummary->setText(
        QStringLiteral("%1 in the file: %2 only in the import, %3 changed, %4 the same as here; %5 left out, %6 "
                       "refused. Fields kept: %7, left out: %8.")
            .arg(CountOf(mapping_.entries, "entry", "entries"))
            .arg(fresh)
            .arg(changed)
            .arg(same)
            .arg(mapping_.leftOutItems)
            .arg(mapping_.refusedItems)
            .arg(mapping_.fieldsKept)
            .arg(mapping_.fieldsLeftOut));
}

void TfrmImport::showDifference()
{
    treDiff->clear();
    updateSummary();
    const ItemTables& there = *mapping_.tables;
    const ItemTables& here = store_.tables();
    // Indexed by imported group number, each entry listing that group's record indexes.
    const auto records = RecordsByGroup(there);
    for (int g = 0; g < there.GroupCount; ++g) {
        auto* groupRow = new QTreeWidgetItem(treDiff);
        groupRow->setText(TitleColumn, toUiText(there.Groups[g]));
        groupRow->setData(0, kRecordRole, 0);
        bool inBoth = false;
        // A group counts as in both when its name equals a stored group's name exactly.
        for (int h = 0; h < here.GroupCount && !inBoth; ++h)
            inBoth = here.Groups[h] == there.Groups[g];
        groupRow->setText(DifferenceColumn,
                          inBoth ? QStringLiteral("group in both") : QStringLiteral("group only in the import"));
        bool anyTickable = false;
        for (const int k : records[size_t(g)]) {
            const TDetail& d = there.Details[k];
            const RecordState& state = states_[size_t(k)];
            auto* row = new QTreeWidgetItem(groupRow);
            row->setData(0, kRecordRole, k);
            row->setText(TitleColumn, toUiText(d.Title));
            switch (state.standing) {
            case Standing::New:
                row->setText(DifferenceColumn, QStringLiteral("only in the import"));
                break;
            case Standing::Changed:
                row->setText(DifferenceColumn, QStringLiteral("changed: ") + DifferingFieldNames(state.fields));
                break;
            case Standing::Same:
                row->setText(DifferenceColumn, QStringLiteral("the same"));
                break;
            }
            // The stored login is appended only when the comparison marked the login as changed,
            // read from the stored record that the state points at; the URL below follows the same
            // rule.
            const bool changedLogin = state.standing == Standing::Changed && (state.fields & LoginField);
            row->setText(LoginColumn, toUiText(d.Login) + (changedLogin ? QStringLiteral(" (here: ")
                                                             + toUiText(here.Details[state.hereRecord].Login)
                                                             + QLatin1Char(')')
                                                       : QString()));
            const bool changedUrl = state.standing == Standing::Changed && (state.fields & URLField);
            row->setText(URLColumn, toUiText(d.URL) + (changedUrl ? QStringLiteral(" (here: ")
                                                         + toUiText(here.Details[state.hereRecord].URL) + QLatin1Char(')')
                                                   : QString()));
            if (state.standing != Standing::Same) {
                anyTickable = true;
                row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
                // What is only in the import is what the person came for;
                // a change overwrites data here, so it waits for a tick.
                row->setCheckState(TitleColumn, state.standing == Standing::New ? Qt::Checked : Qt::Unchecked);
            } else {
                // Same rows get no box, so btnTakeInClick never picks them.
                row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            }
        }
        // A group row gets a box only when at least one of its items has one.
        if (anyTickable) {
            // The group's box shows its items' ticks and sets them all;
            // it has no state of its own to set here.
            groupRow->setFlags(groupRow->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        }
        groupRow->setExpanded(true);
    }
    // Passwords are filled in their own pass, so the show-password box can redo just that column.
    fillPasswords();
    // Columns are sized after every column, passwords included, is filled.
    treDiff->header()->resizeSections(QHeaderView::ResizeToContents);
    // Take In needs at least one item in the mapping.
    btnTakeIn->setEnabled(mapping_.items > 0);
}

void TfrmImport::fillPasswords()
{
    const bool show = cbShowPw->isChecked();
    const ItemTables& there = *mapping_.tables;
    const ItemTables& here = store_.tables();
    ForEachItemRow(*treDiff, [&](QTreeWidgetItem& row) {
        const int k = row.data(0, kRecordRole).toInt();
        const RecordState& state = states_[size_t(k)];
        const bool differs = state.standing == Standing::Changed && (state.fields & PasswordField);
        // The stored password is passed only when it differs, so the cell can show both.
        row.setText(PasswordColumn, PasswordCellText(show, there.Details[k].Password,
                                                     differs ? &here.Details[state.hereRecord].Password : nullptr));
    });
}

void TfrmImport::cbShowPwClick()
{
    fillPasswords();
}

// Finds an item row by exact title in any group; group rows, which have no parent, are passed
// over, and the first matching item row wins.
QTreeWidgetItem* TfrmImport::rowOf(const QString& title) const
{
    const auto found = treDiff->findItems(title, Qt::MatchExactly | Qt::MatchRecursive, TitleColumn);
    for (QTreeWidgetItem* row : found) {
        if (row->parent())
            return row;
    }
    return nullptr;
}

void TfrmImport::btnTakeInClick()
{
    const ItemTables& there = *mapping_.tables;
    std::vector<int> picked;
    ForEachItemRow(*treDiff, [&](QTreeWidgetItem& row) {
        // Only rows with a box count, so a ticked group row or a Same row adds nothing.
        if ((row.flags() & Qt::ItemIsUserCheckable) && row.checkState(TitleColumn) == Qt::Checked)
            picked.push_back(row.data(0, kRecordRole).toInt());
    });
    if (picked.empty()) {
        platform_.messages.inform("Tick the items to take in first.");
        return;
    }
    // The new data whole, then one save: the current data is kept as a
    // version by it, and a failed save changes nothing.
    auto next = std::make_unique<ItemTables>(store_.tables());
    // Record indexes per stored group, grown as groups are appended, so each new record is placed
    // after the group's current ones.
    std::vector<std::vector<int>> byGroup = RecordsByGroup(*next);
    int taken = 0;
    for (const int k : picked) {
        const RecordState& state = states_[size_t(k)];
        // Changed items come first: login, password, URL and description overwrite those of the
        // matched stored record, while its title and group stay.
        if (state.standing != Standing::Changed)
            continue;
        TDetail& d = next->Details[state.hereRecord];
        d.Login = there.Details[k].Login;
        d.Password = there.Details[k].Password;
        d.URL = there.Details[k].URL;
        d.Dscp = there.Details[k].Dscp;
        ++taken;
    }
    // New items come second, appended to the stored group of the same name, which is created when
    // absent.
    for (const int k : picked) {
        if (states_[size_t(k)].standing != Standing::New)
            continue;
        const TDetail& from = there.Details[k];
        int g = 0;
        while (g < next->GroupCount && next->Groups[g] != from.Group)
            ++g;
        if (g == next->GroupCount) {
            // Either append failing leaves the stored data untouched, because only the copy has
            // changed.
            if (!AppendGroup(*next, from.Group)) {
                platform_.messages.inform(
                    "The ticked items do not fit: the info file holds at most 500 groups. Nothing was taken in.");
                return;
            }
            byGroup.emplace_back();
        }
        TDetail record = from;
        record.NodeCode = -1;
        // The last argument is the count of records the group already holds in the copy, for
        // example 3 for a group of three, so the new record follows them.
        const int added = AppendDetail(*next, std::move(record), g, int(byGroup[size_t(g)].size()));
        // AppendDetail gives the new record's index, or 0 when the tables are full.
        if (!added) {
            platform_.messages.inform(
                "The ticked items do not fit: the info file holds at most 2500 items. Nothing was taken in.");
            return;
        }
        byGroup[size_t(g)].push_back(added);
        ++taken;
    }
    const StoreOutcome outcome = store_.replaceAll(*next, platform_.messages);
    // On a failed save, the window stays as it was, ticks included.
    if (!outcome.saved)
        return;
    platform_.messages.inform(taken == 1 ? "1 item was taken in." : std::to_string(taken) + " items were taken in.");
    // Compared and shown again against the saved data, so the rows reflect what was taken in.
    compare();
    showDifference();
}
