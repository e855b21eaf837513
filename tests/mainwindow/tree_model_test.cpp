// The tree's model over the store: it keeps Qt's rules for a model through
// every verb, shows what the store holds without a copy of its own, and
// keeps the unnamed group's row while it is being named.
#include "main_window_fixture.h"

#include "mainwindow/tree_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

namespace {

// Counts the model tester's complaints, which it reports as warnings.
class ModelWarnings {
public:
    ModelWarnings() { previous_ = qInstallMessageHandler(&ModelWarnings::hear); }
    ~ModelWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& heard()
    {
        static QStringList all;
        return all;
    }

private:
    static void hear(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && QByteArray(context.category ? context.category : "") == "qt.modeltest")
            heard() << text;
    }
    QtMessageHandler previous_;
};

class Tree : public MainWindowTest {};

TEST_F(Tree, EveryVerbKeepsTheModelsRulesAndTheTreeShowsTheStore)
{
    openShown();
    ModelWarnings warnings;
    ModelWarnings::heard().clear();
    QAbstractItemModelTester tester(&window->treeModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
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

    EXPECT_TRUE(ModelWarnings::heard().isEmpty()) << ModelWarnings::heard().join('\n').toStdString();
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

} // namespace
