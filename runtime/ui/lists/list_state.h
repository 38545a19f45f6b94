// What the parts of one list control share: its kind, its alerted keys, its
// expand row and the sink its events go to.
#pragma once

#include <string>
#include <vector>

#include "runtime/ui/lists/list_control.h"

namespace rt::ui {

struct ListState {
    bool paged = false;
    bool tree = false;
    std::vector<int> alert_keys;
    int expand_row = 0;
    ListControl::EventSink sink;

    bool alerted(int keycode) const;
    void add_alert_key(int keycode);
    // Sends an event to the sink, if any; keychar is a blank when the event
    // has no character.
    void raise(int event, int keycode, const std::string& keychar = " ") const;
    // A paged list's wheel: one scroll-up or scroll-down per notch (120
    // units of angle), remainders carried to the next turn.
    void wheel(int angle_delta);

  private:
    int wheel_rest_ = 0;
};

}  // namespace rt::ui
