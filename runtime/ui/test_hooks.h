// Hooks for tests of windows and procedures that run event loops. Only tests
// and the test support (tests/support/), which the benchmarks share, include
// this header.
//
// A test scripts the user: the idle hook runs each time an event loop is
// about to wait with an empty event queue (in rt_accept_start and
// rt_next_event); it performs the next step (posts an event, clicks a widget
// with QTest, triggers a menu action, closes the window). A hook that queues
// nothing lets the loop wait for real input, so a script ends the loop with a
// close request (rt_post_event(rt::EVENT_CLOSE_WINDOW) or the window's close()).
//
//   int step = 0;
//   rt::set_idle_hook([&] {
//       QWidget* w = rt::ui::window_widget(rt::ui::current_window_handle());
//       if (step++ == 0) QTest::mouseClick(rt::ui::control_widget(handle, 6), Qt::LeftButton);
//       else w->close();
//   });
//   ... run the procedure ...
//   rt::set_idle_hook({});
#pragma once

#include <functional>

#include "runtime/ui/dialog_units.h"
#include "runtime/ui/ui.h"

class QWidget;

namespace rt {

// Sets the hook; an empty function removes it.
void set_idle_hook(std::function<void()> hook);

}  // namespace rt

namespace rt::ui {

// The current window: opened last and not yet closed; 0 when none is open.
WindowHandle current_window_handle();
// The window's top-level widget (a QMainWindow); null for an unknown handle.
QWidget* window_widget(WindowHandle window);
// The widget of control n: QLabel (text, value), QPushButton (button),
// ListControl (list), a plain QWidget (line); null when there is none.
QWidget* control_widget(WindowHandle window, int control);
// How many times the window has been closed since it was loaded.
int times_closed(WindowHandle window);
// The dialog units the window was laid out in; the default for an unknown handle.
DialogUnits dialog_units(WindowHandle window);
// How many times rt_display was called for the window since it was loaded.
int times_displayed(WindowHandle window);

}  // namespace rt::ui
