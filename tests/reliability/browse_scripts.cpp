/*
 * Feeds the browse simulated user input: none at all before it closes, or four steps to be run in
 * order.
 */
#include "tests/reliability/browse_scripts.h"

namespace reliability {

void browse_and_close() {
    testing_support::run_script(BIGBROWSE, [] { return false; });
}

std::vector<testing_support::Step> dig_into_both_trees() {
    std::vector<testing_support::Step> steps;
    for (int list : {TREE1_LIST, TREE2_LIST}) {
        for (int row : {2, 3}) {
            // Row 3 is the grandchild only once the step before has opened row 2.
            steps.push_back([list, row](BigBrowse&) {
                testing_support::click_row(list, row);
                testing_support::press(list, Qt::Key_Right, Qt::ControlModifier);
            });
        }
    }
    return steps;
}

}  // namespace reliability
