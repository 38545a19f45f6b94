// The standard actions of menu items, carried out by the runtime itself:
//   printsetup  Qt's printer set-up dialog; the choices are kept for the run
//   exit        a close request to the window (its event loop ends)
//   cut, copy, paste  on the focused widget, through the clipboard
//   tile, cascade, arrange  the frame's document windows (arrange: the icons
//               of minimised ones, in a row along the bottom)
//   help        opens the help file named by rt_set_help_file with the
//               desktop's viewer; when none is named, the file is missing or
//               nothing can open it, the help window shows the guide built
//               into the program (help_window.h), with a note that names the
//               file and says why
// Internal to runtime/ui.
#pragma once

#include "runtime/ui/description.h"

namespace rt::ui {

class Window;

void perform_standard_action(Window& window, StandardAction action);

}  // namespace rt::ui
