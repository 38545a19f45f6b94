// A tree of many rows is read as far as the user goes: showing its parent
// reads the rows in sight and a page below; Page Down, End (reading the last
// rows backwards from the end), going up from there and the search for the
// row selected before a reload read the rest as they go there, giving the
// rows a load of the whole tree gives.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QScrollBar>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "tests/support/browse_fixture.h"
#include "tests/trees/tree_files.h"
#include "tests/trees/tree_view.h"

namespace trees_test {
namespace {

constexpr int32_t CHILDREN = 3000;

// Parent 1 with CHILDREN children in both trees, the odd ones with a
// grandchild; parent 2 with one child.
std::string write_wide_parent() {
    std::string failure = write_empty_files();
    if (failure.empty())
        failure = write_records(PARENT, {{{1}, "P1"}, {{2}, "P2"}});
    for (const Tree* tree : TREES) {
        if (failure.empty()) {
            failure = write_generated(*tree->files[1], CHILDREN + 1, [](int64_t n) {
                return n < CHILDREN
                           ? Record{{1, static_cast<int32_t>(n) + 1}, 'C' + std::to_string(n + 1)}
                           : Record{{2, 1}, "ONE"};
            });
        }
        if (failure.empty()) {
            failure = write_generated(*tree->files[2], CHILDREN / 2, [](int64_t n) {
                return Record{{1, static_cast<int32_t>(2 * n) + 1, 1}, "G"};
            });
        }
    }
    return failure;
}

// The first `rows` rows of parent 1's tree as a load of it all gives them.
std::vector<Shown> expected_rows(const Tree& tree, int rows) {
    std::vector<Shown> expected = {expected_title(tree)};
    for (int32_t c = 1; c <= CHILDREN && static_cast<int>(expected.size()) < rows; ++c)
        expected.push_back(
            expected_row(tree, {1, c}, 'C' + std::to_string(c), c % 2 == 1 ? -1 : 1, 0, 1));
    return expected;
}

// Where tree 1's scroll bar stands: at its start, inside, or at its end.
enum class Bar { START, INSIDE, END };
Bar bar_place() {
    const QScrollBar* bar = testing_support::list_view(TREE1_LIST)->verticalScrollBar();
    if (bar->value() == bar->minimum())
        return Bar::START;
    return bar->value() == bar->maximum() ? Bar::END : Bar::INSIDE;
}

class LazyLoad : public testing_support::BrowseTest {
  protected:
    // Plays the steps on a browse without Qt's model tester, which asks a
    // list for every row it can fetch.
    int run_untested(const std::vector<testing_support::Step>& steps) {
        BigBrowse browse;
        return testing_support::run_steps(browse, steps);
    }
};

TEST_F(LazyLoad, ATreeIsReadAsFarAsTheUserGoes) {
    ASSERT_EQ(write_wide_parent(), "");
    PAR.PARENTID = 1;
    std::vector<std::vector<Shown>> first(2);
    std::vector<Shown> after_end, after_up, after_top;
    int in_sight = 0, selected_at_end = 0, selected_after_up = 0, selected_at_top = 0;
    int after_pages = 0, selected_after_pages = 0;
    std::vector<Bar> bars;
    const std::vector<testing_support::Step> steps = {
        [&](BigBrowse& b) {
            in_sight = rt_property_number(
                rt_get_property(b.TEST_window(), TREE1_LIST, rt::PROP_VISIBLE_ROWS));
            first = {TREE_1.rows(b), TREE_2.rows(b)};
            bars.push_back(bar_place());
            testing_support::click_row(TREE1_LIST, 2);
            // Down to the last row read: rows are still to come below it.
            for (std::size_t n = 2; n < first[0].size(); ++n)
                testing_support::press(TREE1_LIST, Qt::Key_Down);
            bars.push_back(bar_place());
        },
        [](BigBrowse&) { testing_support::press(TREE1_LIST, Qt::Key_End); },
        [&](BigBrowse& b) {
            after_end = TREE_1.rows(b);
            selected_at_end = rt_choice(TREE1_LIST);
            bars.push_back(bar_place());
            for (std::size_t n = 0; n < after_end.size(); ++n)
                testing_support::press(TREE1_LIST, Qt::Key_Up);
        },
        [&](BigBrowse& b) {
            after_up = TREE_1.rows(b);
            selected_after_up = rt_choice(TREE1_LIST);
            bars.push_back(bar_place());
            for (int n = 0; n < CHILDREN && rt_choice(TREE1_LIST) > 1; ++n)
                testing_support::press(TREE1_LIST, Qt::Key_PageUp);
        },
        [&](BigBrowse& b) {
            after_top = TREE_1.rows(b);
            selected_at_top = rt_choice(TREE1_LIST);
            bars.push_back(bar_place());
            testing_support::click_row(TREE2_LIST, 2);
            for (int n = 0; n < 3; ++n) testing_support::press(TREE2_LIST, Qt::Key_PageDown);
        },
        [&](BigBrowse& b) {
            after_pages = TREE_2.queue(b).records();
            selected_after_pages = rt_choice(TREE2_LIST);
        },
    };
    EXPECT_EQ(run_untested(steps), static_cast<int>(steps.size()));
    ASSERT_GT(in_sight, 1);
    for (std::size_t t = 0; t < TREES.size(); ++t) {
        SCOPED_TRACE(TREES[t]->label);
        // The rows in sight and about a page below.
        EXPECT_GE(static_cast<int>(first[t].size()), 2 * in_sight);
        EXPECT_LE(static_cast<int>(first[t].size()), 3 * in_sight);
        EXPECT_EQ(first[t], expected_rows(*TREES[t], static_cast<int>(first[t].size())));
    }
    // End reads the last rows backwards from the end and selects the last one.
    const std::vector<Shown> all = expected_rows(TREE_1, CHILDREN + 1);
    ASSERT_GE(after_end.size(), static_cast<std::size_t>(2 * in_sight));
    ASSERT_LE(after_end.size(), static_cast<std::size_t>(3 * in_sight));
    EXPECT_EQ(after_end, std::vector<Shown>(
                             all.end() - static_cast<std::ptrdiff_t>(after_end.size()), all.end()));
    EXPECT_EQ(selected_at_end, static_cast<int>(after_end.size()));
    // Going up past the first of them reads the rows above it.
    ASSERT_GT(after_up.size(), after_end.size());
    EXPECT_EQ(after_up, std::vector<Shown>(all.end() - static_cast<std::ptrdiff_t>(after_up.size()),
                                           all.end()));
    ASSERT_GT(selected_after_up, 0);
    EXPECT_EQ(after_up[static_cast<std::size_t>(selected_after_up - 1)].record,
              (Path{1, CHILDREN - static_cast<int32_t>(after_end.size())}));
    // Paging up to the top reads the rest: the whole tree, title first.
    EXPECT_EQ(after_top, all);
    EXPECT_EQ(selected_at_top, 1);
    // The scroll bar is at an end only where the tree ends: at the start
    // first, inside at the last row read, at the end after End, inside
    // above the rows read from the end, at the start at the title row.
    EXPECT_EQ(bars, (std::vector<Bar>{Bar::START, Bar::INSIDE, Bar::END, Bar::INSIDE, Bar::START}));
    // Each Page Down moves by the rows in sight, reading what it goes to and
    // not much further.
    EXPECT_GE(selected_after_pages, 2 + 3 * in_sight);
    EXPECT_GE(after_pages, selected_after_pages);
    EXPECT_LT(after_pages, CHILDREN / 2);
    EXPECT_TRUE(messages.empty());
}

// The row selected when the window regained the focus is found again when
// its parent's tree is loaded anew, reading the tree as far as that row.
TEST_F(LazyLoad, TheRememberedRowIsFoundBeyondTheRowsInSight) {
    ASSERT_EQ(write_wide_parent(), "");
    PAR.PARENTID = 1;
    int selected = 0, rows = 0;
    const std::vector<testing_support::Step> steps = {
        [](BigBrowse&) {
            testing_support::click_row(TREE1_LIST, 2);
            testing_support::press(TREE1_LIST, Qt::Key_End);
            testing_support::press(TREE1_LIST, Qt::Key_Up);
        },
        [](BigBrowse&) { rt_post_event(rt::EVENT_GAIN_FOCUS); },
        [](BigBrowse&) { testing_support::click_row(PARENT_LIST, 2); },
        [](BigBrowse&) { testing_support::click_row(PARENT_LIST, 1); },
        [&](BigBrowse& b) {
            selected = rt_choice(TREE1_LIST);
            rows = TREE_1.queue(b).records();
        },
    };
    EXPECT_EQ(run_untested(steps), static_cast<int>(steps.size()));
    EXPECT_EQ(selected, CHILDREN);
    EXPECT_GE(rows, CHILDREN);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front().text);
}

// A branch opened near the end is open again when the end is read backwards
// after a reload, its rows under its row.
TEST_F(LazyLoad, TheEndReadBackwardsOpensTheRecordedBranches) {
    ASSERT_EQ(write_wide_parent(), "");
    PAR.PARENTID = 1;
    std::vector<Shown> tail;
    const std::vector<testing_support::Step> steps = {
        [](BigBrowse&) {
            testing_support::click_row(TREE1_LIST, 2);
            testing_support::press(TREE1_LIST, Qt::Key_End);
            testing_support::press(TREE1_LIST, Qt::Key_Up);
            testing_support::press(TREE1_LIST, Qt::Key_Right, Qt::ControlModifier);
        },
        [](BigBrowse&) { testing_support::click_row(PARENT_LIST, 2); },
        [](BigBrowse&) { testing_support::click_row(PARENT_LIST, 1); },
        [](BigBrowse&) { testing_support::press(TREE1_LIST, Qt::Key_End); },
        [&](BigBrowse& b) { tail = TREE_1.rows(b); },
    };
    EXPECT_EQ(run_untested(steps), static_cast<int>(steps.size()));
    ASSERT_GE(tail.size(), 4u);
    const std::vector<Shown> last = {
        expected_row(TREE_1, {1, CHILDREN - 2}, 'C' + std::to_string(CHILDREN - 2), 1, 0, 1),
        expected_row(TREE_1, {1, CHILDREN - 1}, 'C' + std::to_string(CHILDREN - 1), 1, 1, 1),
        expected_row(TREE_1, {1, CHILDREN - 1, 1}, "G", 2, 0, 1),
        expected_row(TREE_1, {1, CHILDREN}, 'C' + std::to_string(CHILDREN), 1, 0, 1),
    };
    EXPECT_EQ(std::vector<Shown>(tail.end() - 4, tail.end()), last);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace trees_test
