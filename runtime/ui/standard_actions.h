// The standard actions of menu items, carried out by the runtime itself, also
// while a procedure's document window is open and its loop runs:
//   printsetup  Qt's print dialog as a set-up: the printer (the system's
//               printers, or a file where there are none) and its settings,
//               kept for the run
//   exit        a close request to the window: a frame asks its document
//               windows to close first (window.h), then its own loop ends
//   cut, copy, paste  on the focused widget, through the clipboard (while
//               the keyboard is in the menu bar: on the widget that had the
//               focus in the active document window); on a list, copy takes
//               its selected row's text without padding
//   tile, cascade, arrange  the frame's document windows (arrange: the icons
//               of minimised ones, in a row along the bottom)
//   help        opens the help file named by rt_set_help_file, at the first
//               of its places that holds it, with the desktop's viewer; when
//               none is named, no place holds it or nothing can open it, the
//               help window shows the guide built into the program
//               (help_window.h), with a note that names the paths looked at
//               and where the file can go, or why it did not open
// Internal to runtime/ui.
#pragma once

#include "runtime/ui/description.h"

namespace rt::ui {

class Window;

void perform_standard_action(Window& window, StandardAction action);

}  // namespace rt::ui
