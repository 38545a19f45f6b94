#include "runtime/ui/window_widget.h"

#include <QCloseEvent>

#include "runtime/ui/window.h"

namespace rt::ui {

WindowWidget::WindowWidget(Window& owner) : owner_(owner) {}

void WindowWidget::closeEvent(QCloseEvent* event) {
    if (!owner_.is_open()) {
        event->accept();
        return;
    }
    event->ignore();
    owner_.post_close_request();
}

void WindowWidget::changeEvent(QEvent* event) {
    // Inside a frame's document area the window is no window of its own: its
    // sub-window reports whether it is the active one.
    if (event->type() == QEvent::ActivationChange && isWindow())
        owner_.activation_changed(isActiveWindow());
    QMainWindow::changeEvent(event);
}

}  // namespace rt::ui
