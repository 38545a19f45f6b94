#include "runtime/ui/lists/thumb_scroll_bar.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

namespace rt::ui {

ThumbScrollBar::ThumbScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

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
    // At a fractional scale the band's edges fall inside device pixels,
    // which a repaint of the band draws otherwise than one of the whole bar.
    const qreal ratio = devicePixelRatioF();
    if (change == SliderOrientationChange || orientation() != Qt::Vertical ||
        !thumb_alone_moves() || ratio != std::floor(ratio) || painted_thumb_.isNull()) {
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
    if (painting_piece_ || !thumb_alone_moves()) {
        QScrollBar::paintEvent(event);
        return;
    }
    painted_thumb_ = thumb_band();
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    const int step = vertical ? VERTICAL_PIECE : HORIZONTAL_PIECE;
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Begun first: the screen stays the device of this paint event while
    // each piece is drawn into the image, a paint event of its own.
    QPainter painter(this);
    for (int at = 0; at < length; at += step) {
        const QRect piece = vertical ? QRect(0, at, width(), step) : QRect(at, 0, step, height());
        const QRegion region = event->region().intersected(piece);
        if (region.isEmpty())
            continue;
        painting_piece_ = true;
        setAttribute(Qt::WA_WState_InPaintEvent, false);
        render(&image, region.boundingRect().topLeft(), region, {});
        setAttribute(Qt::WA_WState_InPaintEvent, true);
        painting_piece_ = false;
    }
    painter.drawImage(QPoint(0, 0), image);
}

}  // namespace rt::ui
