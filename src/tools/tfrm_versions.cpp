/*
 * Lists the earlier versions and copies of the info file found under dataDir, reads the chosen one
 * with the store's key and shows how its groups and items differ from the current tables.
 * lstCopiesChange keeps the shared state: read_ holds the read copy and diff_ the comparison, and
 * showDifference, fillPasswords, the Copy key filter and the take-over all index into them through
 * the group and item numbers stored on each tree row. From there ticked items are taken over, the
 * whole copy is restored, or a copy beside the file is moved into the folder "versions"; each ends
 * by reading and comparing anew. Closing clears the tree and hides passwords.
 */
#include "tools/tfrm_versions.h"

#include "platform/guard.h"
#include "platform/text.h"
#include "storage/item_store.h"
#include "tools/difference_words.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each tree row keeps its index into diff_.groups under kGroupRole and its index into that group's
// items under kItemRole; group rows hold -1 there.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kItemRole = Qt::UserRole + 1;


// Only sides other than Changed come here, so anything but OnlyThere reads as only here.
QString sideText(DiffSide side)
{
    return side == DiffSide::OnlyThere ? QStringLiteral("only in the copy") : QStringLiteral("only here");
}

} // namespace

TfrmVersions::TfrmVersions(Platform& platform, ItemStore& store, const QString& dataDir, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
    , store_(store)
    , dataDir_(dataDir)
{
    setObjectName(QStringLiteral("frmVersions"));
    setWindowTitle(QStringLiteral("Earlier Versions and Copies"));
    resize(720, 520);

    lstCopies = new QListWidget(this);
    lstCopies->setObjectName(QStringLiteral("lstCopies"));
    lstCopies->setAccessibleName(QStringLiteral("Versions and copies"));
    lblMatch = new QLabel(QStringLiteral("Items have no identity in the info file: they are matched by group name "
                                         "and title, then login. A renamed item shows as one item only in the "
                                         "copy and one only here."),
                          this);
    lblMatch->setWordWrap(true);
    lblRead = new QLabel(this);
    lblRead->setWordWrap(true);
    lblRead->setTextFormat(Qt::PlainText);
    treDiff = new QTreeWidget(this);
    treDiff->setObjectName(QStringLiteral("treDiff"));
    treDiff->installEventFilter(this);
    treDiff->setAccessibleName(QStringLiteral("Differences"));
    treDiff->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Difference"), QStringLiteral("Login"),
                              QStringLiteral("Password"), QStringLiteral("URL")});
    cbShowPw = new QCheckBox(QStringLiteral("Show password"), this);
    btnTakeOver = new QPushButton(QStringLiteral("Take Over Ticked Items"), this);
    btnRestore = new QPushButton(QStringLiteral("Restore This Version"), this);
    btnRemove = new QPushButton(QStringLiteral("Remove Copy"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbShowPw);
    buttons->addStretch(1);
    for (QPushButton* b : {btnTakeOver, btnRestore, btnRemove, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstCopies, 2);
    layout->addWidget(lblMatch);
    layout->addWidget(lblRead);
    layout->addWidget(treDiff, 3);
    layout->addLayout(buttons);

    // guard turns a member function pointer into a slot that calls it on this inside guarded; the
    // slot holds the handler by value, and the inner [&] only borrows it for the call.
    auto guard = [this](auto handler) { return [this, handler] { guarded(platform_.messages, [&] { (this->*handler)(); }); }; };
    connect(lstCopies, &QListWidget::currentRowChanged, this, guard(&TfrmVersions::lstCopiesChange));
    connect(cbShowPw, &QCheckBox::toggled, this, guard(&TfrmVersions::cbShowPwClick));
    connect(btnTakeOver, &QPushButton::clicked, this, guard(&TfrmVersions::btnTakeOverClick));
    connect(btnRestore, &QPushButton::clicked, this, guard(&TfrmVersions::btnRestoreClick));
    connect(btnRemove, &QPushButton::clicked, this, guard(&TfrmVersions::btnRemoveClick));
    // Close goes straight to accept; done then clears the tree and the show tick.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmVersions::~TfrmVersions() = default;

bool TfrmVersions::eventFilter(QObject* watched, QEvent* event)
{
    // The list's own Copy puts the current cell on the clipboard as plain
    // text: a password shown there takes the secret copy instead.
    if (watched == treDiff && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)
        && treDiff->currentIndex().column() == PasswordColumn) {
        // The row's own password: the copy's, not the cell's text with the
        // current one beside it.
        QTreeWidgetItem* row = treDiff->currentItem();
        // Only an item row of a read copy, with passwords shown, is copied, and only through
        // secretCopied; in every case the key is eaten, so a masked or group cell never reaches
        // the clipboard as plain text.
        if (cbShowPw->isChecked() && row && row->parent() && read_.tables && secretCopied) {
            const ItemDifference& d =
                diff_.groups[size_t(row->data(0, kGroupRole).toInt())].items[size_t(row->data(0, kItemRole).toInt())];
            // A thereRecord of 0 is taken as no record in the copy, so items only here show the
            // current data's details.
            const TDetail& shown = d.thereRecord ? read_.tables->Details[d.thereRecord] : store_.tables().Details[d.hereRecord];
            if (!shown.Password.empty())
                secretCopied(toUiText(shown.Password));
        }
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVersions::done(int result)
{
    treDiff->clear();
    {
        // The blocker keeps setChecked from firing toggled, so cbShowPwClick does not run over the
        // tree just cleared.
        const QSignalBlocker quiet(cbShowPw);
        cbShowPw->setChecked(false);
    }
    QDialog::done(result);
}

void TfrmVersions::refresh(const QString& select)
{
    // With no name given, the copy chosen now is kept by its path; after the fresh scan a row
    // matching it by path or file name is chosen, else the first row, or none when the list is
    // empty. Example: btnRemoveClick passes the moved file's new path, so the moved copy stays
    // chosen.
    const QString current = select.isEmpty() && chosen() >= 0 ? copies_[size_t(chosen())].path : select;
    copies_ = FindInfoCopies(dataDir_);
    // While blocked, clear and setCurrentRow fire no currentRowChanged as copies_ and the list
    // disagree; lstCopiesChange then runs once by hand.
    QSignalBlocker quiet(lstCopies);
    lstCopies->clear();
    int row = copies_.empty() ? -1 : 0;
    for (size_t i = 0; i < copies_.size(); ++i) {
        const InfoCopy& copy = copies_[i];
        // A time of 0 is shown as unknown; any other is read as milliseconds since the epoch and
        // shown in local time.
        const QString when = copy.time
            ? QDateTime::fromMSecsSinceEpoch(copy.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : QStringLiteral("unknown time");
        lstCopies->addItem(when + QStringLiteral("   ") + QString::fromStdString(DescribeCopyKind(copy))
                           + QStringLiteral("   ") + copy.fileName);
        if (!current.isEmpty() && (copy.path == current || copy.fileName == current))
            row = int(i);
    }
    lstCopies->setCurrentRow(row);
    lstCopiesChange();
}

int TfrmVersions::chosen() const
{
    const int row = lstCopies->currentRow();
    // A list row without a matching entry in copies_ counts as no choice, -1.
    return row >= 0 && size_t(row) < copies_.size() ? row : -1;
}

void TfrmVersions::lstCopiesChange()
{
    const int row = chosen();
    if (row < 0) {
        // Empty read_ and diff_ make showDifference leave the tree empty and updateButtons disable
        // every action button.
        read_ = ReadCopy();
        diff_ = TablesDifference();
        lblRead->setText(copies_.empty() ? QStringLiteral("There are no earlier versions or copies yet.")
                                         : QString());
        // This text replaces the one above when the versions folder is a link.
        if (VersionsFolderIsLink(dataDir_))
            lblRead->setText(QStringLiteral("The folder \"versions\" is a link to another place, which Quillock "
                                            "does not follow: no earlier versions are listed or kept."));
    } else {
        // The copy is opened with the current data's key.
        read_ = ReadInfoCopy(copies_[size_t(row)].path, store_.key().get());
        diff_ = CompareTables(*read_.tables, store_.tables());
        QString said;
        // A partial read wins over the other two texts, even when what was read matches the
        // current data.
        if (!read_.complete()) {
            said = QStringLiteral("This copy could be read only in part; what could be read is shown. The reader "
                                  "said: ");
            QStringList problems;
            for (const std::string& p : read_.problems)
                problems << toUiText(p);
            said += problems.join(QStringLiteral(" / "));
        } else if (diff_.empty()) {
            said = QStringLiteral("This copy holds the same groups and items as the current data.");
        } else {
            said = QStringLiteral("%1 and %2 differ from the current data.")
                       .arg(CountOf(diff_.differingItems(), "item", "items"),
                            CountOf(diff_.differingGroups(), "group", "groups"));
        }
        lblRead->setText(said);
    }
    showDifference();
    updateButtons();
}

void TfrmVersions::showDifference()
{
    treDiff->clear();
    if (!read_.tables)
        return;
    const ItemTables& there = *read_.tables;
    const ItemTables& here = store_.tables();
    for (size_t gi = 0; gi < diff_.groups.size(); ++gi) {
        const GroupDifference& g = diff_.groups[gi];
        auto* groupRow = new QTreeWidgetItem(treDiff);
        groupRow->setText(TitleColumn, toUiText(g.name));
        groupRow->setText(DifferenceColumn, g.side == DiffSide::Changed ? QStringLiteral("group in both")
                                                                        : QStringLiteral("group ") + sideText(g.side));
        groupRow->setData(0, kGroupRole, int(gi));
        groupRow->setData(0, kItemRole, -1);
        // Only a group that is only in the copy and has no differing items gets its own tick; a
        // group with items comes in through them, as groupHere makes it on demand.
        if (g.side == DiffSide::OnlyThere && g.items.empty()) {
            groupRow->setFlags(groupRow->flags() | Qt::ItemIsUserCheckable);
            groupRow->setCheckState(TitleColumn, Qt::Unchecked);
        }
        for (size_t ii = 0; ii < g.items.size(); ++ii) {
            const ItemDifference& d = g.items[ii];
            const TDetail& shown = d.thereRecord ? there.Details[d.thereRecord] : here.Details[d.hereRecord];
            auto* row = new QTreeWidgetItem(groupRow);
            row->setData(0, kGroupRole, int(gi));
            row->setData(0, kItemRole, int(ii));
            row->setText(TitleColumn, toUiText(shown.Title));
            row->setText(DifferenceColumn, d.side == DiffSide::Changed
                                               ? QStringLiteral("changed: ") + DifferingFieldNames(d.fields)
                                               : sideText(d.side));
            // A changed login shows the copy's value with the current one beside it, as in "ann
            // (here: anne)"; the URL below is shown the same way.
            if (d.side == DiffSide::Changed && (d.fields & LoginField))
                row->setText(LoginColumn, toUiText(shown.Login) + QStringLiteral(" (here: ")
                                              + toUiText(here.Details[d.hereRecord].Login) + QLatin1Char(')'));
            else
                row->setText(LoginColumn, toUiText(shown.Login));
            if (d.side == DiffSide::Changed && (d.fields & URLField))
                row->setText(URLColumn, toUiText(shown.URL) + QStringLiteral(" (here: ")
                                            + toUiText(here.Details[d.hereRecord].URL) + QLatin1Char(')'));
            else
                row->setText(URLColumn, toUiText(shown.URL));
            // Items only here have nothing to take over and get no tick.
            if (d.side != DiffSide::OnlyHere) {
                row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
                row->setCheckState(TitleColumn, Qt::Unchecked);
            }
        }
        groupRow->setExpanded(true);
    }
    // Passwords are filled apart, so the show tick can redo that column alone.
    fillPasswords();
    treDiff->header()->resizeSections(QHeaderView::ResizeToContents);
}

void TfrmVersions::fillPasswords()
{
    if (!read_.tables)
        return;
    const bool show = cbShowPw->isChecked();
    const ItemTables& there = *read_.tables;
    const ItemTables& here = store_.tables();
    ForEachItemRow(*treDiff, [&](QTreeWidgetItem& row) {
        const ItemDifference& d =
            diff_.groups[size_t(row.data(0, kGroupRole).toInt())].items[size_t(row.data(0, kItemRole).toInt())];
        const TDetail& shown = d.thereRecord ? there.Details[d.thereRecord] : here.Details[d.hereRecord];
        // Only a changed password passes the current one to PasswordCellText; every other row gets
        // nullptr.
        const bool differs = d.side == DiffSide::Changed && (d.fields & PasswordField);
        row.setText(PasswordColumn,
                    PasswordCellText(show, shown.Password, differs ? &here.Details[d.hereRecord].Password : nullptr));
    });
}

void TfrmVersions::cbShowPwClick()
{
    fillPasswords();
}

void TfrmVersions::updateButtons()
{
    const int row = chosen();
    const bool any = row >= 0 && read_.tables;
    btnTakeOver->setEnabled(any && !diff_.empty());
    // Restore is offered only for a read copy with at least one group.
    btnRestore->setEnabled(any && read_.tables->GroupCount > 0);
    // Remove is offered only for copies outside the folder "versions".
    const bool besideFile = any && !IsInVersionsFolder(copies_[size_t(row)].kind);
    btnRemove->setEnabled(besideFile);
}

QTreeWidgetItem* TfrmVersions::rowOf(const QString& title) const
{
    // The first exact match on title anywhere in the tree counts, group rows included.
    const auto found = treDiff->findItems(title, Qt::MatchExactly | Qt::MatchRecursive, TitleColumn);
    return found.isEmpty() ? nullptr : found.first();
}

void TfrmVersions::btnTakeOverClick()
{
    if (chosen() < 0 || !read_.tables)
        return;
    const ItemTables& there = *read_.tables;
    // What was ticked, gathered before the first verb changes the data.
    struct Pick {
        size_t group;
        int item; // -1: the group itself
    };
    // Picks come in tree order: a ticked group row, then its ticked items.
    std::vector<Pick> picks;
    for (int g = 0; g < treDiff->topLevelItemCount(); ++g) {
        QTreeWidgetItem* groupRow = treDiff->topLevelItem(g);
        const size_t gi = size_t(groupRow->data(0, kGroupRole).toInt());
        if ((groupRow->flags() & Qt::ItemIsUserCheckable) && groupRow->checkState(TitleColumn) == Qt::Checked)
            picks.push_back({gi, -1});
        for (int i = 0; i < groupRow->childCount(); ++i) {
            QTreeWidgetItem* row = groupRow->child(i);
            if ((row->flags() & Qt::ItemIsUserCheckable) && row->checkState(TitleColumn) == Qt::Checked)
                picks.push_back({gi, row->data(0, kItemRole).toInt()});
        }
    }
    if (picks.empty()) {
        platform_.messages.inform("Tick the items to take over first.");
        return;
    }
    // Changes first, then additions: neither moves a record the other names.
    std::stable_sort(picks.begin(), picks.end(), [&](const Pick& a, const Pick& b) {
        auto changed = [&](const Pick& p) {
            return p.item >= 0 && diff_.groups[p.group].items[size_t(p.item)].side == DiffSide::Changed;
        };
        return changed(a) && !changed(b);
    });
    // madeGroup remembers, per difference group, the group made during this click, so two items of
    // one new group add it only once.
    std::vector<int> madeGroup(diff_.groups.size(), -1);
    auto groupHere = [&](size_t gi) -> int {
        const GroupDifference& g = diff_.groups[gi];
        if (g.hereGroup >= 0)
            return g.hereGroup;
        if (madeGroup[gi] >= 0)
            return madeGroup[gi];
        const StoreOutcome added = store_.addGroup(g.name, platform_.messages);
        if (!added) {
            // A failed outcome with an empty message shows nothing more.
            if (*added.message())
                platform_.messages.inform(added.message());
            return -1;
        }
        // The new group is taken to be the last one.
        madeGroup[gi] = store_.groupCount() - 1;
        return madeGroup[gi];
    };
    // The differences name records by place: once another program's data
    // came in with a save, they are found anew before more is taken.
    const int generation = store_.generation();
    for (const Pick& pick : picks) {
        if (store_.generation() != generation) {
            platform_.messages.inform("The info file was changed by another program meanwhile: the differences "
                                      "are shown anew. Tick what is still to take over.");
            break;
        }
        // A group pick only makes the group; if that fails, nothing after it is taken.
        if (pick.item < 0) {
            if (groupHere(pick.group) < 0)
                break;
            continue;
        }
        const ItemDifference& d = diff_.groups[pick.group].items[size_t(pick.item)];
        const TDetail& from = there.Details[d.thereRecord];
        StoreOutcome outcome;
        if (d.side == DiffSide::Changed) {
            // The title is not passed; login, password, URL and Dscp come from the copy.
            outcome = store_.commitItem(d.hereRecord, from.Login, from.Password, from.URL, from.Dscp,
                                        platform_.messages);
        } else {
            const int g = groupHere(pick.group);
            if (g < 0)
                break;
            outcome = store_.addItem(g, {from.Title, from.Login, from.Password, from.URL, from.Dscp},
                                     platform_.messages);
        }
        // The first failure stops the loop; what was taken before it stays taken.
        if (!outcome) {
            if (*outcome.message())
                platform_.messages.inform(outcome.message());
            break;
        }
    }
    // Reading and comparing anew rebuilds the tree, so items now equal drop out and every tick is
    // cleared.
    lstCopiesChange();
}

void TfrmVersions::btnRestoreClick()
{
    const int row = chosen();
    if (row < 0 || !read_.tables)
        return;
    std::string question = "Put \"" + copies_[size_t(row)].fileName.toStdString()
        + "\" in place of the current data? The current data is kept as an earlier version first.";
    if (!read_.complete())
        question += " This copy could be read only in part: what it lost is not in it.";
    if (!platform_.messages.ask(question))
        return;
    // refresh() without a name keeps the restored copy chosen and compares it again with the new
    // data.
    store_.replaceAll(*read_.tables, platform_.messages);
    refresh();
}

void TfrmVersions::btnRemoveClick()
{
    const int row = chosen();
    if (row < 0)
        return;
    const InfoCopy copy = copies_[size_t(row)];
    // The same test as the one that enables the button.
    if (IsInVersionsFolder(copy.kind))
        return;
    if (!platform_.messages.ask("Remove the copy \"" + copy.fileName.toStdString()
                                + "\"? It is moved into the folder \"versions\", where this window still "
                                  "lists it."))
        return;
    // moveIn gives the new path, used below to choose the moved copy.
    const KeptAside moved = store_.versions().moveIn(copy.path);
    if (!moved.ok()) {
        platform_.messages.error("\"" + copy.fileName.toStdString() + "\" could not be moved: "
                                 + moved.reason.toStdString());
        return;
    }
    refresh(moved.path);
}
