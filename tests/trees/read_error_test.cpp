// Read errors while a tree loads: warning 35 with the name of the file whose
// read failed, the close-window event posted, and only the routine in which
// the error happened stopping, the rows added before it staying.
#include <gtest/gtest.h>

#include "data/dictionary.h"
#include "tests/trees/trees_fixture.h"

namespace trees_test {
namespace {

struct ErrorCase {
    const char* name;
    const Tree* tree;
    int level;               // of the damaged file: 1 child, 2 grandchild, 3 great-grandchild
    Path damaged;            // a record of parent 1 of the generated family
    std::vector<Path> open;  // branches opened before the file is damaged
    // The rows of parent 1 after the load, by record and shown level.
    std::vector<std::pair<Path, int32_t>> rows;
};

std::vector<ErrorCase> error_cases() {
    return {
        {"a child record: the load ends there",
         &TREE_1,
         1,
         {1, 3},
         {},
         {{{1, 1}, -1}, {{1, 2}, -1}}},
        {"the probe below a child: the load ends, that child is not added",
         &TREE_1,
         2,
         {1, 3, 1},
         {},
         {{{1, 1}, -1}, {{1, 2}, -1}}},
        {"a grandchild of an open child: only that child's rows stop",
         &TREE_1,
         2,
         {1, 2, 3},
         {{1, 2}},
         {{{1, 1}, -1}, {{1, 2}, 1}, {{1, 2, 1}, -2}, {{1, 2, 2}, -2}, {{1, 3}, -1}, {{1, 4}, -1}}},
        {"the probe below a grandchild: its child's rows stop",
         &TREE_1,
         3,
         {1, 2, 2, 1},
         {{1, 2}},
         {{{1, 1}, -1}, {{1, 2}, 1}, {{1, 2, 1}, -2}, {{1, 3}, -1}, {{1, 4}, -1}}},
        {"a great-grandchild of an open grandchild: only that grandchild's rows stop",
         &TREE_1,
         3,
         {1, 2, 1, 3},
         {{1, 2}, {1, 2, 1}},
         {{{1, 1}, -1},
          {{1, 2}, 1},
          {{1, 2, 1}, 2},
          {{1, 2, 1, 1}, 3},
          {{1, 2, 1, 2}, 3},
          {{1, 2, 2}, -2},
          {{1, 2, 3}, -2},
          {{1, 2, 4}, -2},
          {{1, 3}, -1},
          {{1, 4}, -1}}},
        {"tree 2, a child record", &TREE_2, 1, {1, 1}, {}, {}},
        {"tree 2, the probe below its first child", &TREE_2, 2, {1, 1, 1}, {}, {}},
        {"tree 2, a great-grandchild of an open grandchild",
         &TREE_2,
         3,
         {1, 4, 4, 2},
         {{1, 4}, {1, 4, 4}},
         {{{1, 1}, -1},
          {{1, 2}, -1},
          {{1, 3}, -1},
          {{1, 4}, 1},
          {{1, 4, 1}, -2},
          {{1, 4, 2}, -2},
          {{1, 4, 3}, -2},
          {{1, 4, 4}, 2},
          {{1, 4, 4, 1}, 3}}},
    };
}

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadErrorTest : public TreesTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ReadErrorTest, WarnsClosesAndStopsOnlyItsRoutine) {
    const ErrorCase& c = GetParam();
    SCOPED_TRACE(c.name);
    const Tree& tree = *c.tree;
    ASSERT_EQ(write_family(), "");
    start();
    load(tree, 1);
    for (const Path& record : c.open) expand(tree, row_of(tree, record));
    close_all_files();
    damage_record(*tree.files[static_cast<std::size_t>(c.level)], c.damaged);
    ASSERT_EQ(open_browse_files(), "");
    ASSERT_TRUE(messages.empty());
    ASSERT_FALSE(close_posted());

    load(tree, 1);

    std::vector<std::pair<Path, int32_t>> rows;
    for (const Shown& row : tree.rows(*browse)) {
        if (!row.record.empty())
            rows.emplace_back(row.record, row.level);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(tree.rows(*browse).front(), expected_title(tree));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Record Retrieval Error");
    const std::string name = tree.names[static_cast<std::size_t>(c.level)];
    EXPECT_NE(messages[0].text.find("record from the " + name + " file."), std::string::npos)
        << messages[0].text;
    EXPECT_TRUE(close_posted());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadErrorTest, testing::ValuesIn(error_cases()));

// An expand reads the children as a load does: an error stops that branch
// only, and the rows read before it stay.
TEST_F(TreesTest, ReadErrorWhileExpandingKeepsTheRowsReadBefore) {
    ASSERT_EQ(write_family(), "");
    start();
    load(TREE_1, 1);
    close_all_files();
    damage_record(GRAND1, {1, 4, 2});
    ASSERT_EQ(open_browse_files(), "");
    expand(TREE_1, row_of(TREE_1, {1, 4}));
    std::vector<Shown> rows = TREE_1.rows(*browse);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4], expected_row(TREE_1, {1, 4}, "P1C4", 1, 1, 1));
    EXPECT_EQ(rows[5], expected_row(TREE_1, {1, 4, 1}, "P1C4G1", -2, 0, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Grand1"), std::string::npos);
    EXPECT_TRUE(close_posted());
}

// Several routines may fail in one load; each warns.
TEST_F(TreesTest, EachFailingRoutineOfOneLoadWarns) {
    ASSERT_EQ(write_family(), "");
    start();
    load(TREE_1, 1);
    expand(TREE_1, row_of(TREE_1, {1, 1}));
    expand(TREE_1, row_of(TREE_1, {1, 3}));
    close_all_files();
    damage_record(GRAND1, {1, 1, 2});
    damage_record(GRAND1, {1, 3, 4});
    ASSERT_EQ(open_browse_files(), "");
    load(TREE_1, 1);
    EXPECT_EQ(TREE_1.rows(*browse).size(), 1u + 4u + 1u + 3u);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(close_posted());
}

// The load before the browse window is shown: the window below is current
// then, and a close-window event would close it instead of the browse.
TEST_F(TreesTest, ReadErrorBeforeTheWindowIsShownPostsNoClose) {
    ASSERT_EQ(write_family(), "");
    damage_record(CHILD1, {1, 2});
    const rt::WindowHandle frame = rt_frame_load("MAIN$APPFRAME");
    ASSERT_NE(frame, 0);
    rt_window_open(frame);
    start_hidden();
    load(TREE_1, 1);
    EXPECT_EQ(TREE_1.rows(*browse).size(), 2u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Child1"), std::string::npos);
    EXPECT_FALSE(close_posted());
    rt_window_release(frame);
}

}  // namespace
}  // namespace trees_test
