// A big branch is opened as far as the list goes, like a load: the rows in
// sight and a page below, the rest fetched as the user goes there. Whatever
// was opened, closed, reloaded or read from the end before, the rows the
// fetches give at last are those of a whole read of the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "browse/lineage_tree.h"
#include "data/dictionary.h"
#include "tests/trees/trees_fixture.h"

namespace trees_test {
namespace {

using OpenBranchTest = TreesTest;

// Parent 1 with CHILDREN children, more than the list shows twice. The
// first, the third, the fourth from the end and the last have BIG
// grandchildren each, the others two; grandchild (1,3,2) has HUGE
// great-grandchildren, the last child's last grandchild SOME, (1,1,1) two,
// (1,3,10) to (1,3,12) one each. Parent 2 has one child. Each child and
// each grandchild with great-grandchildren also has one record below it of
// own id -1, which no tree shows (ranges below the children start at id 0).
constexpr int32_t CHILDREN = 40;
constexpr int32_t BIG = 300;
constexpr int32_t HUGE = 1200;
constexpr int32_t SOME = 100;

int32_t grandchildren(int32_t child) {
    return child == 1 || child == 3 || child == CHILDREN - 3 || child == CHILDREN ? BIG : 2;
}

int32_t great_grandchildren(const Path& grandchild) {
    if (grandchild == Path{1, 3, 2})
        return HUGE;
    if (grandchild[1] == 3 && grandchild[2] >= 10 && grandchild[2] <= 12)
        return 1;
    if (grandchild == Path{1, CHILDREN, BIG})
        return SOME;
    return grandchild == Path{1, 1, 1} ? 2 : 0;
}

std::string text_of(const Path& record) {
    return std::string("PCGT").substr(record.size() - 1, 1) + std::to_string(record.back());
}

std::string write_tree() {
    std::vector<Record> children = {{{2, 1}, "ONE"}}, grand, great;
    for (int32_t c = 1; c <= CHILDREN; ++c) {
        children.push_back({{1, c}, text_of({1, c})});
        grand.push_back({{1, c, -1}, "HIDDEN"});
        for (int32_t g = 1; g <= grandchildren(c); ++g) {
            grand.push_back({{1, c, g}, text_of({1, c, g})});
            if (great_grandchildren({1, c, g}) > 0)
                great.push_back({{1, c, g, -1}, "HIDDEN"});
            for (int32_t t = 1; t <= great_grandchildren({1, c, g}); ++t)
                great.push_back({{1, c, g, t}, text_of({1, c, g, t})});
        }
    }
    std::string failure = write_empty_files();
    if (failure.empty())
        failure = write_records(PARENT, {{{1}, "P1"}, {{2}, "P2"}});
    for (const Tree* tree : TREES) {
        if (failure.empty())
            failure = write_records(*tree->files[1], children);
        if (failure.empty())
            failure = write_records(*tree->files[2], grand);
        if (failure.empty())
            failure = write_records(*tree->files[3], great);
    }
    return failure;
}

// Parent 1's whole tree with the branches of `open` open (where their rows show).
std::vector<Shown> whole_tree(const Tree& tree, const std::set<Path>& open) {
    std::vector<Shown> rows = {expected_title(tree)};
    auto add = [&](auto& self, const Path& record) -> void {
        const auto level = static_cast<int32_t>(record.size()) - 1;
        const int32_t below = level == 1   ? grandchildren(record[1])
                              : level == 2 ? great_grandchildren(record)
                                           : 0;
        const bool is_open = level < 3 && open.count(record) > 0;
        rows.push_back(expected_row(tree, record, text_of(record),
                                    below > 0 && level < 3 && !is_open ? -level : level,
                                    is_open ? 1 : 0, 1));
        for (int32_t n = 1; is_open && n <= below; ++n) {
            Path next = record;
            next.push_back(n);
            self(self, next);
        }
    };
    for (int32_t c = 1; c <= CHILDREN; ++c) add(add, {1, c});
    return rows;
}

enum class Op {
    EXPAND,    // the record's row, fetching on until it comes
    CONTRACT,  // likewise
    END,       // the tree's last rows read backwards from the end
    FETCH,     // the rows in sight after the last one, as one scroll brings
    SINGLY,    // every row still to come, fetched one at a time
    RELOAD,    // parent 2's tree, then parent 1's again
};
struct Step {
    Op op;
    Path record = {};
};

TEST_F(OpenBranchTest, FetchingALazilyOpenedTreeGivesTheWholeTree) {
    ASSERT_EQ(write_tree(), "");
    start();
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::set<Path> open;  // the branches the tree shows open at the end
    };
    const Path top = {1, 1}, middle = {1, 3}, last = {1, CHILDREN}, inner = {1, 3, 2};
    const std::vector<Case> cases = {
        {"the first child", {{Op::EXPAND, top}}, {top}},
        {"a child in the middle", {{Op::EXPAND, middle}}, {middle}},
        {"the last child", {{Op::EXPAND, last}}, {last}},
        {"the last child and its last grandchild",
         {{Op::EXPAND, last}, {Op::EXPAND, {1, CHILDREN, BIG}}},
         {last, {1, CHILDREN, BIG}}},
        {"the last child after End", {{Op::END}, {Op::EXPAND, last}}, {last}},
        {"its last grandchild after End, the child above the rows shown",
         {{Op::EXPAND, last}, {Op::RELOAD}, {Op::END}, {Op::EXPAND, {1, CHILDREN, BIG}}},
         {last, {1, CHILDREN, BIG}}},
        {"a big child above the last ones after End",
         {{Op::END}, {Op::EXPAND, {1, CHILDREN - 3}}},
         {{1, CHILDREN - 3}}},
        {"a small child and its grandchild after End",
         {{Op::END}, {Op::EXPAND, {1, CHILDREN - 1}}, {Op::EXPAND, {1, CHILDREN - 1, 2}}},
         {{1, CHILDREN - 1}, {1, CHILDREN - 1, 2}}},
        {"closed again while read in part",
         {{Op::EXPAND, middle}, {Op::FETCH}, {Op::CONTRACT, middle}},
         {}},
        {"closed again after End, read in part",
         {{Op::END}, {Op::EXPAND, last}, {Op::CONTRACT, last}},
         {}},
        {"a reload after the opening", {{Op::EXPAND, middle}, {Op::RELOAD}}, {middle}},
        {"a branch inside a branch",
         {{Op::EXPAND, middle}, {Op::EXPAND, inner}, {Op::FETCH}},
         {middle, inner}},
        {"open rows with their branches, fetched a row at a time",
         {{Op::EXPAND, middle},
          {Op::EXPAND, {1, 3, 10}},
          {Op::EXPAND, {1, 3, 11}},
          {Op::EXPAND, {1, 3, 12}},
          {Op::RELOAD},
          {Op::SINGLY}},
         {middle, {1, 3, 10}, {1, 3, 11}, {1, 3, 12}}},
        {"a branch inside a branch, reloaded",
         {{Op::EXPAND, middle}, {Op::EXPAND, inner}, {Op::RELOAD}},
         {middle, inner}},
        {"the inner branch closed again while read in part",
         {{Op::EXPAND, middle}, {Op::EXPAND, inner}, {Op::CONTRACT, inner}},
         {middle}},
        {"the outer branch closed while the inner one is read in part",
         {{Op::EXPAND, top}, {Op::EXPAND, middle}, {Op::EXPAND, inner}, {Op::CONTRACT, middle}},
         {top}},
    };
    for (const Tree* tree : TREES) {
        const int in_sight = rt_property_number(
            rt_get_property(browse->TEST_window(), tree->list, rt::PROP_VISIBLE_ROWS));
        ASSERT_GT(in_sight, 1);
        ASSERT_LT(3 * in_sight, SOME) << "the big branches do not fit in a load";
        ASSERT_GT(CHILDREN, 2 * in_sight) << "the end is read backwards";
        rt::RowSource& source = tree->source(*browse);
        // Fetches on, as the user scrolls, until the record's row has come.
        auto row_reached = [&](const Path& record) {
            while (row_of(*tree, record) == 0 && source.more_rows()) source.fetch_rows(in_sight);
            return row_of(*tree, record);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tree->label) + ", " + c.name);
            rt_queue_free(tree->expanded(*browse));
            load(*tree, 1);
            for (const Step& step : c.steps) {
                switch (step.op) {
                    case Op::EXPAND: {
                        const int row = row_reached(step.record);
                        ASSERT_GT(row, 0);
                        const int before = rt_queue_records(tree->queue(*browse));
                        expand(*tree, row);
                        // No more than a load reads: the list's rows twice
                        // and the rest of a row's branch at the stop.
                        EXPECT_LE(rt_queue_records(tree->queue(*browse)) - before, 2 * in_sight);
                        break;
                    }
                    case Op::CONTRACT: {
                        const int row = row_reached(step.record);
                        ASSERT_GT(row, 0);
                        // The branch's rows are still coming.
                        EXPECT_TRUE(source.more_rows());
                        contract(*tree, row);
                        break;
                    }
                    case Op::END:
                        EXPECT_TRUE(source.show_end(2 * in_sight));
                        break;
                    case Op::FETCH:
                        source.fetch_rows(in_sight);
                        break;
                    case Op::SINGLY:
                        while (source.more_rows()) source.fetch_rows(1);
                        break;
                    case Op::RELOAD:
                        load(*tree, 2);
                        load(*tree, 1);
                        break;
                }
            }
            const std::vector<Shown> whole = whole_tree(*tree, c.open);
            // Fetching on to the end (and up to the top after End).
            fetch_all(*tree, *browse);
            while (source.more_rows_before()) source.fetch_rows_before(in_sight);
            EXPECT_EQ(tree->rows(*browse), whole);
            // Loaded again, the end read backwards, then up to the top.
            load(*tree, 2);
            load(*tree, 1);
            ASSERT_TRUE(source.show_end(2 * in_sight));
            while (source.more_rows_before()) source.fetch_rows_before(in_sight);
            EXPECT_FALSE(source.more_rows());
            EXPECT_EQ(tree->rows(*browse), whole);
        }
    }
    EXPECT_TRUE(messages.empty());
}

// Two children of the same ids, A and B, show the same grandchildren
// (MANY), the first of which has MANY great-grandchildren; then child
// (1,2). Each row is the one its position names, whichever is opened.
TEST_F(OpenBranchTest, ChildrenOfTheSameIdsAreReadOnFromTheOneOpened) {
    constexpr int32_t MANY = 40;
    std::vector<Record> grand, great;
    for (int32_t n = 1; n <= MANY; ++n) {
        grand.push_back({{1, 1, n}, 'G' + std::to_string(n)});
        great.push_back({{1, 1, 1, n}, 'T' + std::to_string(n)});
    }
    std::string failure = write_empty_files();
    if (failure.empty())
        failure = write_records(PARENT, {{{1}, "P1"}, {{2}, "P2"}});
    for (const Tree* tree : TREES) {
        if (failure.empty())
            failure = write_records(
                *tree->files[1], {{{1, 1}, "A"}, {{1, 1}, "B"}, {{1, 2}, "C2"}, {{2, 1}, "ONE"}});
        if (failure.empty())
            failure = write_records(*tree->files[2], grand);
        if (failure.empty())
            failure = write_records(*tree->files[3], great);
    }
    ASSERT_EQ(failure, "");
    start();
    struct Case {
        const char* name;
        std::vector<int> expand;  // rows, in this order
        bool a_open, b_open, first_grandchild_open;
    };
    const Case cases[] = {
        {"the first", {2}, true, false, false},
        {"the second", {3}, false, true, false},
        {"a grandchild under the first", {2, 3}, true, false, true},
        {"a grandchild under the second", {3, 4}, false, true, true},
    };
    for (const Tree* tree : TREES) {
        const int in_sight = rt_property_number(
            rt_get_property(browse->TEST_window(), tree->list, rt::PROP_VISIBLE_ROWS));
        ASSERT_LT(2 * in_sight, MANY);
        rt::RowSource& source = tree->source(*browse);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tree->label) + ", " + c.name);
            std::vector<Shown> whole = {expected_title(*tree)};
            for (const auto& [text, open] : {std::pair{"A", c.a_open}, std::pair{"B", c.b_open}}) {
                whole.push_back(expected_row(*tree, {1, 1}, text, open ? 1 : -1, open ? 1 : 0, 1));
                for (int32_t n = 1; open && n <= MANY; ++n) {
                    const bool branch = n == 1 && c.first_grandchild_open;
                    whole.push_back(expected_row(*tree, {1, 1, n}, 'G' + std::to_string(n),
                                                 n > 1 || branch ? 2 : -2, branch ? 1 : 0, 1));
                    for (int32_t t = 1; branch && t <= MANY; ++t)
                        whole.push_back(
                            expected_row(*tree, {1, 1, 1, t}, 'T' + std::to_string(t), 3, 0, 1));
                }
            }
            whole.push_back(expected_row(*tree, {1, 2}, "C2", 1, 0, 1));
            rt_queue_free(tree->expanded(*browse));
            load(*tree, 1);
            for (int row : c.expand) expand(*tree, row);
            EXPECT_TRUE(source.more_rows()) << "the opening stopped inside the branch";
            fetch_all(*tree, *browse);
            EXPECT_EQ(tree->rows(*browse), whole);
            load(*tree, 2);
            load(*tree, 1);
            ASSERT_TRUE(source.show_end(2 * in_sight));
            while (source.more_rows_before()) source.fetch_rows_before(in_sight);
            EXPECT_EQ(tree->rows(*browse), whole);
        }
    }
    EXPECT_TRUE(messages.empty());
}

// Opening a branch keeps the selected row selected, as a read of the whole
// branch does, wherever it is: a row after the branch stays in the list
// (the branch is then read whole), and a row above or the opened row
// itself lets the opening read only what the list shows.
TEST_F(OpenBranchTest, OpeningABranchKeepsTheSelectedRow) {
    ASSERT_EQ(write_tree(), "");
    start();
    const Path middle = {1, 3};
    struct Case {
        const char* name;
        Path selected;
        bool read_whole;
    };
    const Case cases[] = {
        {"a child after the branch", {1, 5}, true},
        {"the opened child", middle, false},
        {"a child above", {1, 2}, false},
    };
    for (const Tree* tree : TREES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tree->label) + ", " + c.name);
            rt_queue_free(tree->expanded(*browse));
            load(*tree, 1);
            rt_select(tree->list, row_of(*tree, c.selected));
            expand(*tree, row_of(*tree, middle));
            EXPECT_EQ(row_of(*tree, {1, 3, BIG}) > 0, c.read_whole);
            EXPECT_EQ(rt_choice(tree->list), row_of(*tree, c.selected));
            fetch_all(*tree, *browse);
            EXPECT_EQ(rt_choice(tree->list), row_of(*tree, c.selected));
            EXPECT_EQ(tree->rows(*browse), whole_tree(*tree, {middle}));
        }
    }
}

// A read error while fetching on inside a branch stops, as in a read of the
// whole tree, only the level whose record could not be read: its rows from
// that record on are left out, the rest of the tree comes. It warns once,
// with the name of the damaged file.
TEST_F(OpenBranchTest, AReadErrorWhileFetchingStopsOnlyItsLevel) {
    const Path middle = {1, 3}, inner = {1, 3, 2};
    struct Case {
        const char* name;
        std::set<Path> open;
        Path damaged;
    };
    const Case cases[] = {
        {"a great-grandchild in the branch the load stopped in", {middle, inner}, {1, 3, 2, 600}},
        {"a grandchild after that branch", {middle, inner}, {1, 3, 20}},
        {"a child after the branch the load stopped in", {middle}, {1, 30}},
    };
    ASSERT_EQ(write_tree(), "");
    start();
    for (const Tree* tree : TREES) {
        const int in_sight = rt_property_number(
            rt_get_property(browse->TEST_window(), tree->list, rt::PROP_VISIBLE_ROWS));
        rt::RowSource& source = tree->source(*browse);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tree->label) + ", " + c.name);
            close_all_files();
            ASSERT_EQ(write_tree(), "");
            ASSERT_EQ(open_browse_files(), "");
            rt_queue_free(tree->expanded(*browse));
            load(*tree, 1);
            for (const Path& record : c.open) {
                while (row_of(*tree, record) == 0 && source.more_rows())
                    source.fetch_rows(in_sight);
                expand(*tree, row_of(*tree, record));
            }
            load(*tree, 2);
            load(*tree, 1);
            ASSERT_TRUE(source.more_rows());
            ASSERT_EQ(row_of(*tree, c.damaged), 0) << "the load stops before the damaged record";
            close_all_files();
            const std::size_t level = c.damaged.size() - 1;
            damage_record(*tree->files[level], c.damaged);
            ASSERT_EQ(open_browse_files(), "");
            messages.clear();
            fetch_all(*tree, *browse);
            EXPECT_FALSE(source.more_rows());
            std::vector<Shown> kept;
            for (const Shown& row : whole_tree(*tree, c.open)) {
                const bool left_out =
                    row.record.size() > level &&
                    std::equal(c.damaged.begin(), c.damaged.end() - 1, row.record.begin()) &&
                    row.record[level] >= c.damaged.back();
                if (!left_out)
                    kept.push_back(row);
            }
            EXPECT_EQ(tree->rows(*browse), kept);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].text.find(tree->names[level]), std::string::npos)
                << messages[0].text;
        }
    }
}

}  // namespace
}  // namespace trees_test
