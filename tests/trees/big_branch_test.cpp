// Branches of many rows: the wait cursor while one loads, the removal of
// an open branch as one change of the queue that leaves the queue's current
// entry where deleting the rows one by one would, and the files' page cache
// given back when a big branch closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/lineage_tree.h"
#include "data/dictionary.h"
#include "tests/trees/trees_fixture.h"

namespace trees_test {
namespace {

using BigBranchTest = TreesTest;

// Notes, for each row inserted, whether the wait cursor showed, and each removal.
class Watcher : public rt::QueueObserver {
  public:
    void before_insert(int) override {
        cursor_at_insert.push_back(testing_support::wait_cursor_showing());
    }
    void after_insert() override {}
    void before_remove(int entry, int count) override { removals.emplace_back(entry, count); }
    void after_remove() override {}
    void changed(int) override {}
    void before_reset() override {}
    void after_reset() override {}
    void detached() override {}
    std::vector<bool> cursor_at_insert;
    std::vector<std::pair<int, int>> removals;
};

// Parent 1 with child (1,1) of `grandchildren` grandchildren and child (1,2) of one.
std::string write_branch(int grandchildren) {
    std::string failure = write_empty_files();
    if (failure.empty())
        failure = write_records(PARENT, {{{1}, "P1"}});
    for (const Tree* tree : TREES) {
        std::vector<Record> grand;
        for (int32_t g = 1; g <= grandchildren; ++g) grand.push_back({{1, 1, g}, "G"});
        grand.push_back({{1, 2, 1}, "G"});
        if (failure.empty())
            failure = write_records(*tree->files[1], {{{1, 1}, "C1"}, {{1, 2}, "C2"}});
        if (failure.empty())
            failure = write_records(*tree->files[2], grand);
    }
    return failure;
}

TEST_F(BigBranchTest, WaitCursorShowsWhileABranchOfManyThousandRowsLoads) {
    struct Case {
        int rows;
        bool waits;
    };
    for (const Case c : {Case{4, false}, Case{lineage::WAIT_CURSOR_ROWS + 500, true}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        ASSERT_EQ(write_branch(c.rows), "");
        start();
        for (const Tree* tree : TREES) {
            SCOPED_TRACE(tree->label);
            load(*tree, 1);
            Watcher watcher;
            tree->queue(*browse).add_observer(&watcher);
            // The opening reads what is in sight, the fetch after it the rest
            // (with the child after the branch, which the opening let go).
            expand(*tree, 2);
            fetch_all(*tree, *browse);
            tree->queue(*browse).remove_observer(&watcher);
            ASSERT_EQ(rt_queue_records(tree->queue(*browse)), 3 + c.rows);
            ASSERT_GE(watcher.cursor_at_insert.size(), static_cast<std::size_t>(c.rows));
            EXPECT_FALSE(watcher.cursor_at_insert.front());
            EXPECT_EQ(watcher.cursor_at_insert.back(), c.waits);
            EXPECT_FALSE(testing_support::wait_cursor_showing())
                << "the cursor is normal again after the load";
        }
        rt_window_release(browse->TEST_window());
        browse.reset();
        close_all_files();
    }
}

TEST_F(BigBranchTest, ContractRemovesTheBranchInOneChange) {
    ASSERT_EQ(write_branch(300), "");
    start();
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        struct Case {
            const char* what;
            int row;      // the row contracted
            int removed;  // rows of its branch
            int current;  // the queue's current entry afterwards
        };
        load(*tree, 1);
        expand(*tree, 2);  // rows 3 to 302
        fetch_all(*tree, *browse);
        expand(*tree, 303);
        // The branch in the middle: the row after it is current. An open
        // last row without children (a leaf opened): that row stays current.
        // A branch at the end: no entry is current.
        for (const Case c : {Case{"in the middle", 2, 300, 3}, Case{"open with no rows", 4, 0, 4},
                             Case{"at the end", 3, 1, 0}}) {
            SCOPED_TRACE(c.what);
            if (c.removed == 0)
                expand(*tree, c.row);
            Watcher watcher;
            tree->queue(*browse).add_observer(&watcher);
            contract(*tree, c.row);
            tree->queue(*browse).remove_observer(&watcher);
            const std::vector<std::pair<int, int>> expected =
                c.removed > 0 ? std::vector<std::pair<int, int>>{{c.row + 1, c.removed}}
                              : std::vector<std::pair<int, int>>{};
            EXPECT_EQ(watcher.removals, expected);
            EXPECT_EQ(rt_queue_pointer(tree->queue(*browse)), c.current);
        }
        EXPECT_EQ(rt_queue_records(tree->queue(*browse)), 3);
    }
}

// Reading a big branch fills the files' page cache; closing it gives that
// back: of what the driver's memory grew by, no more than a tenth stays (the
// statements and the pages that running reads stand on). A small branch's
// close keeps the cache for the reads to come.
TEST_F(BigBranchTest, ClosingABigBranchGivesTheFilesCacheBack) {
    ASSERT_EQ(write_branch(lineage::RELEASE_MEMORY_ROWS), "");
    start();
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        load(*tree, 1);
        const long long before = rt_files_memory_used();
        expand(*tree, 2);
        fetch_all(*tree, *browse);
        const long long open = rt_files_memory_used();
        ASSERT_GT(open, before) << "reading the branch fills the cache";
        contract(*tree, 2);
        EXPECT_LT(rt_files_memory_used() - before, (open - before) / 10)
            << "grew by " << open - before;
        const long long small_open = (expand(*tree, 3), rt_files_memory_used());
        contract(*tree, 3);
        EXPECT_EQ(rt_files_memory_used(), small_open);
        EXPECT_EQ(rt_queue_records(tree->queue(*browse)), 3);
    }
}

}  // namespace
}  // namespace trees_test
