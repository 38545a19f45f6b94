/*
 * Builds a window's Qt widgets from its description, then shows, hides and reopens those same
 * widgets. build() settles the dialog units before sizes are turned into pixels, open() resets the
 * queue and activation state before anything appears, and close() undoes what open() attached.
 * Events gather in queue_, which next() takes one at a time, sleeping in a nested QEventLoop that
 * post() ends through waiting_. A frame finds its documents through the MDI area and a document
 * finds its frame through frame_; status text, activation and menu greying travel along these
 * links.
 */
#include "runtime/ui/window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <cstdlib>

#include "runtime/ui/accessibility.h"
#include "runtime/ui/document_area.h"
#include "runtime/ui/lists/list_control.h"
#include "runtime/ui/menus.h"
#include "runtime/ui/window_widget.h"

namespace rt::ui {
namespace {

// The widest text a numeric picture shows for a 32-bit value: as many nines
// as it has positions ("n6": "999999"), at most the ten of the largest value.
QString widest_picture_text(const std::string& picture) {
    std::size_t start = picture.find_first_of("0123456789");
    // Reading stops at the first character that is not a digit. A picture without digits counts as
    // one position, and "n12" gives 12, cut to ten nines.
    int positions = start == std::string::npos ? 1 : std::atoi(picture.c_str() + start);
    return QString(std::clamp(positions, 1, 10), QLatin1Char('9'));
}

// The window a document sub-window holds; null while it holds none.
Window* owner_of(const QMdiSubWindow* document) {
    auto* widget = dynamic_cast<WindowWidget*>(document->widget());
    return widget != nullptr ? &widget->owner() : nullptr;
}

}  // namespace

Window::Window(WindowDescription description, bool frame)
    : description_(std::move(description)), is_frame_(frame) {}

Window::~Window() {
    // Closing comes first because it still uses the widget and, for a document window, the frame.
    close();
    delete widget_.data();
}

std::unique_ptr<Window> Window::build(WindowDescription description, bool frame,
                                      std::vector<Binding> bindings, std::string& error) {
    install_accessibility();
    std::unique_ptr<Window> window(new Window(std::move(description), frame));
    window->widget_ = new WindowWidget(*window);
    WindowWidget* widget = window->widget_;
    widget->setWindowTitle(QString::fromStdString(window->description_.title));
    window->units_ = DialogUnits::of(widget->font());
    if (frame) {
        window->mdi_area_ = make_document_area(*widget);
        widget->setCentralWidget(window->mdi_area_);
    } else {
        window->canvas_ = new QWidget(widget);
        widget->setCentralWidget(window->canvas_);
    }
    window->program_items_ = build_menu_bar(*window, *widget, window->description_.menus);
    // Must precede the status bar and the sizing, which convert through units_; widening the unit
    // later would leave them at the old scale.
    window->fit_units();
    window->build_status_bar();
    // On failure the unique_ptr destroys the half-built window together with its widget.
    if (!window->build_controls(bindings, error))
        return nullptr;
    window->size_and_place();
    return window;
}

QMainWindow* Window::widget() const {
    return widget_.data();
}

Control* Window::control(int number) {
    if (number < 1 || number > static_cast<int>(controls_.size()))
        return nullptr;
    // Numbers start at 1, the vector at 0. The pointer goes into controls_, as status_owner_ does,
    // so resizing that vector would leave it dangling.
    return &controls_[static_cast<std::size_t>(number - 1)];
}

void Window::fit_units() {
    // A frame has no canvas, so its units stay as its font gave them.
    if (canvas_ == nullptr)
        return;
    // Stand-ins of the control classes, made where the controls will be, carry
    // the font and style the real controls get.
    QLabel label(canvas_);
    QPushButton button(canvas_);
    const QFontMetricsF label_metrics(label.font());
    const QFontMetricsF button_metrics(button.font());
    // Margin and frame occur on both sides: a margin of 6 and a frame of 2 add 16 pixels to the
    // text.
    const int button_margins =
        2 * (button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
             button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
    for (const ControlDescription& d : description_.controls) {
        switch (d.kind) {
            case ControlKind::TEXT:
                units_.fit(label_metrics.horizontalAdvance(QString::fromStdString(d.text)),
                           d.width);
                break;
            case ControlKind::VALUE:
                units_.fit(label_metrics.horizontalAdvance(widest_picture_text(d.picture)),
                           d.width);
                break;
            case ControlKind::BUTTON:
                // The ampersand only marks the shortcut letter and is not drawn, so "&Save" is
                // measured as "Save".
                units_.fit(button_metrics.horizontalAdvance(
                               QString::fromStdString(d.text).remove(QLatin1Char('&'))) +
                               button_margins,
                           d.width);
                break;
            case ControlKind::LIST:
            case ControlKind::LINE:
                break;
        }
    }
}

void Window::build_status_bar() {
    if (description_.status_zones.empty())
        return;
    // QMainWindow creates its status bar on the first call to statusBar(), so windows without
    // zones return before this, and size_and_place() checks for zones before asking its height.
    QStatusBar* bar = widget_->statusBar();
    bar->setSizeGripEnabled(is_frame_);
    for (int width : description_.status_zones) {
        auto* zone = new QLabel(bar);
        zone->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (width < 0) {
            bar->addWidget(zone, 1);
        } else {
            zone->setFixedWidth(units_.px(width));
            bar->addWidget(zone);
        }
        // Zones keep the order of the description; set_status_text() uses an index from one list
        // in the other.
        status_zones_.push_back(zone);
    }
}

void Window::size_and_place() {
    QSize client(units_.px(description_.width), units_.py(description_.height));
    if (is_frame_) {
        // Width and height grow separately: 640x400 against 500x450 gives 640x450. With no other
        // window the result is QSize's default of -1x-1, which changes nothing.
        client = client.expandedTo(largest_other_window());
        int bars = widget_->menuBar()->sizeHint().height();
        if (!status_zones_.empty())
            bars += widget_->statusBar()->sizeHint().height();
        QSize whole(client.width(), client.height() + bars);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            // The window system's title bar and borders go around the frame:
            // when they would not fit beside it, the window system sizes the
            // frame to the screen instead.
            const QSize room = screen->availableGeometry().size();
            const int title = widget_->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            // With 1024x768 available, a frame of 1000x750 and a title bar of 24 needs 774 in
            // height, so it opens maximised.
            fill_screen_ = whole.width() > room.width() || whole.height() + title > room.height();
            whole = whole.boundedTo(room);
        }
        widget_->resize(whole);
    } else {
        canvas_->setFixedSize(client);
        // The layout now dictates the window's size, so the user cannot resize it.
        widget_->layout()->setSizeConstraint(QLayout::SetFixedSize);
        widget_->adjustSize();
    }
}

QSize Window::largest_other_window() const {
    const QSize margins = document_margins();
    QSize largest;
    const QStringList files = QDir(QStringLiteral(":/windows")).entryList({"*.json"}, QDir::Files);
    for (const QString& file : files) {
        std::string label = file.chopped(5).toStdString();
        WindowDescription other;
        std::string error;
        if (label == description_.label || !load_window_description(label, other, error))
            continue;
        // Each window is really built, as its size depends on fonts, menus and status bar, and is
        // destroyed at the end of the pass. Building it as a non-frame keeps size_and_place() from
        // coming back here. Descriptions that fail are skipped and their message dropped.
        std::unique_ptr<Window> window = build(std::move(other), false, {}, error);
        if (window == nullptr)
            continue;
        largest = largest.expandedTo(window->widget_->size() + margins);
    }
    return largest;
}

bool Window::showing() const {
    if (!open_)
        return false;
    if (document_ != nullptr)
        return !document_->isMinimized() && frame_->showing();
    return widget_->isVisible() && !widget_->isMinimized();
}

void Window::open(Window* frame, QWidget* modal_over) {
    if (open_)
        return;
    std::optional<QPoint> position;
    if (description_.position)
        position = units_.point(description_.position->x, description_.position->y);
    queue_.clear();
    queue_.push_back(RuntimeEvent{EVENT_OPEN_WINDOW});
    loop_over_ = false;
    activated_once_ = false;
    lost_activation_ = false;
    // Set before the window is shown: activation_changed() ignores a window that is not open, so
    // the first activation would be missed, and with it the gain-focus event after the first loss.
    open_ = true;
    if (frame != nullptr && frame->mdi_area_ != nullptr) {
        frame_ = frame;
        document_ = add_document(*frame->mdi_area_, *widget_, position,
                                 [this](bool active) { activation_changed(active); });
        frame->documents_changed();
        return;
    }
    if (modal_over != nullptr) {
        widget_->setParent(modal_over, Qt::Dialog);
        // Qt applies modality when a window is shown, so it has to be set while the widget is
        // hidden.
        widget_->setWindowModality(Qt::ApplicationModal);
    }
    if (position) {
        widget_->move(*position);
    } else {
        // The client area is centred: the window system adds its frame around it.
        QRect client = widget_->geometry();
        client.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        widget_->setGeometry(client);
    }
    if (fill_screen_) {
        widget_->showMaximized();
    } else {
        widget_->show();
    }
    widget_->raise();
    widget_->activateWindow();
}

void Window::close() {
    if (!open_)
        return;
    // A frame's documents go first, while the area that holds them is there.
    const std::vector<Window*> documents = this->documents();
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) (*it)->close();
    // The last values displayed are seen before the window goes.
    if (paint_pending_)
        paint_now();
    open_ = false;
    ++times_closed_;
    queue_.clear();
    // Clears the status text of a focused list. This has to happen while frame_ is still set,
    // because a document without its own status bar wrote that text into the frame's.
    focus_changed(nullptr);
    if (frame_ != nullptr) {
        if (document_ != nullptr)
            remove_document(*document_, *widget_);
        // Comes after the removal, so that the last document's going enables the frame's menu
        // items again.
        frame_->documents_changed();
        frame_ = nullptr;
        return;
    }
    widget_->hide();
    // A parent here means the window was opened modal. Detaching it lets the next open() start
    // plain and keeps the window below from deleting this widget as its child.
    if (widget_->parentWidget() != nullptr) {
        widget_->setWindowModality(Qt::NonModal);
        widget_->setParent(nullptr, Qt::Window);
    }
}

void Window::activate() {
    if (document_ != nullptr) {
        frame_->activate();
        activate_document(*frame_->mdi_area_, *document_);
        return;
    }
    widget_->activateWindow();
}

std::vector<Window*> Window::documents() const {
    std::vector<Window*> documents;
    if (mdi_area_ == nullptr)
        return documents;
    for (const QMdiSubWindow* document : mdi_area_->subWindowList()) {
        if (Window* window = owner_of(document))
            documents.push_back(window);
    }
    return documents;
}

void Window::documents_changed() {
    const bool none = documents().empty();
    for (QAction* item : program_items_) item->setEnabled(none);
}

void Window::post(RuntimeEvent event) {
    queue_.push_back(std::move(event));
    if (waiting_ != nullptr)
        waiting_->quit();
}

void Window::post_close_request() {
    // This closes the Qt sub-window, not the Window: Window::close() would hide the document at
    // once and drop its queue before its procedure could react.
    for (Window* document : documents()) document->document_->close();
    post(RuntimeEvent{EVENT_CLOSE_WINDOW});
}

bool Window::next(RuntimeEvent& event, const std::function<void()>& idle) {
    if (loop_over_)
        return false;
    // A nested loop can end with nothing queued, so the queue is tested again after each wait.
    while (queue_.empty()) {
        if (idle)
            idle();
        // An event posted by the idle hook finds waiting_ null and cannot quit a loop, so entering
        // exec() now would sleep with that event queued.
        if (!queue_.empty())
            break;
        QEventLoop loop;
        waiting_ = &loop;
        loop.exec();
        // The loop is a local object; post() must not reach it once it has ended.
        waiting_ = nullptr;
    }
    let_input_pass_posted_selection();
    event = std::move(queue_.front());
    queue_.pop_front();
    loop_over_ = event.kind == EVENT_CLOSE_WINDOW;
    return !loop_over_;
}

void Window::let_input_pass_posted_selection() {
    while (queue_.front().posted && queue_.front().kind == EVENT_NEW_SELECTION) {
        // Growth of the queue shows that input raised something. With a posted selection P alone
        // and a key raising K, the queue goes from P to P, K and is turned to K, P; K is not
        // posted, so the loop stops and K is popped first. Without growth, P stays in front.
        const std::size_t before = queue_.size();
        QCoreApplication::processEvents();
        if (queue_.size() == before)
            return;
        RuntimeEvent selection = std::move(queue_.front());
        queue_.pop_front();
        queue_.push_back(std::move(selection));
    }
}

void Window::activation_changed(bool active) {
    if (!open_)
        return;
    // The frame's active document window goes and comes with the frame;
    // between document windows their sub-windows tell.
    const QMdiSubWindow* document = mdi_area_ != nullptr ? mdi_area_->activeSubWindow() : nullptr;
    Window* active_document = document != nullptr ? owner_of(document) : nullptr;
    if (active_document != nullptr)
        active_document->activation_changed(active);
    if (!active) {
        // A loss before the first activation does not count. First activation, loss, activation
        // posts one gain-focus event; two activations in a row post none.
        lost_activation_ = activated_once_;
        return;
    }
    if (activated_once_ && lost_activation_)
        post(RuntimeEvent{EVENT_GAIN_FOCUS});
    activated_once_ = true;
    lost_activation_ = false;
}

void Window::set_status_text(const std::string& text) {
    if (status_zones_.empty()) {
        if (frame_ != nullptr)
            frame_->set_status_text(text);
        return;
    }
    std::size_t zone = 0;
    for (std::size_t i = 0; i < description_.status_zones.size(); ++i) {
        // The last negative width wins: widths 60, -1 choose zone 1, while 80, 60 stay with zone
        // 0.
        if (description_.status_zones[i] < 0)
            zone = i;
    }
    status_zones_[zone]->setText(QString::fromStdString(text));
}

void Window::focus_changed(QWidget* now) {
    const Control* owner = nullptr;
    if (open_ && now != nullptr) {
        for (const Control& control : controls_) {
            // The focus may rest on a widget inside the list, so descendants count too.
            bool holds =
                control.list != nullptr && (control.list == now || control.list->isAncestorOf(now));
            if (holds && !control.description.status.empty())
                owner = &control;
        }
    }
    // Moves between widgets without a status text end here, leaving a text set by other means in
    // place.
    if (owner == status_owner_)
        return;
    status_owner_ = owner;
    std::string text = owner != nullptr ? owner->description.status : std::string();
    set_status_text(text);
}

}  // namespace rt::ui
