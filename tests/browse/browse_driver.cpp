/*
 * Drives a BigBrowse from a test, with scripted steps in place of a user. BrowseTest::run plays
 * one step each time the idle hook is called; the steps send keys and clicks to the current
 * window's controls through Qt. parent_list_state takes a snapshot of the parent list, and page_of
 * builds the one expected. The two share last_visible_rows, which visible_rows sets, so a state
 * must be taken before page_of can size a page.
 */
#include "tests/browse/browse_driver.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <ostream>

#include "data/dictionary.h"
#include "runtime/files/file_state.h"
#include "runtime/ui/list_control.h"
#include "runtime/ui/test_hooks.h"

namespace browse_test {
namespace {

// The visible row count of the list in the last state asked for, so that
// page_of knows how many rows a page holds.
int last_visible_rows = 0;

// A point on row n (from 1) inside the visible part of the view, right of
// any expand box.
QPoint row_point(QTreeView* view, int row) {
    // Rows count from 1 here and from 0 in the model. A row wider than the view may have its
    // centre out of sight: with the centre at 300 and a viewport of 200, the point is at 196.
    QRect rect = view->visualRect(view->model()->index(row - 1, 0));
    return {std::min(rect.center().x(), view->viewport()->width() - 4), rect.center().y()};
}

}  // namespace

const std::vector<CountedFile>& counted_files() {
    static const std::vector<CountedFile> files = {
        {&PARENT, &PARENT_USECOUNT}, {&CHILD1, &CHILD1_USECOUNT}, {&CHILD2, &CHILD2_USECOUNT},
        {&GRAND1, &GRAND1_USECOUNT}, {&GRAND3, &GRAND3_USECOUNT}, {&GREAT1, &GREAT1_USECOUNT},
        {&GREAT3, &GREAT3_USECOUNT},
    };
    return files;
}

void BrowseTest::SetUp() {
    TempDirTest::SetUp();
    // The use counts and PAR are global and would otherwise carry over from the test before.
    for (const CountedFile& f : counted_files()) *f.uses = 0;
    PAR = ParentRecord{};
    // Answers each message with OK at once. The three vectors grow together, so one index gives a
    // message and the cursor and streaming state at that moment.
    rt::set_message_responder([this](const rt::MessageRequest& request) {
        messages.push_back(request);
        waiting_at_message.push_back(wait_cursor_showing());
        quickscan_at_message.push_back(parent_quickscan_on());
        return rt::BUTTON_OK;
    });
}

// The hooks go first because the responder refers to this fixture, which ends after the test.
void BrowseTest::TearDown() {
    rt::set_idle_hook({});
    rt::set_message_responder({});
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    TempDirTest::TearDown();
}

// Returns how many steps were begun; fewer than given means the browse ended early.
int BrowseTest::run(const std::vector<Step>& steps) {
    BigBrowse browse;
    std::size_t next = 0;
    rt::set_idle_hook([&] {
        if (next < steps.size()) {
            // next advances before the step runs, so a step that itself runs an event loop lets
            // the hook go on to the following step instead of repeating this one.
            steps[next++](browse);
            // A step that queued nothing would leave the loop waiting for real input.
            if (rt::ui::current_window_handle() != 0)
                rt_post_event(rt::EVENT_NONE);
        } else if (next == steps.size()) {
            // Going past the end makes the close request go out only once. After three steps next
            // is 4, and the result is cut back to 3.
            ++next;
            rt_post_event(rt::EVENT_CLOSE_WINDOW);
        }
    });
    browse.run();
    // The hook refers to locals of this function and must not outlast it.
    rt::set_idle_hook({});
    return static_cast<int>(std::min(next, steps.size()));
}

bool wait_cursor_showing() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

bool parent_quickscan_on() {
    // Without a state there is nothing to stream, which counts as off.
    return PARENT.state != nullptr && PARENT.state->quickscan;
}

QTreeView* list_view(int control) {
    QWidget* list = rt::ui::control_widget(rt::ui::current_window_handle(), control);
    return list ? list->findChild<QTreeView*>() : nullptr;
}

void press(int control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(list_view(control), key, modifiers);
}

void type(int control, char character) {
    QTest::keyClick(list_view(control), character);
}

void click_row(int control, int row, Qt::MouseButton button) {
    QTreeView* view = list_view(control);
    // The click goes to the viewport, because row_point gives viewport coordinates.
    QTest::mouseClick(view->viewport(), button, Qt::NoModifier, row_point(view, row));
}

void double_click_row(int control, int row) {
    QTreeView* view = list_view(control);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row_point(view, row));
}

void press_close() {
    auto* button = qobject_cast<QPushButton*>(
        rt::ui::control_widget(rt::ui::current_window_handle(), CLOSE_BUTTON));
    QTest::mouseClick(button, Qt::LeftButton);
}

int visible_rows(const BigBrowse& browse) {
    last_visible_rows =
        rt_property_number(rt_get_property(browse.WINDOW, PARENT_LIST, rt::PROP_VISIBLE_ROWS));
    return last_visible_rows;
}

ParentListState parent_list_state(const BigBrowse& browse) {
    ParentListState state;
    for (int n = 1; n <= browse.PARENTQUEUE.records(); ++n) {
        state.ids.push_back(browse.PARENTQUEUE.entry(n).PARENTID);
    }
    state.current_row = browse.CURRENTROW;
    state.selected = rt_choice(PARENT_LIST);
    state.parent_id = PAR.PARENTID;
    state.parent_string = std::string(PAR.STRING.clipped());
    // The list holds one page at most, whatever the file holds.
    EXPECT_LE(static_cast<int>(state.ids.size()), visible_rows(browse));
    // Every fill that switched streaming on has switched it off again.
    EXPECT_FALSE(parent_quickscan_on());
    return state;
}

// first is an index from 0, while row counts from 1 within the page and 0 means no row. With ids 1
// to 10, first 2 and five visible rows, the page holds 3 to 7, and row 2 expects parent 4 with the
// string P4.
ParentListState page_of(const std::vector<int32_t>& ids, int first, int row) {
    ParentListState state;
    int end = std::min(static_cast<int>(ids.size()), first + last_visible_rows);
    state.ids.assign(ids.begin() + first, ids.begin() + end);
    state.current_row = row;
    state.selected = row;
    if (row > 0) {
        state.parent_id = state.ids[static_cast<std::size_t>(row - 1)];
        state.parent_string = "P" + std::to_string(state.parent_id);
    }
    return state;
}

std::ostream& operator<<(std::ostream& out, const ParentListState& state) {
    out << "rows [";
    for (int32_t id : state.ids) out << ' ' << id;
    return out << " ] current " << state.current_row << " selected " << state.selected << " PAR "
               << state.parent_id << " '" << state.parent_string << "'";
}

}  // namespace browse_test
