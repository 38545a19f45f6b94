// A scroll bar of a rows view that costs what changes on it. Where the style
// draws everything but the thumb alike at any value and range and fills the
// whole bar opaquely (Fusion: one groove behind the thumb):
//   - a vertical bar, when its value, range or page step changes, repaints
//     the band its thumb leaves and the one it takes instead of the whole
//     bar; any other change (hover, a press, its size, palette or style)
//     repaints it whole, as a QScrollBar does;
//   - either bar paints what it has to in pieces of at most PIECE pixels
//     along its length, the QScrollBar drawing itself into an image of its
//     own size once per piece, clipped to the piece, and the image copied
//     onto the screen.
// What it shows is then exactly what a whole repaint by a QScrollBar shows.
// With another style it is a QScrollBar.
//
// Why: the raster engine hands every fill or line more than 96 pixels long
// across to worker threads and waits for them, so a whole repaint of a bar
// the height of a list costs more than the page of rows beside it (a bar of
// 14x127 pixels about 120 us, in pieces 25 us; one of 351x14 about 190 us,
// in pieces 35 us); the thumb's bands are usually shorter than that.
#pragma once

#include <QScrollBar>
#include <QStyle>

namespace rt::ui {

class ThumbScrollBar : public QScrollBar {
  public:
    explicit ThumbScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The rectangle of a part of the bar as the style lays it out now.
    QRect part(QStyle::SubControl control) const;
    // The band across the bar that the thumb is drawn in now.
    QRect thumb_band() const;
    // Whether the style draws everything but the thumb alike at any value
    // and range, over the whole bar.
    bool thumb_alone_moves() const;

    static constexpr int THUMB_MARGIN = 2;
    static constexpr int PIECE = 90;
    QRect painted_thumb_;  // the thumb's band at the last paint; null before it
    bool band_posted_ = false;
    bool painting_piece_ = false;  // the bar is drawing a piece into its image
};

}  // namespace rt::ui
