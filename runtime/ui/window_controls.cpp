// The controls of a window: built from their descriptions, bound to the
// procedure's variables and queues, repainted from them.
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "runtime/core/values.h"
#include "runtime/ui/line_widget.h"
#include "runtime/ui/lists/list_control.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_widget.h"

namespace rt::ui {
namespace {

// LEFT, and a value outside the enumeration, reach the return after the switch, so text sits at
// the left unless told otherwise. It is centred vertically in every case.
Qt::Alignment alignment_of(Align align) {
    switch (align) {
        case Align::CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case Align::RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Align::LEFT:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Anything but VALUE is named as a list, so call it only for a control that takes a binding.
const char* kind_name(ControlKind kind) {
    return kind == ControlKind::VALUE ? "a value display, which takes an int32_t variable"
                                      : "a list, which takes a queue";
}

}  // namespace

// Bindings are handed out in the order of the descriptions, and only VALUE and LIST controls use
// one up. On failure error holds the reason, and the controls built so far stay in controls_.
bool Window::build_controls(std::vector<Binding>& bindings, std::string& error) {
    std::size_t next_binding = 0;
    controls_.reserve(description_.controls.size());
    for (const ControlDescription& description : description_.controls) {
        Control control{description};
        const ControlDescription& d = control.description;
        QRect area = units_.rect(d.x, d.y, d.width, d.height);
        bool takes_binding = d.kind == ControlKind::VALUE || d.kind == ControlKind::LIST;
        const Binding* binding = nullptr;
        // Too few bindings is no error: a control left without one keeps a null value pointer, or
        // a list that is never bound.
        if (takes_binding && next_binding < bindings.size()) {
            binding = &bindings[next_binding++];
            bool fits = d.kind == ControlKind::VALUE ? std::holds_alternative<int32_t*>(*binding)
                                                     : std::holds_alternative<QueueBase*>(*binding);
            // next_binding has already moved on, so it is the binding's position counted from 1: a
            // wrong first binding is reported as binding 1.
            if (!fits) {
                error = description_.label + ": binding " + std::to_string(next_binding) +
                        " goes to control " + std::to_string(d.number) + ", " + kind_name(d.kind);
                return false;
            }
        }
        switch (d.kind) {
            case ControlKind::TEXT:
            case ControlKind::VALUE: {
                control.label = new QLabel(QString::fromStdString(d.text), canvas_);
                control.label->setAlignment(alignment_of(d.align));
                // Without this QLabel would guess the format and could render text that looks like
                // markup as rich text.
                control.label->setTextFormat(Qt::PlainText);
                control.widget = control.label;
                if (d.kind == ControlKind::VALUE && binding != nullptr) {
                    control.value = std::get<int32_t*>(*binding);
                }
                break;
            }
            case ControlKind::BUTTON: {
                auto* button = new QPushButton(QString::fromStdString(d.text), canvas_);
                button->setAutoDefault(false);
                // The number is copied because d refers to the local control, which is gone when
                // the click arrives. With the button as context object, the connection ends with
                // the button.
                int number = d.number;
                QObject::connect(button, &QPushButton::clicked, button, [this, number] {
                    post(RuntimeEvent{EVENT_ACCEPTED, number});
                });
                control.widget = button;
                break;
            }
            case ControlKind::LINE:
                control.widget = new LineWidget(
                    units_.point(d.x, d.y), units_.point(d.x + d.width, d.y + d.height), canvas_);
                break;
            case ControlKind::LIST: {
                ListOptions options{d.format, d.paged, d.alert_keys, units_.x};
                control.list = new ListControl(std::move(options), canvas_);
                control.list->set_accessible_name(d.name);
                if (binding != nullptr)
                    control.list->bind(std::get<QueueBase*>(*binding));
                int number = d.number;
                // The list's own events join the same queue as button clicks, marked with the
                // control's number.
                control.list->set_event_sink(
                    [this, number](int event, int keycode, const std::string& keychar) {
                        post(RuntimeEvent{event, number, 0, keycode, keychar});
                    });
                control.widget = control.list;
                break;
            }
        }
        // A line got both of its end points in its constructor, so the rectangle is not applied to
        // it.
        if (d.kind != ControlKind::LINE)
            control.widget->setGeometry(area);
        // The move comes last because d still refers into control.
        controls_.push_back(std::move(control));
    }
    // A binding left over is an error: with three bindings and two controls that take one,
    // next_binding stops at 2 and the window is refused.
    if (next_binding < bindings.size()) {
        error = description_.label + ": " + std::to_string(bindings.size()) +
                " bindings given, but only " + std::to_string(next_binding) + " controls take one";
        return false;
    }
    return true;
}

// Brings the controls up to date from their variables and queues; 0 means all of them. Texts,
// buttons and lines have nothing to reread. The contents are renewed on every call, but painting
// is held to one per FRAME_PERIOD_MS.
void Window::display(int control) {
    ++times_displayed_;
    for (Control& c : controls_) {
        if (control != 0 && c.description.number != control)
            continue;
        if (c.description.kind == ControlKind::VALUE) {
            // The variable is read through its pointer here, so a change to it shows only after
            // the next display. An unbound value shows blank.
            c.label->setText(c.value != nullptr ? QString::fromStdString(rt_format_picture(
                                                      *c.value, c.description.picture))
                                                : QString());
        } else if (c.list != nullptr) {
            c.list->refresh();
        }
    }
    // A call too soon after the last paint only leaves a mark that one is owed. The first call
    // finds the timer invalid and paints at once.
    if (since_painted_.isValid() && since_painted_.elapsed() < FRAME_PERIOD_MS) {
        paint_pending_ = true;
        return;
    }
    paint_now();
}

void Window::paint_now() {
    // Shown at once, also when no event loop runs: pending layout, expose and
    // paint work is done now, user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (widget_->isVisible())
        widget_->repaint();
    // The period counts from the end of the painting, so slow painting does not use it up.
    since_painted_.start();
    paint_pending_ = false;
}

}  // namespace rt::ui
