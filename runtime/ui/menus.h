// The menu bar of a window, built from its description. Choosing an item
// queues EVENT_ACCEPTED with the item's id to the window, then carries out the
// item's standard action, if any. Tips are the actions' status tips, which the
// window shows in its status bar while an item is highlighted. When a menu
// closes and no other opens in its place, the keyboard leaves the menu bar
// for the control that had it before. A menu marked
// window_list lists the window's document windows (a frame's) below its own
// items each time it opens, by their titles, the active one checked; choosing
// one makes it the active document window. Gives the items without a
// standard action, which only the program acts on. Internal to runtime/ui.
#pragma once

#include <vector>

#include "runtime/ui/description.h"

class QAction;
class QMainWindow;

namespace rt::ui {

class Window;

std::vector<QAction*> build_menu_bar(Window& window, QMainWindow& widget,
                                     const std::vector<MenuEntry>& menus);

}  // namespace rt::ui
