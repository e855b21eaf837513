/*
 * Checks the flat record table against a model of the tree. In the model, each group lists its
 * item titles in node order. `build` fills the tables and the model side by side, and `removeNode`
 * deletes from both. After each change, `expectTablesMatchTree` looks up every node's record by
 * `NodeCode(g, p)` and compares it with the model. The cases cover adds that interleave groups,
 * removal at each position, removed groups, groups past a hundred items, full tables and renames.
 */
#include "storage/item_tables.h"

#include "storage_fixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace storage_test;

namespace {

// What the tree shows: per group, the titles of its item nodes in order.
using TreeModel = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Every node of the model finds its own record by code, and the records of
// each group come in the order of the nodes.
void expectTablesMatchTree(const ItemTables& tables, const TreeModel& tree)
{
    // The group counts must agree before `tree[g]` is indexed. `ASSERT` ends the check so the
    // model is never read past its end.
    ASSERT_EQ(tables.GroupCount, static_cast<int>(tree.size()));
    int items = 0;
    const auto byGroup = RecordsByGroup(tables);
    for (int g = 0; g < tables.GroupCount; ++g) {
        EXPECT_EQ(tables.Groups[g], tree[g].first);
        const auto& titles = tree[g].second;
        ASSERT_EQ(byGroup[g].size(), titles.size()) << "group " << g;
        for (int p = 0; p < static_cast<int>(titles.size()); ++p) {
            // Records are numbered from 1, and a lookup that finds nothing returns 0.
            const int i = FindDetailByCode(tables, NodeCode(g, p));
            ASSERT_GT(i, 0) << "no record for node " << g << "/" << p;
            EXPECT_EQ(tables.Details[i].Title, titles[p]) << "node " << g << "/" << p;
            EXPECT_EQ(tables.Details[i].Group, tree[g].first);
            // The p-th record of group g, in table order, must be the one the node finds by its
            // code.
            EXPECT_EQ(byGroup[g][p], i);
        }
        items += static_cast<int>(titles.size());
    }
    // The record count equals the node count, so no record is left over. The codes scanned from 1
    // to `DetailCount` must all differ.
    EXPECT_EQ(tables.DetailCount, items);
    std::set<int32_t> codes;
    for (int i = 1; i <= tables.DetailCount; ++i)
        EXPECT_TRUE(codes.insert(tables.Details[i].NodeCode).second)
            << "code " << tables.Details[i].NodeCode << " used twice";
}

// Builds tables and the matching model; items are added in the given order
// of (group, title), each as the last child of its group.
struct Built {
    std::unique_ptr<ItemTables> tables = newTables();
    TreeModel tree;
};

Built build(const std::vector<std::string>& groups,
            const std::vector<std::pair<int, std::string>>& adds)
{
    Built b;
    for (const auto& name : groups) {
        EXPECT_TRUE(AppendGroup(*b.tables, name));
        b.tree.push_back({name, {}});
    }
    for (const auto& [g, title] : adds) {
        // The description is `{title}`, which lets the removal test check that each description
        // stays with its own record. `addToGroup` returns the new record's index, which is above
        // 0.
        EXPECT_GT(addToGroup(*b.tables, g, item(title, "l-" + title, "p-" + title, "", {title})), 0);
        b.tree[g].second.push_back(title);
    }
    return b;
}

void removeNode(Built& b, int g, int p)
{
    const int k = FindDetailByCode(*b.tables, NodeCode(g, p));
    ASSERT_GT(k, 0);
    // The record index and the node position are both passed in. Erasing the same position from
    // the model keeps the model in step with the tables.
    RemoveDetail(*b.tables, k, g, p);
    b.tree[g].second.erase(b.tree[g].second.begin() + p);
}

TEST(ItemTables, AnItemAddedToTheFirstGroupStaysInItsGroupsOrder)
{
    // m3 joins the first group after s1 was stored: the records of the
    // first group are no longer adjacent in the table.
    Built b = build({"Mail", "Shop"}, {{0, "m1"}, {0, "m2"}, {1, "s1"}, {0, "m3"}});
    // The adds m1, m2, s1, m3 take records 1 to 4, so m3 is record 4 with position 2 in group 0.
    // Group 0 then holds records {1, 2, 4} and group 1 holds {3}.
    EXPECT_EQ(b.tables->Details[4].Title, "m3");
    EXPECT_EQ(b.tables->Details[4].NodeCode, NodeCode(0, 2));
    EXPECT_EQ(RecordsByGroup(*b.tables), (std::vector<std::vector<int>>{{1, 2, 4}, {3}}));
    expectTablesMatchTree(*b.tables, b.tree);
    // Position 3 is one past the last node of group 0, and group 2 does not exist, so both lookups
    // give 0.
    EXPECT_EQ(FindDetailByCode(*b.tables, NodeCode(0, 3)), 0);
    EXPECT_EQ(FindDetailByCode(*b.tables, NodeCode(2, 0)), 0);
}

TEST(ItemTables, RemovingAnItemKeepsEveryOtherNodeOnItsRecord)
{
    struct Case {
        int g, p;
    };
    // The first group's records are 1, 2 and 5; the second's 3 and 4.
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{1, 0}, Case{1, 1}}) {
        SCOPED_TRACE("remove node " + std::to_string(c.g) + "/" + std::to_string(c.p));
        Built b = build({"Mail", "Shop"},
                        {{0, "m1"}, {0, "m2"}, {1, "s1"}, {1, "s2"}, {0, "m3"}});
        const std::string removed = b.tree[c.g].second[c.p];
        removeNode(b, c.g, c.p);
        expectTablesMatchTree(*b.tables, b.tree);
        for (int i = 1; i <= b.tables->DetailCount; ++i) {
            const TDetail& d = b.tables->Details[i];
            EXPECT_NE(d.Title, removed);
            // The description travels with its record.
            EXPECT_EQ(d.Dscp, std::vector<std::string>{d.Title});
        }
        // The slot after the last record is empty. The table shrank rather than leaving a stale
        // copy at its end.
        EXPECT_TRUE(b.tables->Details[b.tables->DetailCount + 1].Title.empty());
    }
}

TEST(ItemTables, RemovingAnEmptyGroupKeepsLaterItemsReachable)
{
    // "Empty" and "Between" hold no items, and the items of A and B are added alternately.
    Built b = build({"Empty", "A", "Between", "B"}, {{1, "a1"}, {3, "b1"}, {1, "a2"}, {3, "b2"}});
    RemoveGroup(*b.tables, 0);
    b.tree.erase(b.tree.begin());
    expectTablesMatchTree(*b.tables, b.tree);

    RemoveGroup(*b.tables, 1); // "Between", now second
    b.tree.erase(b.tree.begin() + 1);
    expectTablesMatchTree(*b.tables, b.tree);

    // A later removal in the group that moved up finds the right items.
    removeNode(b, 1, 0);
    expectTablesMatchTree(*b.tables, b.tree);
    // After two removals, the group slot past the count reads as an empty name.
    EXPECT_EQ(b.tables->Groups[b.tables->GroupCount], "");
}

TEST(ItemTables, GroupsOfMoreThanAHundredItemsNeverShareCodes)
{
    std::vector<std::pair<int, std::string>> adds;
    for (int i = 0; i < 150; ++i)
        adds.push_back({0, "big" + std::to_string(i)});
    for (int i = 0; i < 3; ++i)
        adds.push_back({1, "next" + std::to_string(i)});
    // The 150 items put group 0's positions past 99, and "late" lands after group 1's items. The
    // distinct-code check then catches any clash between the two groups.
    adds.push_back({0, "late"});
    Built b = build({"Big", "Next"}, adds);
    expectTablesMatchTree(*b.tables, b.tree);

    // Removing position 120 first, then position 0, shifts every later node of group 0 down by
    // one.
    removeNode(b, 0, 120);
    removeNode(b, 0, 0);
    removeNode(b, 1, 1);
    expectTablesMatchTree(*b.tables, b.tree);
}

TEST(ItemTables, OneGroupCanHoldTheWholeTable)
{
    auto tables = newTables();
    AppendGroup(*tables, "All");
    AppendGroup(*tables, "Other");
    // Each add returns the next index, 1 through `MaxDetails - 1`, which leaves exactly one slot.
    for (int i = 0; i < MaxDetails - 1; ++i)
        ASSERT_EQ(addToGroup(*tables, 0, item("t" + std::to_string(i))), i + 1);
    ASSERT_EQ(addToGroup(*tables, 1, item("o")), MaxDetails);
    // Record `MaxDetails - 1` is the last node of group 0, at position `MaxDetails - 2`.
    EXPECT_EQ(tables->Details[MaxDetails - 1].NodeCode, NodeCode(0, MaxDetails - 2));
    EXPECT_EQ(FindDetailByCode(*tables, NodeCode(1, 0)), MaxDetails);
}

TEST(ItemTables, FullTablesRefuseMoreAndStayAsTheyWere)
{
    auto tables = newTables();
    for (int g = 0; g < MaxGroups; ++g)
        ASSERT_TRUE(AppendGroup(*tables, "g" + std::to_string(g)));
    for (int i = 0; i < MaxDetails; ++i)
        ASSERT_GT(addToGroup(*tables, i % MaxGroups, item("t" + std::to_string(i))), 0);
    const auto before = describeAll(*tables);

    EXPECT_FALSE(AppendGroup(*tables, "one more"));
    // A full table refuses the add by returning 0.
    EXPECT_EQ(AppendDetail(*tables, item("one more"), 0, 5), 0);

    EXPECT_EQ(tables->GroupCount, MaxGroups);
    EXPECT_EQ(tables->DetailCount, MaxDetails);
    EXPECT_EQ(describeAll(*tables), before);
}

TEST(ItemTables, RenamingAGroupMovesOnlyItsOwnRecords)
{
    // "Mail" and "mail" differ only in case, and only group 0 is renamed.
    Built b = build({"Mail", "mail", "Shop"}, {{0, "m1"}, {1, "x1"}, {0, "m2"}, {2, "s1"}});
    RenameGroup(*b.tables, 0, "Post");
    b.tree[0].first = "Post";
    expectTablesMatchTree(*b.tables, b.tree);

    struct Case {
        std::string name;
        int except;
        bool inUse;
    };
    // The name match is exact, so case and a trailing space count. An except index leaves out that
    // group, which is why "Post" with except 0 is not in use.
    const Case cases[] = {
        {"Post", -1, true}, {"Post", 0, false}, {"Mail", -1, false},
        {"mail", -1, true}, {"MAIL", -1, false}, {"Shop ", -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupNameInUse(*b.tables, c.name, c.except), c.inUse) << c.name << " " << c.except;
}

} // namespace
