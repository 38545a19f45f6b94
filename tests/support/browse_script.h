// A procedure played as a user would, for tests and benchmarks.
//
// run_script runs the procedure (MAIN, or a BigBrowse's run); each time one of
// its event loops is about to wait with nothing queued, it calls `next`, which
// looks at the program's variables and acts as the user would. After a call
// that returns true an event that nothing handles is queued, so the loop
// comes back once what the action caused has been handled (unless the action
// closed the last window). From the first call that returns false on, `next`
// is not called again and every wait asks the current window to close, so the
// procedure always ends. run_steps plays a list of steps on a browse that way
// and gives how many of them ran; a step that ends the loop ends the script.
//
// The actions work on the lists and the Close button of the current window;
// press_key presses a key wherever the keyboard is.
#pragma once

#include <QAbstractItemView>
#include <Qt>
#include <functional>
#include <vector>

#include "browse/big_browse.h"

namespace testing_support {

using Step = std::function<void(BigBrowse&)>;

void run_script(const std::function<void()>& procedure, const std::function<bool()>& next);
int run_steps(BigBrowse& browse, const std::vector<Step>& steps);

// The list view of control n of the current window; null when there is none.
QAbstractItemView* list_view(int control);
// A key pressed on a list.
void press(int control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A character typed on a list.
void type(int control, char character);
// A click (or a double click) on row n (from 1) of a list, right of any expand box.
void click_row(int control, int row, Qt::MouseButton button = Qt::LeftButton);
void double_click_row(int control, int row);
// A press of the Close button.
void press_close();
// A key pressed where the keyboard is, as a user presses it: an open menu,
// else the focused widget; what it causes is handled before it returns.
void press_key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace testing_support
