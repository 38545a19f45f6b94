// The browse as the reliability tests play it.
//
// browse_and_close runs BIGBROWSE and closes its window as soon as its loop
// first waits: what a user meets who opens the browse and closes it again.
// dig_into_both_trees gives the steps of a user who opens the first child of
// tree 1 and then that child's first grandchild (a click on the row and
// Ctrl+Right each time), and then does the same in tree 2; for
// testing_support::BrowseTest::run.
#pragma once

#include <vector>

#include "tests/support/browse_script.h"

namespace reliability {

void browse_and_close();

std::vector<testing_support::Step> dig_into_both_trees();

}  // namespace reliability
