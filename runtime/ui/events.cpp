// The event loop of the current window, as the procedures run it.
#include "runtime/ui/runtime_state.h"

namespace {

using rt::ui::state;

// The event the innermost loop is on; an empty one when no loop runs.
const rt::ui::RuntimeEvent& current_event() {
    static const rt::ui::RuntimeEvent none;
    rt::ui::Window* window = rt::ui::loop_window();
    return window != nullptr ? window->current() : none;
}

// Pops the next event of the loop's window; false when the loop is over.
bool advance(rt::ui::Window& window) {
    rt::ui::RuntimeEvent event;
    bool more = window.next(event, state().idle_hook);
    if (event.keycode != rt::KEY_NONE) {
        state().keycode = event.keycode;
        state().keychar = event.keychar;
    }
    window.set_current(std::move(event));
    return more;
}

}  // namespace

void rt_accept_start() {
    rt::WindowHandle handle = rt::ui::current_handle();
    rt::ui::Window* window = rt::ui::find_window(handle);
    if (window == nullptr)
        return;
    state().loops.push_back(handle);
    window->start_loop();
    advance(*window);
}

int rt_event() {
    return current_event().kind;
}

int rt_field() {
    return current_event().control;
}

int rt_accepted() {
    return current_event().menu_id;
}

int rt_next_event() {
    rt::ui::Window* window = rt::ui::loop_window();
    if (window == nullptr)
        return 1;
    return advance(*window) ? 0 : 1;
}

void rt_accept_end() {
    rt::ui::Window* window = rt::ui::loop_window();
    if (window != nullptr)
        window->set_current({});
    if (!state().loops.empty())
        state().loops.pop_back();
}

void rt_post_event(int event, int control) {
    rt::ui::Window* window = rt::ui::current_window();
    if (window != nullptr)
        window->post(rt::ui::RuntimeEvent{.kind = event, .control = control, .posted = true});
}

int rt_keycode() {
    return state().keycode;
}

void rt_set_keycode(int code) {
    state().keycode = code;
    bool character = code > rt::KEY_CHAR_BASE && code < rt::KEY_CHAR_BASE + 256;
    state().keychar = character ? std::string(1, static_cast<char>(code - rt::KEY_CHAR_BASE)) : " ";
}

std::string rt_keychar() {
    return state().keychar;
}
