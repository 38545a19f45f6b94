#include "tests/reliability/browse_scripts.h"

#include "runtime/ui/test_hooks.h"

namespace reliability {

void browse_and_close() {
    rt::set_idle_hook([] { rt_post_event(rt::EVENT_CLOSE_WINDOW); });
    BIGBROWSE();
    rt::set_idle_hook({});
}

std::vector<browse_test::Step> dig_into_both_trees() {
    std::vector<browse_test::Step> steps;
    for (int list : {TREE1_LIST, TREE2_LIST}) {
        for (int row : {2, 3}) {
            steps.push_back([list, row](BigBrowse&) {
                browse_test::click_row(list, row);
                browse_test::press(list, Qt::Key_Right, Qt::ControlModifier);
            });
        }
    }
    return steps;
}

}  // namespace reliability
