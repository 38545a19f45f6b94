/*
 * Gives tests a view into the running windows: each handle is looked up afresh on every call, and
 * one that finds no window yields null, zero or default units instead of a failure.
 */
#include "runtime/ui/test_hooks.h"

#include <QMainWindow>

#include "runtime/ui/runtime_state.h"

void rt::set_idle_hook(std::function<void()> hook) {
    // The hook sits in the shared runtime state, not in a window, so whatever it captures must
    // live until it is replaced.
    rt::ui::state().idle_hook = std::move(hook);
}

namespace rt::ui {

WindowHandle current_window_handle() {
    return current_handle();
}

QWidget* window_widget(WindowHandle handle) {
    Window* window = find_window(handle);
    return window != nullptr ? window->widget() : nullptr;
}

QWidget* control_widget(WindowHandle handle, int number) {
    Window* window = find_window(handle);
    Control* control = window != nullptr ? window->control(number) : nullptr;
    return control != nullptr ? control->widget : nullptr;
}

int times_closed(WindowHandle handle) {
    Window* window = find_window(handle);
    return window != nullptr ? window->TEST_times_closed() : 0;
}

DialogUnits dialog_units(WindowHandle handle) {
    Window* window = find_window(handle);
    return window != nullptr ? window->units() : DialogUnits{};
}

int times_displayed(WindowHandle handle) {
    Window* window = find_window(handle);
    return window != nullptr ? window->TEST_times_displayed() : 0;
}

}  // namespace rt::ui
