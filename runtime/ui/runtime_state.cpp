#include "runtime/ui/runtime_state.h"

#include <QApplication>
#include <QPrinter>
#include <algorithm>

namespace rt::ui {

RuntimeState& state() {
    // Never destroyed by the end of the process: its windows are widgets and
    // must go before the application object, which rt_runtime_shutdown sees
    // to. Left to static destruction they would outlive it.
    static auto* const the_state = new RuntimeState;
    return *the_state;
}

Window* find_window(WindowHandle handle) {
    auto it = state().windows.find(handle);
    return it == state().windows.end() ? nullptr : it->second.get();
}

WindowHandle current_handle() {
    return state().opened.empty() ? 0 : state().opened.back();
}

Window* current_window() {
    return find_window(current_handle());
}

Window* loop_window() {
    return state().loops.empty() ? nullptr : find_window(state().loops.back());
}

Window* open_frame() {
    Window* frame = find_window(state().frame);
    return frame != nullptr && frame->is_open() ? frame : nullptr;
}

}  // namespace rt::ui
