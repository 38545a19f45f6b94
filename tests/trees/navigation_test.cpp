// Opening and closing branches of both trees: the rows inserted and removed,
// the expanded-branch list, and open branches coming back with their rows and
// after reloads.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/dictionary.h"
#include "tests/trees/trees_fixture.h"

namespace trees_test {
namespace {

using NavigationTest = TreesTest;

using Branches = std::vector<std::pair<int32_t, std::string>>;

// The steps build on each other: each one starts from the branches that the steps before left open
// or remembered. Rows are looked up by record before each action, because opening and closing
// branches moves the rows below.
TEST_F(NavigationTest, BranchesOpenCloseAndStayOpenAcrossReloads) {
    ASSERT_EQ(write_family(), "");
    start();
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        const Path child{1, 2}, grandchild{1, 2, 3};
        load(*tree, 1);

        expand(*tree, row_of(*tree, child));
        EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 1, {child}));
        // Copied while the row is in the list, to be compared with the expanded-branch list later,
        // when the row may be gone. The list holds the text without trailing blanks, hence rt_clip
        // in the comparisons.
        const std::string child_position =
            tree->entry(*browse, row_of(*tree, child)).POSITION.str();

        expand(*tree, row_of(*tree, grandchild));
        EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 1, {child, grandchild}));
        const std::string grand_position =
            tree->entry(*browse, row_of(*tree, grandchild)).POSITION.str();
        EXPECT_EQ(expanded(*tree),
                  (Branches{{1, rt_clip(child_position)}, {2, rt_clip(grand_position)}}));

        // The list stays in ascending order of (level, position text).
        const Path first_child{1, 1};
        // The first child is opened last, so adding its entry at the end of the list would give
        // levels 1, 2, 1. The sorted order has both level 1 entries ahead of the grandchild's
        // level 2.
        expand(*tree, row_of(*tree, first_child));
        const std::string first_position =
            tree->entry(*browse, row_of(*tree, first_child)).POSITION.str();
        Branches sorted{{1, rt_clip(child_position)},
                        {2, rt_clip(grand_position)},
                        {1, rt_clip(first_position)}};
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(expanded(*tree), sorted);
        contract(*tree, row_of(*tree, first_child));

        // Closing the child drops the child's own entry but keeps the grandchild's, although the
        // grandchild's row disappears with the branch. That remaining entry is why opening the
        // child again also shows the grandchild's branch open.
        contract(*tree, row_of(*tree, child));
        EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 1, {}));
        EXPECT_EQ(expanded(*tree), (Branches{{2, rt_clip(grand_position)}}));

        expand(*tree, row_of(*tree, child));
        EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 1, {child, grandchild}));

        // The list of open branches outlives a load of another parent: parent 2 comes with all its
        // branches closed, and parent 1 then returns with both of its branches open.
        load(*tree, 2);
        EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 2, {}));
        load(*tree, 1);
        EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 1, {child, grandchild}));
        EXPECT_TRUE(messages.empty());
    }
}

// The rows and the expanded-branch list are taken once, with child (1,1) open, and must be the
// same after each step. A second entry for a branch already open would show in the list even if
// the rows looked right.
TEST_F(NavigationTest, ExpandingAnOpenRowOrContractingAClosedOneChangesNothing) {
    ASSERT_EQ(write_family(), "");
    start();
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        load(*tree, 1);
        expand(*tree, row_of(*tree, {1, 1}));
        const std::vector<Shown> rows = tree->rows(*browse);
        const Branches branches = expanded(*tree);
        struct Step {
            const char* what;
            bool expand;
            Path record;
        };
        for (const Step& step : {Step{"expand the open child", true, {1, 1}},
                                 Step{"contract a closed child", false, {1, 3}},
                                 Step{"contract a closed grandchild", false, {1, 1, 2}}}) {
            SCOPED_TRACE(step.what);
            const int n = row_of(*tree, step.record);
            ASSERT_NE(n, 0);
            if (step.expand) {
                expand(*tree, n);
            } else {
                contract(*tree, n);
            }
            EXPECT_EQ(tree->rows(*browse), rows);
            EXPECT_EQ(expanded(*tree), branches);
        }
    }
}

// Row n's level and open flag are as given; every other row is as before.
void expect_only_row_changed(const std::vector<Shown>& rows, const std::vector<Shown>& before,
                             int n, int32_t level, int16_t loaded) {
    ASSERT_EQ(rows.size(), before.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Shown expected = before[i];
        if (static_cast<int>(i) == n - 1) {
            expected.level = level;
            expected.loaded = loaded;
        }
        EXPECT_EQ(rows[i], expected) << "row " << i + 1;
    }
}

// With (1,2) and (1,2,1) open the six rows have levels 0, 1, 1, 2, 3 and -1. The two rows tried
// have nothing below them, so opening and closing changes just their own level and flag.
TEST_F(NavigationTest, LeafAndGreatGrandchildRowsOpenEmptyAndCloseCollapsed) {
    ASSERT_EQ(write_small_family(), "");
    start();
    load(TREE_1, 1);
    expand(TREE_1, row_of(TREE_1, {1, 2}));
    expand(TREE_1, row_of(TREE_1, {1, 2, 1}));
    ASSERT_EQ(TREE_1.rows(*browse).size(), 6u);
    for (const Path& record : {Path{1, 1}, Path{1, 2, 1, 1}}) {
        SCOPED_TRACE(record.size() == 2 ? "leaf child" : "great-grandchild");
        const int n = row_of(TREE_1, record);
        // The key length gives the depth: (1,1) has two parts and depth 1, (1,2,1,1) has four and
        // depth 3. Closed, the rows show levels -1 and -3.
        const int32_t depth = static_cast<int32_t>(record.size()) - 1;
        ASSERT_NE(n, 0);
        // Taken anew for each record: the leaf child is left open at the end of its pass, so the
        // second pass starts with that row's flag at 1.
        const std::vector<Shown> before = TREE_1.rows(*browse);
        expand(TREE_1, n);
        expect_only_row_changed(TREE_1.rows(*browse), before, n, depth, 1);
        contract(TREE_1, n);
        expect_only_row_changed(TREE_1.rows(*browse), before, n, -depth, 0);
        // Opened again and reloaded: a leaf child comes back open, a
        // great-grandchild as loads always show it.
        expand(TREE_1, n);
        load(TREE_1, 1);
        expect_only_row_changed(TREE_1.rows(*browse), before, n, depth, depth == 1 ? 1 : 0);
    }
}

// The title has level 0, which has no negative form, so only its flag tells open from closed.
// Closing it removes every row deeper than 0, and opening it again sets the flag without bringing
// rows back. The load restores them, with (1,2) still open and the title's flag back to what it
// was.
TEST_F(NavigationTest, TitleRowClosedRemovesEveryRowUntilTheNextLoad) {
    ASSERT_EQ(write_small_family(), "");
    start();
    load(TREE_1, 1);
    expand(TREE_1, row_of(TREE_1, {1, 2}));
    const std::vector<Shown> loaded = TREE_1.rows(*browse);
    expand(TREE_1, 1);
    expect_only_row_changed(TREE_1.rows(*browse), loaded, 1, 0, 1);
    contract(TREE_1, 1);
    EXPECT_EQ(TREE_1.rows(*browse), std::vector<Shown>{expected_title(TREE_1)});
    expand(TREE_1, 1);
    expect_only_row_changed(TREE_1.rows(*browse), {expected_title(TREE_1)}, 1, 0, 1);
    load(TREE_1, 1);
    EXPECT_EQ(TREE_1.rows(*browse), loaded);
}

// Closing (4,1) must take its grandchildren and the rows below (4,1,4), yet stop at (4,2), the
// next row of the same depth. Rows below may be closed and carry negative levels, so depth goes by
// the size of the level, not its sign. Opening (4,1) and (4,4) again brings back the deeper
// branches too, as their entries were kept.
TEST_F(NavigationTest, ContractRemovesOnlyTheDeeperRowsBelowTheRow) {
    ASSERT_EQ(write_family(), "");
    start();
    load(TREE_1, 4);
    for (const Path& record : {Path{4, 1}, Path{4, 1, 4}, Path{4, 2}, Path{4, 4}, Path{4, 4, 1}}) {
        expand(TREE_1, row_of(TREE_1, record));
    }
    contract(TREE_1, row_of(TREE_1, {4, 1}));
    EXPECT_EQ(TREE_1.rows(*browse), expected_family(TREE_1, 4, {{4, 2}, {4, 4}, {4, 4, 1}}));
    contract(TREE_1, row_of(TREE_1, {4, 4}));
    EXPECT_EQ(TREE_1.rows(*browse), expected_family(TREE_1, 4, {{4, 2}}));
    expand(TREE_1, row_of(TREE_1, {4, 1}));
    expand(TREE_1, row_of(TREE_1, {4, 4}));
    EXPECT_EQ(TREE_1.rows(*browse),
              expected_family(TREE_1, 4, {{4, 1}, {4, 1, 4}, {4, 2}, {4, 4}, {4, 4, 1}}));
}

// Row n keeps its number throughout, since opening (1,3) adds rows only below it. Opening and
// closing each rebuild the row, so the icon follows the parent buffer from 2 back to 1 while the
// changed text stays.
TEST_F(NavigationTest, RowIsRebuiltFromItsRecordNowAndTheCurrentParent) {
    ASSERT_EQ(write_family(), "");
    start();
    load(TREE_1, 1);
    const int n = row_of(TREE_1, {1, 3});
    // The record changes in the file after the load.
    close_all_files();
    store_string(CHILD1, {1, 3}, "CHANGED");
    ASSERT_EQ(open_browse_files(), "");
    // The parent in the buffer decides a child's icon when its row is rebuilt.
    PAR.PARENTID = 2;
    expand(TREE_1, n);
    EXPECT_EQ(TREE_1.rows(*browse)[static_cast<std::size_t>(n - 1)],
              expected_row(TREE_1, {1, 3}, "CHANGED", 1, 1, 2));
    PAR.PARENTID = 1;
    contract(TREE_1, n);
    EXPECT_EQ(TREE_1.rows(*browse)[static_cast<std::size_t>(n - 1)],
              expected_row(TREE_1, {1, 3}, "CHANGED", -1, 0, 1));
}

// A row whose record is gone since the load: opening it would read the
// children of whatever record the buffer holds, so it stays closed; closing it
// still closes its branch, and its text stays as it was.
TEST_F(NavigationTest, RowWhoseRecordIsGoneOpensNothingAndClosesItsBranch) {
    ASSERT_EQ(write_family(), "");
    start();
    load(TREE_1, 1);
    expand(TREE_1, row_of(TREE_1, {1, 2}));
    const std::vector<Shown> loaded = TREE_1.rows(*browse);
    // Both numbers are taken with (1,2) open: it is row 3, its four grandchildren follow, and
    // (1,3) is row 8. The closed row is tried first, because closing row 3 would move (1,3) up to
    // row 4.
    const int open_row = row_of(TREE_1, {1, 2});
    const int closed_row = row_of(TREE_1, {1, 3});
    const std::string closed_text = loaded[static_cast<std::size_t>(closed_row - 1)].display;
    const std::string open_text = loaded[static_cast<std::size_t>(open_row - 1)].display;
    const Branches branches = expanded(TREE_1);
    close_all_files();
    delete_record(CHILD1, {1, 2});
    delete_record(CHILD1, {1, 3});
    ASSERT_EQ(open_browse_files(), "");

    expand(TREE_1, closed_row);
    std::vector<Shown> rows = TREE_1.rows(*browse);
    ASSERT_EQ(rows.size(), loaded.size());
    EXPECT_EQ(rows[static_cast<std::size_t>(closed_row - 1)].level, -1);
    EXPECT_EQ(rows[static_cast<std::size_t>(closed_row - 1)].loaded, 0);
    EXPECT_EQ(rows[static_cast<std::size_t>(closed_row - 1)].display, closed_text);
    // The failed opening must leave no entry for (1,3), or a later load would treat the branch as
    // open.
    EXPECT_EQ(expanded(TREE_1), branches);

    contract(TREE_1, open_row);
    rows = TREE_1.rows(*browse);
    // The four grandchildren of (1,2) go, leaving the title and the four children. The size is
    // asserted before the rows are indexed.
    ASSERT_EQ(rows.size(), loaded.size() - 4);
    EXPECT_EQ(rows[static_cast<std::size_t>(open_row - 1)].level, -1);
    EXPECT_EQ(rows[static_cast<std::size_t>(open_row - 1)].loaded, 0);
    EXPECT_EQ(rows[static_cast<std::size_t>(open_row - 1)].display, open_text);
    EXPECT_TRUE(expanded(TREE_1).empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(NavigationTest, ExpandRowOutsideTheQueueChangesNothing) {
    ASSERT_EQ(write_family(), "");
    start();
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        load(*tree, 1);
        const std::vector<Shown> rows = tree->rows(*browse);
        // Parent 1 loads as five rows, the title and four children, so 6 is the first number past
        // the end and 0 the last one before the start.
        for (int n : {0, -1, 6, 1000}) {
            expand(*tree, n);
            contract(*tree, n);
            EXPECT_EQ(tree->rows(*browse), rows) << "row " << n;
        }
        EXPECT_TRUE(expanded(*tree).empty());
    }
}

}  // namespace
}  // namespace trees_test
