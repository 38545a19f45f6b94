// The vertical scroll bar of a rows view: a QScrollBar that, when its value,
// range or page step changes, repaints the band its thumb leaves and the one
// it takes instead of the whole bar, where the style draws the rest of the
// bar the same at any value and range (Fusion: one groove behind the
// thumb). What it shows is then exactly what a whole repaint shows. Any
// other change (hover, a press, its size, palette or style), or another
// style, repaints it whole, as a QScrollBar does.
//
// Why: the raster engine hands every fill more than 96 lines high to worker
// threads and waits for them, so a whole repaint of a bar the height of a
// list costs more than the page of rows beside it; the thumb's bands are
// usually lower than that.
#pragma once

#include <QScrollBar>
#include <QStyle>

namespace rt::ui {

class ThumbScrollBar : public QScrollBar {
  public:
    explicit ThumbScrollBar(QWidget* parent = nullptr);

  protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The rectangle of a part of the bar as the style lays it out now.
    QRect part(QStyle::SubControl control) const;
    // The band across the bar that the thumb is drawn in now.
    QRect thumb_band() const;
    // Whether the style draws everything but the thumb alike at any value
    // and range.
    bool thumb_alone_moves() const;

    static constexpr int THUMB_MARGIN = 2;
    QRect painted_thumb_;  // the thumb's band at the last paint; null before it
    bool band_posted_ = false;
};

}  // namespace rt::ui
