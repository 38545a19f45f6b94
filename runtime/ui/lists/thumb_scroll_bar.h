// A scroll bar of a rows view that costs what changes on it. Where the style
// draws everything but the thumb alike at any value and range and fills the
// whole bar opaquely (Fusion: one groove behind the thumb):
//   - a vertical bar on a screen of a whole-number scale, when its value,
//     range or page step changes, repaints the band its thumb leaves and
//     the one it takes instead of the whole bar; any other change (hover, a
//     press, its size, palette or style) repaints it whole, as a QScrollBar
//     does;
//   - either bar paints what it has to in pieces along its length (at most
//     VERTICAL_PIECE or HORIZONTAL_PIECE pixels), the QScrollBar drawing
//     itself into an image of its own size once per piece, clipped to the
//     piece, and the image copied onto the screen.
// What it shows is then exactly what a whole repaint by a QScrollBar shows.
// With another style it is a QScrollBar.
//
// Why: the raster engine hands a fill or line as long as a list's bar (from
// about 96 pixels on) to worker threads and waits for them, so a whole
// repaint of a bar costs more than the page of rows beside it; the thumb's
// bands are usually shorter than that, and so are the pieces, each drawn on
// the painting thread. Measured with Fusion: a bar of 14x127 pixels about
// 120 us whole, 25 us in pieces of 90; one of 351x14 120 to 240 us whole
// (the longer its thumb, the more), 65 to 70 us in pieces of 40, where
// longer pieces cost up to 95 us with a long thumb, whose outline runs along
// the bar.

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
    static constexpr int VERTICAL_PIECE = 90;
    static constexpr int HORIZONTAL_PIECE = 40;
    QRect painted_thumb_;  // the thumb's band at the last paint; null before it
    bool band_posted_ = false;
    bool painting_piece_ = false;  // the bar is drawing a piece into its image
};

}  // namespace rt::ui
