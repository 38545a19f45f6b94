// Paints the rows of a list control.
//
// Every cell takes its selected colours from the model's SELECTED_TEXT_ROLE and
// SELECTED_BACKGROUND_ROLE when given (else the style's highlight), and its
// other colours from the foreground and background roles. A tree cell (one
// with a LEVEL_ROLE) is indented by |level| steps of indent(); in the step
// just before its content it shows the style's own branch indicator
// (QStyle::PE_IndicatorBranch) when the row has an expand box, then the icon
// and the text. All rows are row_height() high.
//
// A text that does not fit its cell is drawn cut with an ellipsis and centred
// in the cell, never cut without a mark; hovering it shows its whole text
// (the model's tool-tip role) as a tool tip. Texts that fit show no tip.
#pragma once

#include <QPalette>
#include <QStyledItemDelegate>
#include <vector>

namespace rt::ui {

class RowDelegate : public QStyledItemDelegate {
  public:
    // icons: whether rows may carry icons (they then are at least icon-high).
    RowDelegate(bool icons, QObject* parent = nullptr);

    static constexpr int ICON_SIZE = 16;

    // Width of one level step, from the widget's style.
    static int indent(const QWidget* widget);
    // The expand box of a tree cell at |level| inside the cell's rectangle.
    static QRect box_rect(const QRect& cell, int level, const QWidget* widget);
    int row_height(const QWidget* widget) const;

    // The part of a cell that holds its icon and text: a tree cell less its
    // indentation and box.
    static QRect content_rect(const QRect& cell, const QModelIndex& index, const QWidget* widget);
    // The text drawn in a cell of that option's rectangle: the display text,
    // or it cut with an ellipsis.
    QString drawn_text(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    // What a row's colour takes the place of in a palette: the selected
    // text, the selected background, or the ink of an expand box (the
    // roles the style draws it with).
    enum class Ink { SELECTED_TEXT, SELECTED_BACKGROUND, BRANCH };
    // The base palette with that colour. Each combination is made once and
    // then keeps its cache key: the style caches what it draws (the branch
    // indicator) by that key, so a palette made anew for every row would
    // have every box drawn anew and fill the style's cache.
    QPalette coloured(const QPalette& base, Ink ink, const QColor& colour) const;

    struct Coloured {
        qint64 base;
        Ink ink;
        QRgb rgba;
        QPalette palette;
    };
    static constexpr std::size_t MAX_COLOURED = 64;
    bool icons_;
    mutable std::vector<Coloured> coloured_;
};

}  // namespace rt::ui
