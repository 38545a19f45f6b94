// The menu bar of a window, built from its description. Choosing an item
// queues EVENT_ACCEPTED with the item's id to the window, then carries out the
// item's standard action, if any. Tips are the actions' status tips, which the
// window shows in its status bar while an item is highlighted. A menu marked
// window_list lists the frame's document windows below its own items each time
// it opens. Internal to runtime/ui.
#pragma once

#include <vector>

#include "runtime/ui/description.h"

class QMainWindow;

namespace rt::ui {

class Window;

void build_menu_bar(Window& window, QMainWindow& widget, const std::vector<MenuEntry>& menus);

}  // namespace rt::ui
