// The runtime's event vocabulary: the kinds of event a window's loop hands
// the program (ui.h) and the key codes behind them. Free of Qt and of the
// window runtime, so the list controls below it raise the same codes.
#pragma once

namespace rt {

enum EventKind : int {
    EVENT_NONE = 0,
    EVENT_ACCEPTED,  // a menu item chosen (rt_accepted) or a button pressed
    EVENT_NEW_SELECTION,
    EVENT_SCROLL_UP,
    EVENT_SCROLL_DOWN,
    EVENT_PAGE_UP,
    EVENT_PAGE_DOWN,
    EVENT_SCROLL_TOP,
    EVENT_SCROLL_BOTTOM,
    EVENT_ALERT_KEY,
    EVENT_EXPANDED,
    EVENT_CONTRACTED,
    EVENT_CLOSE_WINDOW,
    EVENT_OPEN_WINDOW,
    EVENT_GAIN_FOCUS,
};

// Key codes behind an event. A printable character's code is its character
// value (KEY_CHAR_BASE + the byte); rt_keychar gives the character itself.
enum KeyCode : int {
    KEY_NONE = 0,
    KEY_MOUSE_LEFT = 1,
    KEY_MOUSE_RIGHT = 2,
    KEY_MOUSE_LEFT_DOUBLE = 3,
    KEY_CTRL_RIGHT = 4,
    KEY_CTRL_LEFT = 5,
    KEY_CHAR_BASE = 0x1000,
};

}  // namespace rt
