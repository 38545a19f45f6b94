/*
 * Holds the alert keys without duplicates, hands events to the sink and turns wheel movement into
 * scroll events.
 */
#include "runtime/ui/lists/list_state.h"

#include <algorithm>

#include "runtime/ui/event_codes.h"

namespace rt::ui {

bool ListState::alerted(int keycode) const {
    return keycode != KEY_NONE &&
           std::find(alert_keys.begin(), alert_keys.end(), keycode) != alert_keys.end();
}

void ListState::add_alert_key(int keycode) {
    if (keycode != KEY_NONE && !alerted(keycode))
        alert_keys.push_back(keycode);
}

void ListState::raise(int event, int keycode, const std::string& keychar) const {
    if (sink)
        sink(event, keycode, keychar);
}

// From a rest of 0, deltas of 50, 50 and 50 raise one scroll-up at 150 and leave 30; a delta of
// -300 raises two scroll-downs and leaves -60.
void ListState::wheel(int angle_delta) {
    constexpr int NOTCH = 120;
    wheel_rest_ += angle_delta;
    while (wheel_rest_ >= NOTCH) {
        wheel_rest_ -= NOTCH;
        raise(EVENT_SCROLL_UP, KEY_NONE);
    }
    while (wheel_rest_ <= -NOTCH) {
        wheel_rest_ += NOTCH;
        raise(EVENT_SCROLL_DOWN, KEY_NONE);
    }
}

}  // namespace rt::ui
