// One event of a window's event loop, as the loop hands it to the procedure.
#pragma once

#include <string>

#include "runtime/ui/ui.h"

namespace rt::ui {

struct RuntimeEvent {
    int kind = EVENT_NONE;
    int control = 0;            // 0: the window
    int menu_id = 0;            // the menu item chosen; 0 when the event is not a choice
    int keycode = KEY_NONE;     // the key behind the event; KEY_NONE when none
    std::string keychar = " ";  // its character; a blank when none
    bool posted = false;        // posted by the procedure (rt_post_event)
};

}  // namespace rt::ui
