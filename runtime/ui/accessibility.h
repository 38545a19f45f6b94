// What screen readers are told beyond Qt's own accessibility: installs, once,
// a factory of accessible interfaces for
//   - line controls: separators, which readers pass over;
//   - a window's widget inside a document window: the client area of the
//     sub-window, which is the frame named by the window's title;
//   - menu items and menu-bar entries: named by their text without the "&",
//     with their tip (the status-bar text) as their description, and pressed
//     or opened through the accessible actions.
// Every other object keeps the interface Qt gives it. Internal to runtime/ui.
#pragma once

namespace rt::ui {

void install_accessibility();

}  // namespace rt::ui
