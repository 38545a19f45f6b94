/*
 * Uses a scroll bar as a set of buttons: each user action becomes an event and the thumb goes back
 * to its resting place. Only set_place changes that place, so the thumb follows the program's
 * answer and not the user's movement.
 */
#include "runtime/ui/lists/page_scroll_bar.h"

#include <QWheelEvent>

#include "runtime/ui/event_codes.h"
#include "runtime/ui/lists/list_state.h"

namespace rt::ui {

PageScrollBar::PageScrollBar(ListState& state, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), state_(state) {
    setRange(START, END);
    setPageStep(MIDDLE / 2);
    setSingleStep(1);
    setValue(MIDDLE);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { on_action(a); });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int p) { on_moved(p); });
    // Clearing the reported end lets the next drag report the same end again.
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        end_reported_ = 0;
        setValue(place_);
    });
}

// During a drag only the place is stored, so the thumb is not pulled from under the mouse; the
// release then moves it there. When both flags are set, the start wins.
void PageScrollBar::set_place(bool at_start, bool at_end) {
    place_ = at_start ? START : at_end ? END : MIDDLE;
    if (!isSliderDown())
        setValue(place_);
}

void PageScrollBar::on_action(int action) {
    int event = EVENT_NONE;
    switch (action) {
        case SliderSingleStepSub:
            event = EVENT_SCROLL_UP;
            break;
        case SliderSingleStepAdd:
            event = EVENT_SCROLL_DOWN;
            break;
        case SliderPageStepSub:
            event = EVENT_PAGE_UP;
            break;
        case SliderPageStepAdd:
            event = EVENT_PAGE_DOWN;
            break;
        case SliderToMinimum:
            event = EVENT_SCROLL_TOP;
            break;
        case SliderToMaximum:
            event = EVENT_SCROLL_BOTTOM;
            break;
        default:
            return;  // thumb moves are reported by on_moved
    }
    // The action has moved the position but not yet the value: put it back;
    // the program says where the page went.
    setSliderPosition(place_);
    state_.raise(event, KEY_NONE);
}

// Dragging through 90, 100 and 100 raises scroll-bottom once; going back to 80 and then to 100
// raises it again.
void PageScrollBar::on_moved(int position) {
    int end = position <= minimum() ? -1 : position >= maximum() ? 1 : 0;
    if (end == end_reported_)
        return;
    end_reported_ = end;
    if (end != 0)
        state_.raise(end < 0 ? EVENT_SCROLL_TOP : EVENT_SCROLL_BOTTOM, KEY_NONE);
}

void PageScrollBar::wheelEvent(QWheelEvent* event) {
    state_.wheel(event->angleDelta().y());
    event->accept();
}

}  // namespace rt::ui
