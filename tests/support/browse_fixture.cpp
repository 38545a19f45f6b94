#include "tests/support/browse_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/dictionary.h"
#include "runtime/files/test_access.h"
#include "tests/support/model_testers.h"

namespace testing_support {
namespace {

// The visible row count of the list in the last state asked for, so that
// page_of knows how many rows a page holds.
int last_visible_rows = 0;

}  // namespace

const std::vector<CountedFile>& counted_files() {
    static const std::vector<CountedFile> files = {
        {&PARENT, &PARENT_USECOUNT}, {&CHILD1, &CHILD1_USECOUNT}, {&CHILD2, &CHILD2_USECOUNT},
        {&GRAND1, &GRAND1_USECOUNT}, {&GRAND3, &GRAND3_USECOUNT}, {&GREAT1, &GREAT1_USECOUNT},
        {&GREAT3, &GREAT3_USECOUNT},
    };
    return files;
}

void reset_browse_globals() {
    for (const CountedFile& f : counted_files()) *f.uses = 0;
    PAR = ParentRecord{};
}

void BrowseTest::SetUp() {
    ProgramTest::SetUp();
    reset_browse_globals();
    recorder.also = [this](const rt::MessageRequest&) {
        waiting_at_message.push_back(wait_cursor_showing());
        quickscan_at_message.push_back(parent_quickscan_on());
    };
}

int BrowseTest::run(const std::vector<Step>& steps) {
    BigBrowse browse;
    if (steps.empty())
        return run_steps(browse, steps);
    // Qt's model tester checks the model of every list of the window from
    // the first step on, through every change the program makes.
    ListModelTesters testers;
    std::vector<Step> watched = steps;
    watched.front() = [&testers, first = steps.front()](BigBrowse& b) {
        testers.watch(b.TEST_window());
        first(b);
    };
    const int ran = run_steps(browse, watched);
    if (ran > 0)
        testers.check();
    return ran;
}

bool parent_quickscan_on() {
    return rt::files::test_access::quickscan_on(PARENT);
}

int visible_rows(const BigBrowse& browse) {
    last_visible_rows = rt_property_number(
        rt_get_property(browse.TEST_window(), PARENT_LIST, rt::PROP_VISIBLE_ROWS));
    return last_visible_rows;
}

ParentListState parent_list_state(const BigBrowse& browse) {
    ParentListState state;
    for (int n = 1; n <= browse.TEST_parent_queue().records(); ++n) {
        state.ids.push_back(browse.TEST_parent_queue().entry(n).PARENTID);
    }
    state.current_row = browse.TEST_current_row();
    state.selected = rt_choice(PARENT_LIST);
    state.parent_id = PAR.PARENTID;
    state.parent_string = std::string(PAR.STRING.clipped());
    // The list holds one page at most, whatever the file holds.
    EXPECT_LE(static_cast<int>(state.ids.size()), visible_rows(browse));
    // Every fill that switched streaming on has switched it off again.
    EXPECT_FALSE(parent_quickscan_on());
    return state;
}

ParentListState page_of(const std::vector<int32_t>& ids, int first, int row) {
    ParentListState state;
    int end = std::min(static_cast<int>(ids.size()), first + last_visible_rows);
    state.ids.assign(ids.begin() + first, ids.begin() + end);
    state.current_row = row;
    state.selected = row;
    if (row > 0) {
        state.parent_id = state.ids[static_cast<std::size_t>(row - 1)];
        state.parent_string = 'P' + std::to_string(state.parent_id);
    }
    return state;
}

std::ostream& operator<<(std::ostream& out, const ParentListState& state) {
    out << "rows [";
    for (int32_t id : state.ids) out << ' ' << id;
    return out << " ] current " << state.current_row << " selected " << state.selected << " PAR "
               << state.parent_id << " '" << state.parent_string << "'";
}

}  // namespace testing_support
