// The fixture of the lineage-tree tests: a ProgramTest (a fresh working
// directory, message boxes answered OK and recorded in `messages`, every data
// file closed at the end) with a browse object whose window is loaded and
// shown offscreen, so that the tree routines run as they do in the window,
// Qt's model tester watching its lists. TearDown checks what the tester
// found and releases the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "runtime/ui/ui.h"
#include "tests/support/model_testers.h"
#include "tests/support/program_test.h"
#include "tests/trees/tree_view.h"

namespace trees_test {

class TreesTest : public testing_support::ProgramTest {
  protected:
    void TearDown() override;

    // Opens the files the browse reads, makes the browse object and loads its
    // window with the three queues bound, not shown yet.
    void start_hidden();
    // start_hidden, then shows the window.
    void start();
    // Empties the tree and loads it for `parent`.
    void load(const Tree& tree, int32_t parent);
    // The tree's expanded or contracted event for row n, as the list raises it.
    void expand(const Tree& tree, int row);
    void contract(const Tree& tree, int row);
    // The number of the row that shows the record; 0 when none does.
    int row_of(const Tree& tree, const Path& record);
    // The tree's expanded-branch list, as (level, row of the record) pairs.
    std::vector<std::pair<int32_t, std::string>> expanded(const Tree& tree);
    // Whether a close-window event is waiting in the window's event queue.
    // Consumes the events waiting.
    bool close_posted();

    std::unique_ptr<BigBrowse> browse;
    // Qt's model tester on the window's lists from start_hidden on; checked
    // in TearDown.
    std::unique_ptr<testing_support::ListModelTesters> testers;
};

}  // namespace trees_test
