/*
 * Drives a BigBrowse by hand: it opens the files, loads the window, puts the input a routine reads
 * in place and calls that routine directly. A test calls start or start_hidden first, since the
 * other helpers work on the browse made there.
 */
#include "tests/trees/trees_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "data/dictionary.h"

namespace trees_test {

void TreesTest::TearDown() {
    if (testers != nullptr) {
        // The rows the lists have not been told yet are told, and checked.
        QCoreApplication::processEvents();
        testers->check();
        testers.reset();
    }
    // The window goes after the testers that watch it and before the browse that owns its queues.
    if (browse != nullptr && browse->TEST_window() != 0)
        rt_window_release(browse->TEST_window());
    browse.reset();
    ProgramTest::TearDown();
}

void TreesTest::start_hidden() {
    ASSERT_EQ(open_browse_files(), "");
    browse = std::make_unique<BigBrowse>();
    BigBrowse& b = *browse;
    b.TEST_window() = rt_window_load(
        "BIGBROWSE$WINDOW", {&b.TEST_parent_queue(), &b.TEST_tree2_queue(), &b.TEST_tree1_queue()});
    ASSERT_NE(b.TEST_window(), 0);
    // One watch at a time: the last one ends before the new one starts.
    testers.reset();
    testers = std::make_unique<testing_support::ListModelTesters>();
    testers->watch(b.TEST_window());
}

void TreesTest::start() {
    start_hidden();
    rt_window_open(browse->TEST_window());
    // Set by hand because the test opens the window itself; start_hidden leaves it alone, for
    // loads that run before the window is shown.
    browse->TEST_window_opened() = 1;
}

void TreesTest::load(const Tree& tree, int32_t parent) {
    // The load takes its parent from this buffer, and its queue is emptied first so that no rows
    // of an earlier load remain.
    PAR.PARENTID = parent;
    BigBrowse& b = *browse;
    if (tree.styled) {
        rt_queue_free(b.TEST_tree1_queue());
    } else {
        rt_queue_free(b.TEST_tree2_queue());
    }
    (b.*tree.load)();
}

void TreesTest::expand(const Tree& tree, int row) {
    // The routine takes no argument, so the row, counted from 1, must be in the list's property
    // before the call.
    rt_set_property(browse->TEST_window(), tree.list, rt::PROP_EXPAND_ROW, row);
    ((*browse).*tree.expand)();
}

void TreesTest::contract(const Tree& tree, int row) {
    rt_set_property(browse->TEST_window(), tree.list, rt::PROP_EXPAND_ROW, row);
    ((*browse).*tree.contract)();
}

int TreesTest::row_of(const Tree& tree, const Path& record) {
    // Reads back the whole queue, so the browse files must be open.
    return trees_test::row_of(tree.rows(*browse), record);
}

std::vector<std::pair<int32_t, std::string>> TreesTest::expanded(const Tree& tree) {
    std::vector<std::pair<int32_t, std::string>> out;
    const rt::Queue<ExpandedRow>& list = tree.expanded(*browse);
    for (int n = 1; n <= list.records(); ++n) {
        out.emplace_back(list.entry(n).LEVEL, std::string(list.entry(n).POSITION.clipped()));
    }
    return out;
}

bool TreesTest::close_posted() {
    // A marker posted last: reaching it means no close request came before it.
    rt_post_event(rt::EVENT_ACCEPTED, CLOSE_BUTTON);
    rt_accept_start();
    bool closed = false;
    while (!(rt_event() == rt::EVENT_ACCEPTED && rt_field() == CLOSE_BUTTON)) {
        // A non-zero result ends the loop before the marker is reached and counts as the close
        // request; otherwise the marker ends it and closed stays false.
        if (rt_next_event() != 0) {
            closed = true;
            break;
        }
    }
    rt_accept_end();
    return closed;
}

}  // namespace trees_test
