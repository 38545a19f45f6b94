/*
 * Draws a line as a child widget that lets mouse events through to what lies beneath it.
 */
#include "runtime/ui/line_widget.h"

#include <QPainter>
#include <QRect>
#include <algorithm>

namespace rt::ui {

LineWidget::LineWidget(QPoint from, QPoint to, QWidget* parent) : QWidget(parent) {
    // From (10, 40) to (30, 20) the box starts at (10, 20), so from_ is (0, 20) and to_ is (20,
    // 0).
    QRect box(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
              QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
    setGeometry(box);
    from_ = from - box.topLeft();
    to_ = to - box.topLeft();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(from_, to_);
}

}  // namespace rt::ui
