// The widget of a runtime window: a top-level window, or the inside of a
// document window's sub-window. It never closes by itself: a close from the
// title bar (or the sub-window's) is ignored and queued to the window as a
// close request, and the procedure closes the window when its loop has ended.
// A top-level window's activation changes are reported to the window.
// Internal to runtime/ui.
#pragma once

#include <QMainWindow>

namespace rt::ui {

class Window;

class WindowWidget : public QMainWindow {
  public:
    explicit WindowWidget(Window& owner);
    Window& owner() const { return owner_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    Window& owner_;
};

}  // namespace rt::ui
