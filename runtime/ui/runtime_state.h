// The window runtime's process-wide state: the windows by handle, which are
// open, the running event loops, the remembered key, the help file and the
// test hooks.
//
// One thread uses it. Internal to runtime/ui.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/ui.h"
#include "runtime/ui/window.h"

class QApplication;
class QPrinter;

namespace rt::ui {

struct RuntimeState {
    std::map<WindowHandle, std::unique_ptr<Window>> windows;
    WindowHandle next_handle = 1;
    WindowHandle frame = 0;            // the window built by rt_frame_load
    std::vector<WindowHandle> opened;  // open windows, oldest first
    std::vector<WindowHandle> loops;   // windows whose event loop runs, outermost first

    int keycode = KEY_NONE;
    std::string keychar = " ";
    std::vector<std::string> help_files;  // the local paths Help looks at, in order
    bool wait_cursor = false;

    std::function<int(const MessageRequest&)> responder;
    std::function<void()> idle_hook;

    std::unique_ptr<QPrinter> printer;          // kept so print set-up remembers its choices
    std::unique_ptr<QApplication> application;  // when the runtime made it
};

RuntimeState& state();

// The window of a handle; null for 0 or an unknown handle.
Window* find_window(WindowHandle handle);
// The current window: the one opened last and not yet closed; null when none.
Window* current_window();
WindowHandle current_handle();
// The window whose event loop runs innermost; null when none.
Window* loop_window();
// The frame when it is open; else null.
Window* open_frame();

}  // namespace rt::ui
