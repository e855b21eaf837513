// The tree's model over the store: it keeps Qt's rules for a model through
// every verb, shows what the store holds without a copy of its own, and
// keeps the unnamed group's row while it is being named.
#include "main_window_fixture.h"

#include "items/item_commands.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/tree_model.h"
#include "platform/text.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <memory>
#include <random>

namespace {

// Qt's model tester over a model for as long as this lives; it reports
// what breaks the rules as warnings, which are kept here.
class ModelChecker {
public:
    explicit ModelChecker(QAbstractItemModel* model)
    {
        complaints().clear();
        previous_ = qInstallMessageHandler(&ModelChecker::hear);
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelChecker()
    {
        tester_.reset();
        qInstallMessageHandler(previous_);
    }
    static QStringList& complaints()
    {
        static QStringList all;
        return all;
    }
    static std::string said() { return complaints().join('\n').toStdString(); }

private:
    static void hear(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && QByteArray(context.category ? context.category : "") == "qt.modeltest")
            complaints() << text;
    }
    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

class Tree : public MainWindowTest {
public:
    // The tree shows exactly the store's groups and titles, in its order.
    void expectTreeShowsTheStore(const std::string& step) const
    {
        const ItemStore& store = window->store();
        ASSERT_EQ(groupCount(), store.groupCount()) << step;
        for (int g = 0; g < store.groupCount(); ++g) {
            ASSERT_EQ(text(group(g)), toUiText(store.groupName(g))) << step;
            ASSERT_EQ(childCount(group(g)), store.itemCount(g)) << step;
            for (int p = 0; p < store.itemCount(g); ++p)
                ASSERT_EQ(text(item(g, p)), toUiText(store.record(store.recordAt(g, p)).Title)) << step;
        }
    }
};

TEST_F(Tree, EveryVerbKeepsTheModelsRulesAndTheTreeShowsTheStore)
{
    openShown();
    const ModelChecker checker(&window->treeModel());
    ItemStore& store = window->store();

    ASSERT_TRUE(store.addItem(1, {"Shop Y", "y", "py", "", {}}, fake.messages));
    ASSERT_TRUE(store.setTitle(store.recordAt(0, 0), "Mail A2", fake.messages));
    ASSERT_TRUE(store.removeItem(store.recordAt(0, 1), fake.messages));
    ASSERT_TRUE(store.renameGroup(2, "Board", fake.messages));
    ASSERT_TRUE(store.addGroup("Bank", fake.messages));
    ASSERT_TRUE(store.deleteGroup(2, fake.messages));
    window->treeModel().addUnnamedGroup("Input Group Name Here");
    window->treeModel().removeUnnamedGroup();
    window->LoadInfoFile();

    EXPECT_TRUE(ModelChecker::complaints().isEmpty()) << ModelChecker::said();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop", "Bank"}));
    std::vector<QStringList> titles;
    for (int g = 0; g < groupCount(); ++g) {
        titles.emplace_back();
        for (int p = 0; p < childCount(group(g)); ++p)
            titles.back() << text(item(g, p));
    }
    EXPECT_EQ(titles, (std::vector<QStringList>{{"Mail A2", "Mail C"}, {"Shop X", "Shop Y"}, {}}));
}

TEST_F(Tree, TheUnnamedGroupBecomesTheStoredGroupInItsOwnRow)
{
    openShown();
    TreeModel& model = window->treeModel();
    const QPersistentModelIndex unnamed = model.addUnnamedGroup("Input Group Name Here");
    ASSERT_EQ(unnamed.row(), 3);
    EXPECT_TRUE(model.isUnnamedGroup(unnamed));
    EXPECT_EQ(window->tables().GroupCount, 3) << "not in the file until it is named";

    // A refused name leaves the row as it was, showing what was typed.
    model.setUnnamedGroupText("eShop");
    ASSERT_FALSE(window->store().addGroup("eShop", fake.messages));
    EXPECT_EQ(text(unnamed), "eShop");
    EXPECT_TRUE(model.isUnnamedGroup(unnamed));

    ASSERT_TRUE(window->store().addGroup("Bank", fake.messages));
    ASSERT_TRUE(unnamed.isValid());
    EXPECT_EQ(unnamed.row(), 3);
    EXPECT_FALSE(model.isUnnamedGroup(unnamed));
    EXPECT_EQ(text(unnamed), "Bank");
    EXPECT_EQ(groupCount(), 4);

    // Deleting a stored group before it moves the unnamed row up with the rest.
    const QPersistentModelIndex next = model.addUnnamedGroup("Input Group Name Here");
    ASSERT_TRUE(window->store().deleteGroup(2, fake.messages)); // "Forum", empty
    EXPECT_EQ(next.row(), 3);
    EXPECT_TRUE(model.isUnnamedGroup(next));
    EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop", "Bank", "Input Group Name Here"}));
}

// A node held across the deletion of an earlier group still stands for its
// own item, under its own group.
TEST_F(Tree, AHeldItemNodeKeepsItsItemWhenAnEarlierGroupGoes)
{
    writeInfoFile({"Spare", "Web Mail", "eShop"}, standardItems());
    open();
    ModelChecker checker(&window->treeModel());
    const QPersistentModelIndex mailA = item(1, 0);
    const QPersistentModelIndex shopX = item(2, 0);
    ASSERT_EQ(text(mailA), "Mail A");

    ASSERT_TRUE(window->store().deleteGroup(0, fake.messages));
    EXPECT_EQ(text(mailA), "Mail A");
    EXPECT_EQ(text(mailA.parent()), "Web Mail");
    EXPECT_EQ(text(shopX), "Shop X");
    EXPECT_EQ(text(shopX.parent()), "eShop");
    EXPECT_EQ(window->FindDetailByNode(shopX), window->store().recordAt(1, 0));
    EXPECT_TRUE(checker.complaints().isEmpty()) << checker.said();
}

// A long run of what a person does, drawn at random from a fixed seed: the
// tree, the store and the detail panel stay in step after every command,
// and the model never breaks Qt's rules.
TEST_F(Tree, ARandomRunOfCommandsKeepsTreeStoreAndDetailsInStep)
{
    openShown();
    const ModelChecker checker(&window->treeModel());
    std::mt19937 random(20261217);
    auto pick = [&](int count) { return count > 0 ? int(random() % unsigned(count)) : -1; };
    auto pickNode = [&] {
        const int g = pick(groupCount());
        const int p = pick(childCount(group(g)) + 1) - 1; // -1: the group itself
        return p < 0 ? group(g) : item(g, p);
    };
    int serial = 0;
    fake.modal.answer = [&](QDialog& dialog) {
        auto& add = static_cast<TfrmAddItem&>(dialog);
        const QString n = QString::number(++serial);
        add.edtTitle->setText("Title " + n);
        add.edtLogin->setText("login" + n);
        add.edtPw->setText("pw" + n);
        add.btnOKClick();
        return add.result();
    };

    for (int step = 0; step < 400; ++step) {
        const int command = pick(8);
        std::string what = std::to_string(step) + ": command " + std::to_string(command);
        switch (command) {
        case 0:
        case 1:
            select(pickNode());
            break;
        case 2:
            select(group(pick(groupCount())));
            window->itemCommands().btnAddItemClick();
            break;
        case 3:
            select(pickNode());
            fake.messages.answers = {true};
            window->itemCommands().btnDelItemClick();
            break;
        case 4: { // a new group, named with a fresh name or one in use, or let go
            const QModelIndex node = window->treeModel().addUnnamedGroup("Input Group Name Here");
            select(node);
            const int how = pick(3);
            if (how == 0)
                window->groupCommands().treCntnEdited(node, "Group " + QString::number(++serial));
            else if (how == 1)
                window->groupCommands().treCntnEdited(node, text(group(0)));
            window->treeModel().removeUnnamedGroup(); // Escape, when still unnamed
            break;
        }
        case 5:
            select(pickNode());
            window->groupCommands().btnDelGrpClick();
            break;
        case 6: {
            const QModelIndex node = pickNode();
            window->groupCommands().treCntnEdited(node, "Label " + QString::number(++serial));
            break;
        }
        default:
            window->searchBox().btnSearchClick();
            break;
        }
        fake.messages.clear();
        expectTreeShowsTheStore(what);
        const int k = window->FindDetailByNode(window->selectedNode());
        if (k > 0) {
            ASSERT_EQ(window->lblLogin->text(), toUiText(window->store().record(k).Login)) << what;
        }
    }
    EXPECT_TRUE(ModelChecker::complaints().isEmpty()) << ModelChecker::said();
    EXPECT_GT(window->tables().DetailCount, 4) << "the run added items";
}

} // namespace
