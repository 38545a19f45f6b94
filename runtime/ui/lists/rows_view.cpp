#include "runtime/ui/lists/rows_view.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

#include "runtime/ui/lists/list_accessible.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/thumb_scroll_bar.h"

namespace rt::ui {

RowsView::RowsView(QWidget* parent)
    : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this)) {
    install_list_accessibility();
    // The item view's own handlers of its bars, connected to the bars it was
    // made with, follow the new ones.
    auto* bar = new ThumbScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &RowsView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &RowsView::verticalScrollbarValueChanged);
    bar = new ThumbScrollBar(Qt::Horizontal, this);
    setHorizontalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &RowsView::horizontalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &RowsView::horizontalScrollbarValueChanged);
    setVerticalScrollMode(ScrollPerItem);
    header_->setFocusPolicy(Qt::NoFocus);
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
}

// At least 1 because other methods divide by this height; an override must keep that bound.
int RowsView::row_height() const {
    return std::max(1, fontMetrics().height() + 4);
}

int RowsView::top_row() const {
    return std::max(0, verticalScrollBar()->value() - pad_before_);
}

void RowsView::set_top_row(int top) {
    verticalScrollBar()->setValue(top + pad_before_);
}

// The division drops a row cut off at the bottom: 110 pixels with rows of 20 fit 5. At least 1, so
// that a page move in a very low view still changes the row.
int RowsView::rows_in_sight() const {
    return std::max(1, viewport()->height() / row_height());
}

void RowsView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    queue_model_ = dynamic_cast<QueueModel*>(model);
    header_->setModel(model);
    viewport()->update();
    if (model == nullptr)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                rows_changed();
                tell_rows(*this, QAccessibleTableModelChangeEvent::RowsInserted, first, last);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                rows_changed();
                tell_rows(*this, QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        rows_changed();
        tell_rows(*this, QAccessibleTableModelChangeEvent::ModelReset, -1, -1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                tell_rows(*this, QAccessibleTableModelChangeEvent::DataChanged, first.row(),
                          last.row());
            });
}

void RowsView::doItemsLayout() {
    // The item view lays its items out again, once back in the event loop,
    // after every reset of the model (each reload of a list), and repaints
    // every row in sight then, after they were painted. Rows are placed as
    // they are painted, and every change repaints what it moves (the rows,
    // the scrolling, the columns, a new model; a new font or style the
    // whole view), so only the scroll ranges are brought up to date, and the
    // rows painted again only where their height changed.
    updateGeometries();
    if (row_height() != laid_out_height_) {
        laid_out_height_ = row_height();
        viewport()->update();
    }
}

QueueModel* RowsView::queue_model() const {
    return queue_model_;
}

QRect RowsView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model())
        return {};
    // The rectangle may lie outside the viewport; a row above the top one gets a negative y.
    return cell_rect(index.row(), index.column(), row_height());
}

// With top row 10 and a height of 20, row 12 starts at y = 40. The header's viewport position
// already has the horizontal scroll offset taken off.
QRect RowsView::cell_rect(int row, int column, int height) const {
    return QRect(header_->sectionViewportPosition(column), (row - top_row()) * height,
                 header_->sectionSize(column), height);
}

void RowsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int row = index.row();
    const int fit = rows_in_sight();
    int top = top_row();
    switch (hint) {
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - fit + 1;
            break;
        case PositionAtCenter:
            top = row - fit / 2;
            break;
        case EnsureVisible:
            if (row < top)
                top = row;
            else if (row >= top + fit)
                top = row - fit + 1;
            break;
    }
    set_top_row(top);
    // Sideways as an item view does: a cell wider than the view is shown
    // from its start, a narrower one wholly.
    const int width = viewport()->width();
    const int position = header_->sectionPosition(index.column());
    const int cell = header_->sectionSize(index.column());
    QScrollBar* bar = horizontalScrollBar();
    if (hint == PositionAtCenter)
        bar->setValue(position - (width - cell) / 2);
    else if (position < bar->value() || cell > width)
        bar->setValue(position);
    else if (position - bar->value() + cell > width)
        bar->setValue(position - width + cell);
}

QModelIndex RowsView::indexAt(const QPoint& point) const {
    // Integer division rounds towards zero, so without this test a point just above the viewport
    // would hit the top row.
    if (model() == nullptr || point.y() < 0)
        return {};
    const int row = top_row() + point.y() / row_height();
    const int column = header_->logicalIndexAt(point.x());
    if (row >= model()->rowCount(rootIndex()) || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QModelIndex RowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    if (model() == nullptr)
        return {};
    // Rows the move goes to that the model does not hold yet come first.
    const int before = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            fetch_above(1 - before);
            break;
        case MovePageUp:
            fetch_above(rows_in_sight() - before);
            break;
        case MoveDown:
        case MoveNext:
            fetch_through(before + 1);
            break;
        case MovePageDown:
            fetch_through(before + rows_in_sight());
            break;
        case MoveHome:
            if (queue_model() != nullptr)
                queue_model()->show_start(2 * rows_in_sight());
            break;
        case MoveEnd:
            if (queue_model() == nullptr || !queue_model()->show_end(2 * rows_in_sight()))
                fetch_through(std::numeric_limits<int>::max());
            break;
        default:
            break;
    }
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : -1;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            row = current.isValid() ? row - 1 : 0;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= rows_in_sight();
            break;
        case MovePageDown:
            row += rows_in_sight();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        default:
            return current;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void RowsView::fetch_above(int rows) {
    if (rows <= 0 || queue_model() == nullptr || !queue_model()->can_fetch_before())
        return;
    // The rows in sight stay where they are on the screen.
    const int top = top_row();
    const int before = model()->rowCount(rootIndex());
    queue_model()->fetch_before(std::max(rows, rows_in_sight()));
    set_top_row(top + model()->rowCount(rootIndex()) - before);
}

int RowsView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

// The scroll bar counts rows, while this offset is in pixels: top row 7 with rows of 20 gives 140.
int RowsView::verticalOffset() const {
    return top_row() * row_height();
}

bool RowsView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void RowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (model() == nullptr || selectionModel() == nullptr)
        return;
    const int rows = model()->rowCount(rootIndex());
    const int columns = model()->columnCount(rootIndex());
    const QRect r = rect.normalized();
    const int first = std::max(0, top_row() + r.top() / row_height());
    const int last = std::min(rows - 1, top_row() + r.bottom() / row_height());
    // The empty selection is still passed on, so that a command that clears takes effect when the
    // rectangle touches no row, as with a click below the last one.
    if (rows == 0 || columns == 0 || first > last) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    // Reaches from the first to the last column, whatever part of the row the rectangle covers.
    selectionModel()->select(QItemSelection(model()->index(first, 0, rootIndex()),
                                            model()->index(last, columns - 1, rootIndex())),
                             command);
}

QRegion RowsView::visualRegionForSelection(const QItemSelection& selection) const {
    const int top = top_row();
    // One row past those that fit wholly, to take in a row cut off at the bottom.
    const int bottom = top + rows_in_sight();
    const int h = row_height();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * h, viewport()->width(), (last - first + 1) * h);
    }
    return region;
}

void RowsView::paintEvent(QPaintEvent* event) {
    if (model() == nullptr)
        return;
    QPainter painter(viewport());
    const int h = row_height();
    const int rows = model()->rowCount(rootIndex());
    const int columns = header_->count();
    // Only rows touching the repainted area are visited: with top row 10, rows of 20 and an area
    // from y = 40 to 99, these are rows 12 to 14.
    const int first = top_row() + std::max(0, event->rect().top()) / h;
    const int last = std::min(rows - 1, top_row() + event->rect().bottom() / h);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect rect = cell_rect(row, column, h);
            if (!rect.intersects(event->rect()))
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            // A fresh copy for each cell keeps the selected and focus states from carrying over to
            // the next.
            QStyleOptionViewItem cell = option;
            cell.rect = rect;
            cell.state |= QStyle::State_Enabled;
            if (selectionModel() != nullptr && selectionModel()->isSelected(index))
                cell.state |= QStyle::State_Selected;
            if (index == current && hasFocus())
                cell.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, cell, index);
        }
    }
}

void RowsView::updateGeometries() {
    // Setting the margins lays the scroll area's children out again, even
    // when they stay as they were.
    const QMargins margins(0, header_->isHidden() ? 0 : header_->sizeHint().height(), 0, 0);
    if (viewportMargins() != margins)
        setViewportMargins(margins);
    if (!header_->isHidden()) {
        const int height = margins.top();
        const QRect area = viewport()->geometry();
        header_->setGeometry(area.left(), area.top() - height, area.width(), height);
    }
    const int rows = model() != nullptr ? model()->rowCount(rootIndex()) : 0;
    const int fit = rows_in_sight();
    // Rows the model does not hold yet count a page each way they lie, so
    // the thumb rests at an end only where the list ends.
    const int top = top_row();
    const int pad_after = model() != nullptr && model()->canFetchMore(rootIndex()) ? fit : 0;
    pad_before_ = queue_model() != nullptr && queue_model()->can_fetch_before() ? fit : 0;
    set_range(verticalScrollBar(), std::max(0, rows - fit) + pad_before_ + pad_after);
    set_top_row(top);
    verticalScrollBar()->setPageStep(fit);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    set_range(horizontalScrollBar(), std::max(0, header_->length() - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(std::max(1, width / 20));
    header_->setOffset(horizontalScrollBar()->value());
    QAbstractItemView::updateGeometries();
    fetch_ahead_later();
}

void RowsView::set_range(QScrollBar* bar, int maximum) {
    // Any change of a bar's range has the scroll area lay its children out
    // again once back in the event loop, raising both bars, which repaints
    // them and the corner whether anything moved or not. Only a bar that
    // comes or goes needs that: the range is set quietly (the bar repaints
    // itself for its new thumb), its value moved inside it first with the
    // signals that brings, and the children are laid out once the rows have
    // settled if a bar then is shown where it is not needed, or the other
    // way round.
    if (bar->minimum() == 0 && bar->maximum() == maximum)
        return;
    if (bar->value() > maximum)
        bar->setValue(maximum);
    {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, maximum);
    }
    if (bars_check_posted_)
        return;
    bars_check_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            bars_check_posted_ = false;
            const auto misplaced = [this](const QScrollBar* b, Qt::ScrollBarPolicy policy) {
                return policy == Qt::ScrollBarAsNeeded &&
                       (b->maximum() > b->minimum()) != b->isVisibleTo(this);
            };
            if (misplaced(verticalScrollBar(), verticalScrollBarPolicy()) ||
                misplaced(horizontalScrollBar(), horizontalScrollBarPolicy()))
                setViewportMargins(viewportMargins());  // lays the children out
        },
        Qt::QueuedConnection);
}

void RowsView::scrollContentsBy(int dx, int dy) {
    if (dx != 0)
        header_->setOffset(horizontalScrollBar()->value());
    if (dy != 0)
        fetch_ahead_later();
    viewport()->update();
}

void RowsView::rows_changed() {
    ++generation_;
    updateGeometries();
    viewport()->update();
}

void RowsView::fetch_through(int row) {
    QAbstractItemModel* m = model();
    while (m != nullptr && row >= m->rowCount(rootIndex()) && m->canFetchMore(rootIndex())) {
        const int before = m->rowCount(rootIndex());
        // A queue model fetches what the view goes to (at least a page);
        // other models fetch as much as they choose.
        if (queue_model() != nullptr) {
            const int wanted = row >= std::numeric_limits<int>::max() - before
                                   ? std::numeric_limits<int>::max()
                                   : row + 1 - before;
            queue_model()->fetch_rows(std::max(wanted, rows_in_sight()));
        } else {
            m->fetchMore(rootIndex());
        }
        if (m->rowCount(rootIndex()) == before)
            return;
    }
}

void RowsView::fetch_ahead_later() {
    if (fetch_posted_ || model() == nullptr ||
        !(model()->canFetchMore(rootIndex()) ||
          (queue_model() != nullptr && queue_model()->can_fetch_before())))
        return;
    fetch_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            fetch_posted_ = false;
            fetch_through(top_row() + 2 * rows_in_sight());
            fetch_above(rows_in_sight() - top_row());
        },
        Qt::QueuedConnection);
}

}  // namespace rt::ui
