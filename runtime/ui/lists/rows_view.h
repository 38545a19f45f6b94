// A flat item view that lays out only the rows in sight.
//
// Every row has the same height (row_height()), so the place of any row is a
// product, and the view keeps nothing per row: inserting, removing or
// rewriting rows costs it the rows in sight, whatever the model holds. The
// columns are those of its header (a horizontal QHeaderView over the same
// model, shown above the rows when visible). It scrolls vertically by whole
// rows (the scroll bar's value is the top row) and horizontally by pixels.
//
// Keyboard moves (Up, Down, Page Up/Down, Home, End) move the current row;
// Page Up/Down by the rows that fit. Where the model can fetch more rows
// (canFetchMore), a move past its last row fetches the rows it goes to first,
// and the rows up to a page below sight are fetched once control is back in
// the event loop after the view scrolls, resizes or its rows change; nothing
// is fetched otherwise. A queue model whose row source can show its end does
// so at End (else End fetches every row); rows it has before its first one
// come the same way as the user goes up there, the rows in sight staying in
// their place, and Home shows its start again. While rows are still to come
// after the last row or before the first, the scroll bar counts a page for
// them, so its thumb is at the top only at the list's start and at the
// bottom only at its end, and inside otherwise. Selection is by whole rows. Rows are
// painted by the item delegate with the state a row has (selected, current
// with the focus, enabled).
//
// Screen readers meet it as a tree of rows, or a table where the list is no
// tree (list_accessible.h): the view tells them when its rows change (the
// list view, where its focus is).
#pragma once

#include <QAbstractItemView>
#include <QPointer>

class QHeaderView;
class QScrollBar;

namespace rt::ui {

class QueueModel;

class RowsView : public QAbstractItemView {
  public:
    explicit RowsView(QWidget* parent = nullptr);

    QHeaderView* header() const { return header_; }
    // The height of every row, in pixels (at least 1).
    virtual int row_height() const;
    // The number of the first row in sight (from 0), and how many rows fit
    // wholly (at least 1).
    int top_row() const;
    int rows_in_sight() const;
    // Counts the changes of the rows in number (inserts, removals, resets).
    unsigned generation() const { return generation_; }

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

  protected:
    // The model as a queue model; nullptr for any other model, or none.
    QueueModel* queue_model() const;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // The place of a cell in the viewport, each row `height` high.
    QRect cell_rect(int row, int column, int height) const;
    // Sets the range of a bar to 0 .. maximum; the bars are shown or hidden
    // as they need once back in the event loop.
    void set_range(QScrollBar* bar, int maximum);
    // Scrolls so that this row (from 0) is the first in sight.
    void set_top_row(int top);
    // The rows changed in number: scroll ranges, and screen readers told.
    void rows_changed();
    // Fetches rows until the model has row `row` (from 0) or can fetch no more.
    void fetch_through(int row);
    // Fetches at least this many rows above the first one, when the model
    // (a queue model) has some, keeping the rows in sight in their place.
    void fetch_above(int rows);
    // Asks for the rows up to a page below sight and above it, once back in
    // the event loop.
    void fetch_ahead_later();

    QHeaderView* header_;
    // The model when it is a queue model, found once as it is set.
    QPointer<QueueModel> queue_model_;
    unsigned generation_ = 0;
    bool fetch_posted_ = false;
    bool bars_check_posted_ = false;
    // Where the model has rows before its first one that it does not hold
    // yet, the scroll bar's value runs this far ahead of the top row.
    int pad_before_ = 0;
    // The row height of the last layout of the rows; 0 before the first.
    int laid_out_height_ = 0;
};

}  // namespace rt::ui
