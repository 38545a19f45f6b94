// Full loads of both lineage trees: the rows in order with their levels, open
// flags, texts, colours, icons and positions, on the generated family and on
// small files made for the edges of a range.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "browse/lineage_tree.h"
#include "data/dictionary.h"
#include "tests/trees/trees_fixture.h"

namespace trees_test {
namespace {

using LoadTest = TreesTest;

// One window serves the three parents in turn, so comparing the complete row list also shows that
// a load replaces the rows of the parent before. The empty list given to expected_family means
// that no branch is open.
TEST_F(LoadTest, GeneratedFamilyGivesTitleAndClosedChildrenOfTheParent) {
    ASSERT_EQ(write_family(), "");
    start();
    for (const Tree* tree : TREES) {
        for (int32_t parent : {1, 2, 4}) {
            SCOPED_TRACE(std::string(tree->label) + ", parent " + std::to_string(parent));
            load(*tree, parent);
            EXPECT_EQ(tree->rows(*browse), expected_family(*tree, parent, {}));
        }
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(close_posted());
}

// A load (with the fetches of the rows after the first ones) opens again
// every branch recorded open whose row it shows, wherever the branch falls:
// in the middle, at the end of the tree, and not under a branch that is
// closed now, whose rows stay hidden.
TEST_F(LoadTest, LoadsOpenTheRecordedBranchesWhereverTheyFall) {
    ASSERT_EQ(write_family(), "");
    start();
    struct Case {
        const char* name;
        std::vector<Path> opened;     // expanded in this order
        std::vector<Path> closed;     // then contracted in this order
        std::set<Path> open_on_load;  // what the load must show open
    };
    const std::vector<Case> cases = {
        {"the last child and its last grandchild, at the end of the tree",
         {{4, 4}, {4, 4, 4}},
         {},
         {{4, 4}, {4, 4, 4}}},
        {"the first child's first grandchild, and the last child",
         {{4, 1}, {4, 1, 1}, {4, 4}},
         {},
         {{4, 1}, {4, 1, 1}, {4, 4}}},
        {"a grandchild under a child closed again", {{4, 2}, {4, 2, 4}}, {{4, 2}}, {}},
    };
    for (const Tree* tree : TREES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tree->label) + ", " + c.name);
            rt_queue_free(tree->expanded(*browse));
            load(*tree, 4);
            for (const Path& record : c.opened) expand(*tree, row_of(*tree, record));
            for (const Path& record : c.closed) contract(*tree, row_of(*tree, record));
            load(*tree, 1);
            load(*tree, 4);
            fetch_all(*tree, *browse);
            EXPECT_EQ(tree->rows(*browse), expected_family(*tree, 4, c.open_on_load));
        }
    }
    EXPECT_TRUE(messages.empty());
}

// Formatting a row of a level sets the text (and in tree 1 the colours and
// icon) of the row buffer from that level's record buffer and leaves the rest
// of the row.
TEST_F(LoadTest, FormattingSetsTextAndStylesOnly) {
    browse = std::make_unique<BigBrowse>();
    BigBrowse& b = *browse;
    CH1 = {3, 9, rt::FixedText<10>("C")};
    GR1 = {3, 9, 2, rt::FixedText<10>("G")};
    GT1 = {3, 9, 3, 1, rt::FixedText<10>("T3")};
    CH2 = {4, 8, rt::FixedText<10>("D")};
    GR3 = {4, 8, 1, rt::FixedText<10>("H")};
    GT3 = {4, 8, 1, 2, rt::FixedText<10>("U")};
    struct Case {
        const Tree* tree;
        int level;
        Shown row;
    };
    const Case cases[] = {
        {&TREE_1, 1, expected_row(TREE_1, {3, 9}, "C", 7, 1, 2)},
        {&TREE_1, 2, expected_row(TREE_1, {3, 9, 2}, "G", 7, 1, 2)},
        {&TREE_1, 3, expected_row(TREE_1, {3, 9, 3, 1}, "T3", 7, 1, 2)},
        {&TREE_2, 1, expected_row(TREE_2, {4, 8}, "D", 7, 1, 2)},
        {&TREE_2, 2, expected_row(TREE_2, {4, 8, 1}, "H", 7, 1, 2)},
        {&TREE_2, 3, expected_row(TREE_2, {4, 8, 1, 2}, "U", 7, 1, 2)},
    };
    PAR.PARENTID = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree->label) + ", level " + std::to_string(c.level));
        b.TEST_tree1_queue().LEVEL = b.TEST_tree2_queue().LEVEL = 7;
        b.TEST_tree1_queue().LOADED = b.TEST_tree2_queue().LOADED = 1;
        b.TEST_tree1_queue().POSITION = b.TEST_tree2_queue().POSITION = "kept";
        if (c.tree->styled) {
            b.TEST_tree1().format(c.level);
            rt_queue_append(b.TEST_tree1_queue());
        } else {
            b.TEST_tree2().format(c.level);
            rt_queue_append(b.TEST_tree2_queue());
        }
        Shown row = c.tree->rows(b).back();
        EXPECT_EQ(c.tree->entry(b, c.tree->queue(b).records()).POSITION.clipped(), "kept");
        // The position names no record: the row shows the ids the format read.
        row.record = c.row.record;
        EXPECT_EQ(row, c.row);
    }
}

// Small files for the edges. Every case loads tree 1 for parent 2, then opens
// the branches of `open` one after the other by their rows.
struct EdgeCase {
    const char* name;
    std::vector<Record> children, grandchildren, great_grandchildren;
    std::vector<Record> other_grandchildren, other_great_grandchildren;  // GRAND2, GREAT2
    std::vector<Path> open;
    std::vector<Shown> rows;
};

// Level and open flag together give a row's state: 1 with flag 0 is a child without grandchildren,
// -1 with flag 0 a closed child that has some, 1 with flag 1 an open child. The final 2 is the
// parent that the edge test loads.
Shown row(const Path& record, const std::string& text, int32_t level, int16_t loaded = 0) {
    return expected_row(TREE_1, record, text, level, loaded, 2);
}

// In the case of low ids, child (2,-7) is listed, but its one grandchild has id -1, below the
// start at 0, so the row is a leaf with level 1. Opening (2,1) lists ids 0 and 5 and skips -2. In
// the last case opening (2,5) stops before (2,6,1), and (2,5,2) stays at -2 because (2,5,2,1) lies
// below it.
std::vector<EdgeCase> edge_cases() {
    const Shown title = expected_title(TREE_1);
    return {
        {"a parent without children, between two that have some",
         {{{1, 1}, "A"}, {{3, 1}, "B"}},
         {{{1, 1, 1}, "X"}},
         {},
         {},
         {},
         {},
         {title}},
        {"a child without grandchildren is a leaf; one with them is closed",
         {{{2, 1}, "A"}, {{2, 2}, "B"}, {{2, 3}, "C"}},
         {{{2, 2, 1}, "X"}, {{3, 1, 1}, "Y"}},
         {},
         {},
         {},
         {},
         {title, row({2, 1}, "A", 1), row({2, 2}, "B", -1), row({2, 3}, "C", 1)}},
        {"children start at the lowest id, grandchildren and below at id 0",
         {{{2, -7}, "NEG"}, {{2, 0}, "ZERO"}, {{2, 1}, "ONE"}},
         {{{2, -7, -1}, "GNEG"}, {{2, 1, -2}, "GNEG2"}, {{2, 1, 0}, "GZERO"}, {{2, 1, 5}, "GFIVE"}},
         {{{2, 1, 5, -1}, "TNEG"}, {{2, 1, 0, 0}, "TZERO"}},
         {},
         {},
         {{2, 1}, {2, 1, 0}},
         {title, row({2, -7}, "NEG", 1), row({2, 0}, "ZERO", 1), row({2, 1}, "ONE", 1, 1),
          row({2, 1, 0}, "GZERO", 2, 1), row({2, 1, 0, 0}, "TZERO", 3),
          row({2, 1, 5}, "GFIVE", 2)}},
        {"the same key in GRAND1 and GRAND2: only GRAND1 and GREAT1 count",
         {{{2, 1}, "A"}},
         {{{2, 1, 1}, "G1"}},
         {},
         {{{2, 1, 1}, "G2"}, {{2, 1, 2}, "G2B"}},
         {{{2, 1, 1, 1}, "T2"}},
         {{2, 1}},
         {title, row({2, 1}, "A", 1, 1), row({2, 1, 1}, "G1", 2)}},
        {"records of the next parent and child end each range",
         {{{2, 4}, "A"}, {{2, 5}, "B"}, {{3, 0}, "C"}},
         {{{2, 4, 1}, "X"}, {{2, 5, 1}, "Y"}, {{2, 5, 2}, "Z"}, {{2, 6, 1}, "W"}},
         {{{2, 5, 1, 1}, "T"}, {{2, 5, 2, 1}, "U"}, {{2, 5, 3, 1}, "V"}},
         {},
         {},
         {{2, 5}, {2, 5, 1}},
         {title, row({2, 4}, "A", -1), row({2, 5}, "B", 1, 1), row({2, 5, 1}, "Y", 2, 1),
          row({2, 5, 1, 1}, "T", 3), row({2, 5, 2}, "Z", -2)}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EdgeCase; without it a parameter would be printed as raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class EdgeTest : public TreesTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, RangesEndWhereTheirRecordsEnd) {
    const EdgeCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ASSERT_EQ(write_empty_files(), "");
    ASSERT_EQ(write_records(PARENT, {{{1}, "P1"}, {{2}, "P2"}, {{3}, "P3"}}), "");
    ASSERT_EQ(write_records(CHILD1, c.children), "");
    ASSERT_EQ(write_records(GRAND1, c.grandchildren), "");
    ASSERT_EQ(write_records(GREAT1, c.great_grandchildren), "");
    ASSERT_EQ(write_records(GRAND2, c.other_grandchildren), "");
    ASSERT_EQ(write_records(GREAT2, c.other_great_grandchildren), "");
    start();
    load(TREE_1, 2);
    // A case names a child before its grandchild, because (2,5,1) has no row until (2,5) is open.
    // row_of gives 0 for a record without a row, and is asked anew each time since an opened
    // branch pushes later rows down.
    for (const Path& record : c.open) {
        int n = row_of(TREE_1, record);
        ASSERT_NE(n, 0);
        expand(TREE_1, n);
    }
    EXPECT_EQ(TREE_1.rows(*browse), c.rows);
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeTest, testing::ValuesIn(edge_cases()));

}  // namespace
}  // namespace trees_test
