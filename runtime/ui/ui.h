// The window and event services.
//
// Windows are built from stored descriptions (JSON in the program's
// resources, resources/windows/<label>.json) by their label. Variables and
// queues are bound to a window's controls in control-number order: each value
// display takes the next int32_t*, each list the next queue.
//
// The current window is the one opened last and not yet closed; rt_display,
// rt_select, rt_choice, rt_post_event and the event loop act on it.
//
// Event loop, one per window:
//   rt_accept_start();             // waits for the first event
//   do { ... rt_event(), rt_field(), rt_accepted() ... } while (rt_next_event() == 0);
//   rt_accept_end();
// The first event of a window is EVENT_OPEN_WINDOW; activation after the
// window lost it gives EVENT_GAIN_FOCUS. Posted events arrive in later passes,
// in the order posted. A close request (EVENT_CLOSE_WINDOW posted, the title
// bar's close, the frame's Exit) ends the loop: rt_next_event returns non-zero
// and the window stays open until the procedure closes it. A window opened
// inside a running loop runs its own loop; the outer one resumes after it.
// A window opened while another is open is modal: the windows below take no
// input until it closes.
//
// Nothing here throws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/ui/event_codes.h"

namespace rt {

class RowSource;  // runtime/ui/lists/row_source.h

using WindowHandle = int;  // 0 = no window

using Binding = std::variant<int32_t*, QueueBase*>;

enum Property : int {
    PROP_TEXT,          // a control's text, the window's title
    PROP_ICON,          // the window's icon: a file path, or "~name" from the program's resources
    PROP_ICON_LIST,     // a list's icon-list entry (index from 1): an icon file path
    PROP_SELECTED,      // a list's selected row (from 1; 0 none)
    PROP_ALERT_KEY,     // set: adds a key code to a control's alerted keys
    PROP_EXPAND_ROW,    // a tree list's row of the current expanded/contracted event
    PROP_VISIBLE_ROWS,  // get: the number of rows a list shows at once
    PROP_NO_REFRESH,    // get: "1" while the window is hidden or minimised, else "0"
    PROP_PAGE_PLACE,    // a paged list's page in its file: PAGE_* flags, shown by its scroll bar
    PROP_STATUS_TEXT,   // set: the window's status-bar text (a document window's: its frame's)
};

// Where a paged list's page is in the file it shows, as far as its reads
// have met the file's ends: at its start, at its end, both, or neither
// (somewhere inside, or not known).
enum PagePlace : int { PAGE_INSIDE = 0, PAGE_AT_START = 1, PAGE_AT_END = 2 };

enum Cursor : int { CURSOR_NORMAL, CURSOR_WAIT };

enum MessageIcon : int { ICON_NONE, ICON_EXCLAMATION, ICON_QUESTION, ICON_INFORMATION };

// Buttons of a message box, combined with |; rt_message gives one of them back.
enum MessageButton : int { BUTTON_OK = 1, BUTTON_YES = 2, BUTTON_NO = 4 };

struct MessageRequest {
    std::string text;
    std::string caption;
    MessageIcon icon;
    int buttons;
    int default_button;
};

// For tests: answers message boxes instead of showing them. It receives every
// request of rt_message and rt_stop and gives the button pressed. An empty
// function restores the real boxes.
void set_message_responder(std::function<int(const MessageRequest&)> responder);

}  // namespace rt

// Runtime start and end. rt_runtime_init creates the QApplication (unless one
// exists) and gives non-zero on success. With no display to show windows on
// it writes one line to standard error saying so and how to get one, then
// gives 0 when none is named (none of QT_QPA_PLATFORM, DISPLAY,
// WAYLAND_DISPLAY set), or ends the process with status 1 (rt_halt) when the
// window system cannot connect to the one named. The two start values are
// accepted as the program passes them and change nothing.
// rt_runtime_shutdown releases every window and the QApplication it created.
int rt_runtime_init(int start_value_1, int start_value_2);
void rt_runtime_shutdown();
// Names the help file that the Help standard action opens. A path with a
// drive ("C:\QX27\BIN\QX27EXAM.HLP") names a file of a system without
// drives: its file name is looked for in the user's folder of the program,
// then in the folder of the program's installed files (runtime/core/
// program_folders.h). Any other path is taken as it stands, "\" read as "/".
// The second text is accepted as the program passes it and changes nothing.
void rt_set_help_file(std::string_view path, std::string_view second);

// Windows. Loading builds the window hidden. The descriptions are part of the
// program, so one that is missing or broken, or bindings that do not fit its
// controls, are reported in a message box naming the file and field, and the
// application ends (rt_halt, status 1). The frame (rt_frame_load) holds the
// document windows.
rt::WindowHandle rt_frame_load(std::string_view label, std::vector<rt::Binding> bindings = {});
rt::WindowHandle rt_window_load(std::string_view label, std::vector<rt::Binding> bindings = {});
void rt_window_open(rt::WindowHandle window);
void rt_window_close(rt::WindowHandle window);
void rt_window_release(rt::WindowHandle window);

// Properties of the window (target 0) or of control n. Numbers arrive as text.
std::string rt_get_property(rt::WindowHandle window, int target, rt::Property property,
                            int index = 0);
void rt_set_property(rt::WindowHandle window, int target, rt::Property property,
                     std::string_view value, int index = 0);
void rt_set_property(rt::WindowHandle window, int target, rt::Property property, int value,
                     int index = 0);
// A property's text as a 32-bit integer (0 when it is not a number).
int32_t rt_property_number(std::string_view text);
// The source list n asks for rows its queue does not hold yet (row_source.h);
// nullptr: none, the queue holds every row. The source must outlive the
// window or be taken back first.
void rt_set_row_source(rt::WindowHandle window, int control, rt::RowSource* source);

// The current window: repaint controls from their data (0 = all) and show it
// on screen, also when no event loop runs. Calls closer together than a frame
// (16 ms) share one paint; the last values are on screen by the next frame's
// display, the next event loop, or the window's close, whichever comes first.
void rt_display(int control = 0);
// Focuses control n, and with row > 0 selects that row of a list.
void rt_select(int control, int row = 0);
// A list's selected row (from 1; 0 when none).
int rt_choice(int control);

void rt_set_cursor(rt::Cursor cursor = rt::CURSOR_NORMAL);
// A popup menu of the items (separated by "|"); gives the item chosen, 0 for
// none. An empty item list shows nothing and gives 0.
int rt_popup(std::string_view items);
// A modal message box; gives the button pressed, never 0.
int rt_message(std::string_view text, std::string_view caption, rt::MessageIcon icon, int buttons,
               int default_button);
// Reports a text to the user in a modal box with OK and returns.
void rt_stop(std::string_view text);

// Events of the innermost running loop (rt_accept_start starts one for the
// current window; rt_accept_end ends it, also after the window was closed).
// The key code and character are remembered from the last event that carried
// a key and stay until another such event or rt_set_keycode.
void rt_accept_start();
int rt_event();
int rt_field();     // the control of the current event; 0 for the window
int rt_accepted();  // the menu id chosen in the current event; 0 when it is not a choice
int rt_next_event();
void rt_accept_end();
void rt_post_event(int event, int control = 0);
int rt_keycode();
void rt_set_keycode(int code);
std::string rt_keychar();  // the character of the current key; a blank when none
