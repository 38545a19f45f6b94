// A runtime window: the Qt widgets built from one description, the variables
// and queues bound to its controls, and its event queue.
//
// States: built (hidden) -> open (shown; open-window queued first) -> closed
// (hidden again; may be opened again) -> destroyed with the object.
//
// A frame holds a document area (document_area.h). A window opened while a
// frame is open is one of its document windows: a sub-window of that area,
// listed in the frame's Window menu. While the frame has a document window,
// its menu items that only the program acts on (those without a standard
// action) are greyed out: the frame's own event loop waits for the
// procedure that opened the document window, and a choice made now would
// only be seen after it. The standard actions go on working.
//
// The event queue is a FIFO of RuntimeEvents filled by widget signals (menu
// choices, buttons, lists), by activation changes, by close requests and by
// posted events. next() pops one and, while the queue is empty, runs a nested
// QEventLoop until something is queued. A close request (an EVENT_CLOSE_WINDOW
// popped) ends the loop: next() gives false from then on until start_loop().
// A new-selection event that the procedure posted lets the input the user has
// already given pass it: before it is popped, pending input is taken, and the
// events that input raises come first. Handling a new selection reads where
// the list's selection is then, so keys that outrun a slow handling (a tree
// reload) cost one handling for the selection they end on, not one per key.
//
// Internal to runtime/ui.
#pragma once

#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSize>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/description.h"
#include "runtime/ui/dialog_units.h"
#include "runtime/ui/runtime_event.h"
#include "runtime/ui/ui.h"

class QAction;
class QEventLoop;
class QLabel;
class QMainWindow;
class QMdiArea;
class QWidget;

namespace rt::ui {

class ListControl;
class WindowWidget;

struct Control {
    ControlDescription description;
    QWidget* widget = nullptr;    // owned by the window's widget
    QLabel* label = nullptr;      // text and value controls
    ListControl* list = nullptr;  // list controls
    int32_t* value = nullptr;     // value controls: the bound variable, or null
};

class Window {
  public:
    // Builds the window hidden: its widget, menus, status bar and controls, with
    // the bindings given to the controls that take one, in control order. A
    // frame holds an MDI area for document windows. On failure gives null and a
    // message naming the description and what is wrong.
    static std::unique_ptr<Window> build(WindowDescription description, bool frame,
                                         std::vector<Binding> bindings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool is_frame() const { return is_frame_; }
    bool is_open() const { return open_; }
    QMainWindow* widget() const;
    // A frame's document area; null for other windows.
    QMdiArea* mdi_area() const { return mdi_area_; }
    // The sub-window that holds the window while it is open as a document
    // window; null otherwise.
    QMdiSubWindow* document() const { return document_; }
    // Whether the window is on screen now: open, not minimised, and, for a
    // document window, in a frame that is not minimised either.
    bool showing() const;
    const DialogUnits& units() const { return units_; }
    // For tests only (test_hooks.h): how often the window was closed, and
    // how often displayed, since it was built.
    int TEST_times_closed() const { return times_closed_; }
    int TEST_times_displayed() const { return times_displayed_; }
    // The control of that number; null when there is none.
    Control* control(int number);

    // Shows the window, at its description's position or else centred. With
    // `frame` given (an open frame), as a document window of the frame, made
    // the active one. Without a frame, as a top-level window, centred on the
    // screen, and modal to the application when `modal_over` (an open window
    // below) is given. The event queue is emptied and open-window queued first.
    void open(Window* frame, QWidget* modal_over);
    // Hides the window (a document window leaves the frame's area and its
    // Window menu); queued events are dropped. After this, is_open() is false.
    void close();
    // Gives the window the input: a document window becomes the frame's
    // active one, another window the active window.
    void activate();

    // Event queue.
    void post(RuntimeEvent event);
    // A close request. A frame first asks each of its document windows to
    // close the way its close button does, so that each procedure's loop
    // ends and its procedure closes its window before the frame's loop
    // sees its own request.
    void post_close_request();
    // Pops the next event into `event`, waiting while none is queued; `idle`,
    // when set, runs each time before the loop waits. Gives false once a
    // close request has been popped (the loop is over).
    bool next(RuntimeEvent& event, const std::function<void()>& idle);
    // Makes the loop runnable again (a new rt_accept_start).
    void start_loop() { loop_over_ = false; }
    const RuntimeEvent& current() const { return current_; }
    void set_current(RuntimeEvent event) { current_ = std::move(event); }

    // Activation changes give gain-focus after a loss: a window's own, or a
    // document window's in its frame (the active document window of the
    // active frame is the one active).
    void activation_changed(bool active);
    // The application's focus moved to `now`: a list with a status text shows
    // it in the status bar while it holds the focus.
    void focus_changed(QWidget* now);

    // Writes a text into the status-bar zone of the remaining width (else
    // the first zone) of the window or, for a document window without a
    // status bar, of its frame; nothing when neither has one.
    void set_status_text(const std::string& text);

    // Re-reads bound values and lists (0: every control) and brings the
    // window up to date on screen, at most once a frame (FRAME_PERIOD_MS): a
    // procedure that displays after every record pays for the frames shown,
    // not for each call. A display that falls inside the frame of the last
    // paint is shown by the next display after that frame, by the event loop
    // when one runs, or at the latest when the window closes, so the last
    // values are always seen.
    void display(int control);
    static constexpr int FRAME_PERIOD_MS = 16;

  private:
    Window(WindowDescription description, bool frame);
    // While a posted new-selection event is next, takes the pending input
    // and puts the event behind what that input raised.
    void let_input_pass_posted_selection();
    // A frame's document windows came or went: the items only the program
    // acts on are enabled while there is none.
    void documents_changed();
    // A frame's open document windows, oldest first: the owners of its
    // area's sub-windows.
    std::vector<Window*> documents() const;
    bool build_controls(std::vector<Binding>& bindings, std::string& error);
    // Widens the horizontal dialog unit until every text, button and value
    // display of the description fits its box in the font its widget gets.
    void fit_units();
    void build_status_bar();
    // A frame's client area is its description's size or, when larger, the
    // size that holds every other window among the program's descriptions
    // as a document window (its sub-window's frame and title bar included),
    // within the screen. A frame that does not fit the screen with the
    // window system's title bar opens maximised instead.
    void size_and_place();
    QSize largest_other_window() const;
    // Does the pending layout, expose and paint work now and repaints the
    // window; starts the frame of this paint.
    void paint_now();

    WindowDescription description_;
    bool is_frame_;
    QPointer<WindowWidget> widget_;
    QMdiArea* mdi_area_ = nullptr;
    bool fill_screen_ = false;             // a frame too large for the screen opens maximised
    std::vector<QAction*> program_items_;  // a frame's items without a standard action
    Window* frame_ = nullptr;              // the frame a document window is open in
    QPointer<QMdiSubWindow> document_;
    QWidget* canvas_ = nullptr;
    std::vector<QLabel*> status_zones_;
    std::vector<Control> controls_;
    DialogUnits units_;

    bool open_ = false;
    int times_closed_ = 0;         // for TEST_times_closed only
    int times_displayed_ = 0;      // for TEST_times_displayed only
    QElapsedTimer since_painted_;  // invalid until display() first paints
    bool paint_pending_ = false;   // a display inside the last paint's frame is not yet shown
    bool activated_once_ = false;
    bool lost_activation_ = false;
    const Control* status_owner_ = nullptr;  // the list whose status text is shown

    std::deque<RuntimeEvent> queue_;
    RuntimeEvent current_;
    bool loop_over_ = false;
    QEventLoop* waiting_ = nullptr;
};

}  // namespace rt::ui
