// The runtime operations on windows by handle: loading, opening, closing and
// releasing them; repainting, focusing and reading the selection of the
// current window's controls.
#include <QApplication>
#include <QMainWindow>
#include <algorithm>

#include "runtime/core/halt.h"
#include "runtime/ui/lists/list_control.h"
#include "runtime/ui/messages.h"
#include "runtime/ui/runtime_state.h"

namespace {

using rt::ui::state;

rt::WindowHandle load(std::string_view label, std::vector<rt::Binding> bindings, bool frame) {
    rt::ui::WindowDescription description;
    std::string error;
    std::unique_ptr<rt::ui::Window> window;
    if (rt::ui::load_window_description(label, description, error)) {
        window = rt::ui::Window::build(std::move(description), frame, std::move(bindings), error);
    }
    if (window == nullptr) {
        // The descriptions are part of the program: a bad one is a defect of the
        // build that no user action can mend, so it is reported and ends the run.
        rt::ui::show_message(
            {"This window cannot be shown: " + error + ".  Press OK to end this application.",
             "Window Description", rt::ICON_EXCLAMATION, rt::BUTTON_OK, rt::BUTTON_OK});
        rt_halt(1, error);
    }
    rt::WindowHandle handle = state().next_handle++;
    state().windows.emplace(handle, std::move(window));
    if (frame)
        state().frame = handle;
    return handle;
}

// Takes the windows that are no longer open off the list: the one just
// closed, and a frame's document windows, which close with it.
void forget_closed() {
    auto& opened = state().opened;
    opened.erase(std::remove_if(opened.begin(), opened.end(),
                                [](rt::WindowHandle handle) {
                                    const rt::ui::Window* window = rt::ui::find_window(handle);
                                    return window == nullptr || !window->is_open();
                                }),
                 opened.end());
}

rt::ui::ListControl* list_of(int control) {
    rt::ui::Window* window = rt::ui::current_window();
    rt::ui::Control* c = window != nullptr ? window->control(control) : nullptr;
    return c != nullptr ? c->list : nullptr;
}

}  // namespace

rt::WindowHandle rt_frame_load(std::string_view label, std::vector<rt::Binding> bindings) {
    return load(label, std::move(bindings), true);
}

rt::WindowHandle rt_window_load(std::string_view label, std::vector<rt::Binding> bindings) {
    return load(label, std::move(bindings), false);
}

void rt_window_open(rt::WindowHandle handle) {
    rt::ui::Window* window = rt::ui::find_window(handle);
    if (window == nullptr || window->is_open())
        return;
    rt::ui::Window* below = rt::ui::current_window();
    rt::ui::Window* frame = window->is_frame() ? nullptr : rt::ui::open_frame();
    window->open(frame, below != nullptr ? below->widget() : nullptr);
    state().opened.push_back(handle);
}

void rt_window_close(rt::WindowHandle handle) {
    rt::ui::Window* window = rt::ui::find_window(handle);
    if (window == nullptr || !window->is_open())
        return;
    window->close();
    forget_closed();
    // The window below takes the input again, also where no window manager
    // hands the activation back.
    rt::ui::Window* below = rt::ui::current_window();
    if (below != nullptr)
        below->activate();
}

void rt_window_release(rt::WindowHandle handle) {
    rt_window_close(handle);
    auto& loops = state().loops;
    loops.erase(std::remove(loops.begin(), loops.end(), handle), loops.end());
    if (state().frame == handle)
        state().frame = 0;
    state().windows.erase(handle);
    forget_closed();
}

void rt_display(int control) {
    rt::ui::Window* window = rt::ui::current_window();
    if (window != nullptr)
        window->display(control);
}

void rt_select(int control, int row) {
    rt::ui::Window* window = rt::ui::current_window();
    rt::ui::Control* c = window != nullptr ? window->control(control) : nullptr;
    if (c == nullptr)
        return;
    if (c->list != nullptr && row > 0)
        c->list->set_selected_row(row);
    c->widget->setFocus(Qt::OtherFocusReason);
}

int rt_choice(int control) {
    rt::ui::ListControl* list = list_of(control);
    return list != nullptr ? list->selected_row() : 0;
}
