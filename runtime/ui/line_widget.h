// A line control: a straight line between two points, drawn in the window's
// text colour. The widget covers the line's bounding box. Internal to runtime/ui.
#pragma once

#include <QPoint>
#include <QWidget>

namespace rt::ui {

class LineWidget : public QWidget {
  public:
    // `from` and `to` in the parent's pixels.
    LineWidget(QPoint from, QPoint to, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint from_, to_;  // relative to the widget
};

}  // namespace rt::ui
