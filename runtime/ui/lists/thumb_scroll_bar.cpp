#include "runtime/ui/lists/thumb_scroll_bar.h"

#include <QStyleOptionSlider>

namespace rt::ui {

ThumbScrollBar::ThumbScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

QRect ThumbScrollBar::part(QStyle::SubControl control) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
}

QRect ThumbScrollBar::thumb_band() const {
    // The style's outline and shadow reach a little beyond the thumb's
    // rectangle: the band across the bar takes them in.
    const QRect thumb = part(QStyle::SC_ScrollBarSlider);
    return QRect(0, thumb.top() - THUMB_MARGIN, width(), thumb.height() + 2 * THUMB_MARGIN);
}

bool ThumbScrollBar::thumb_alone_moves() const {
    return style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void ThumbScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange || !thumb_alone_moves() || painted_thumb_.isNull()) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The band it leaves now; the band it takes once the changes of this
    // turn are over (a list emptied and refilled passes through a thumb as
    // long as the bar), still before the paint, which waits for every
    // other posted event.
    update(painted_thumb_);
    if (band_posted_)
        return;
    band_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            band_posted_ = false;
            update(thumb_band());
        },
        Qt::QueuedConnection);
}

void ThumbScrollBar::paintEvent(QPaintEvent* event) {
    painted_thumb_ = thumb_band();
    QScrollBar::paintEvent(event);
}

}  // namespace rt::ui
