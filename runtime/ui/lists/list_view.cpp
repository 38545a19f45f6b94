#include "runtime/ui/lists/list_view.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "runtime/ui/event_codes.h"
#include "runtime/ui/lists/list_accessible.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/list_state.h"
#include "runtime/ui/lists/row_delegate.h"

namespace rt::ui {

int key_code_of(const QKeyEvent& event, std::string& keychar) {
    // Set before the first return, so that each path which finds no character leaves a blank
    // behind, whatever the caller passed in.
    keychar.assign(1, ' ');
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    if (ctrl && event.key() == Qt::Key_Right)
        return KEY_CTRL_RIGHT;
    if (ctrl && event.key() == Qt::Key_Left)
        return KEY_CTRL_LEFT;
    // A key pressed with Ctrl, Alt or Meta is a command (a mnemonic, a
    // shortcut), not a typed character.
    const bool command =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event.text();
    if (command || text.size() != 1)
        return KEY_NONE;
    const char16_t c = text.at(0).unicode();
    // The two ranges are the printable part of Latin-1, where a character fits one byte of
    // keychar. U+00E9 yields KEY_CHAR_BASE + 0xE9; Enter (0x0D) and U+20AC yield KEY_NONE.
    const bool printable = (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
    if (!printable)
        return KEY_NONE;
    keychar = std::string(1, static_cast<char>(c));
    return KEY_CHAR_BASE + static_cast<int>(c);
}

ListView::ListView(ListState& state, QWidget* parent) : RowsView(parent), state_(state) {
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setMinimumSectionSize(0);
    focus_frame_ = new QFocusFrame(this);
    focus_frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (state_.paged) {
        setAutoScroll(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

// Reads the current index, not the selection. The two agree because select_row sets both together
// and clears both together.
int ListView::selected_row() const {
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void ListView::select_row(int row) {
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !model())
        return;
    // Row 0 or a row past the end gives an invalid index here, which clears the selection and the
    // current index, so that selected_row then returns 0.
    QModelIndex index = model()->index(row - 1, 0);
    if (!index.isValid()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ListView::is_tree() const {
    return state_.tree;
}

void ListView::ask_branch(int row, bool open, int keycode) {
    state_.expand_row = row;
    watch_branch(row);
    state_.raise(open ? EVENT_EXPANDED : EVENT_CONTRACTED, keycode);
}

void ListView::watch_branch(int row) {
    if (!QAccessible::isActive() || !state_.tree)
        return;
    catch_up();
    if (model() == nullptr || row < 1 || row > model()->rowCount())
        return;
    watched_row_ = row - 1;
    watched_box_ = model()->index(watched_row_, 0).data(EXPAND_BOX_ROLE).toInt();
}

void ListView::setModel(QAbstractItemModel* model) {
    RowsView::setModel(model);
    if (model == nullptr)
        return;
    // Rows that come or go at or above the watched row move it: the watch
    // ends (a branch's own rows come and go below it).
    const auto rows_changed = [this](const QModelIndex&, int first, int) {
        if (first <= watched_row_)
            watched_row_ = -1;
        tell_later(true);
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, rows_changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rows_changed);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        watched_row_ = -1;
        tell_later(true);
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { tell_later(false); });
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The reader hears of the row the change ends on, after the program has
    // handled it, and not of the rows a reload passes through.
    RowsView::currentChanged(current, previous);
    tell_later(true);
}

void ListView::tell_later(bool focus) {
    // Nothing is worked out for readers while none listens.
    if (!QAccessible::isActive())
        return;
    tell_focus_ = tell_focus_ || focus;
    if (tell_posted_)
        return;
    tell_posted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { tell_now(); }, Qt::QueuedConnection);
}

void ListView::tell_now() {
    tell_posted_ = false;
    const bool focus = std::exchange(tell_focus_, false);
    catch_up();
    if (model() == nullptr)
        return;
    // Told once, when the row has its new box; a row left without one (a
    // leaf opened) has no branch state to tell.
    if (watched_row_ >= 0 && watched_row_ < model()->rowCount()) {
        const int box = model()->index(watched_row_, 0).data(EXPAND_BOX_ROLE).toInt();
        if (box != watched_box_ && box != static_cast<int>(ExpandBox::NONE)) {
            tell_branch_state(*this, watched_row_, box == static_cast<int>(ExpandBox::OPEN));
            watched_row_ = -1;
        }
    }
    // A list without the focus changes its current row when the program
    // reloads it; the reader stays where the keyboard is.
    const QModelIndex current = currentIndex();
    if (focus && hasFocus() && current.isValid())
        tell_cell_focus(*this, current.row(), current.column());
}

int ListView::row_height() const {
    if (const auto* rows = dynamic_cast<const RowDelegate*>(itemDelegate()))
        return rows->row_height(this);
    return RowsView::row_height();
}

void ListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A paged list shows its page as it is; the program does the scrolling.
    if (!state_.paged)
        RowsView::scrollTo(index, hint);
}

bool ListView::paged_key(const QKeyEvent& event, int keycode, const std::string& keychar) {
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    int kind = EVENT_NONE;
    switch (event.key()) {
        case Qt::Key_Up:
            kind = EVENT_SCROLL_UP;
            break;
        case Qt::Key_Down:
            kind = EVENT_SCROLL_DOWN;
            break;
        case Qt::Key_PageUp:
            kind = EVENT_PAGE_UP;
            break;
        case Qt::Key_PageDown:
            kind = EVENT_PAGE_DOWN;
            break;
        case Qt::Key_Home:
            // Home and End without Ctrl leave the kind at EVENT_NONE. They carry no printable
            // character either, so they end as keys the paged list does not handle.
            kind = ctrl ? EVENT_SCROLL_TOP : EVENT_NONE;
            break;
        case Qt::Key_End:
            kind = ctrl ? EVENT_SCROLL_BOTTOM : EVENT_NONE;
            break;
        default:
            break;
    }
    if (kind != EVENT_NONE) {
        state_.raise(kind, KEY_NONE);
        return true;
    }
    if (keycode >= KEY_CHAR_BASE) {
        state_.raise(EVENT_ALERT_KEY, keycode, keychar);
        return true;
    }
    return false;
}

void ListView::catch_up() {
    if (queue_model() != nullptr)
        queue_model()->flush();
}

void ListView::keyPressEvent(QKeyEvent* event) {
    catch_up();
    std::string keychar;
    const int keycode = key_code_of(*event, keychar);
    // Alerted keys come before all other handling, so an alerted key raises one event and never
    // also moves the selection or scrolls. A key without a code cannot match, because alerted()
    // refuses KEY_NONE.
    if (state_.alerted(keycode)) {
        state_.raise(EVENT_ALERT_KEY, keycode, keychar);
        event->accept();
        return;
    }
    if (state_.paged) {
        if (paged_key(*event, keycode, keychar))
            event->accept();
        else
            event->ignore();
        // Returns in both cases, so the base class never moves a paged list's selection by key. An
        // ignored event goes on to the parent widget.
        return;
    }
    if (sideways_key(*event)) {
        event->accept();
        return;
    }
    // Comparing the row before and after reports real moves only: Up on the first row, which
    // leaves the selection where it is, raises nothing.
    const int before = selected_row();
    RowsView::keyPressEvent(event);
    if (selected_row() != before)
        state_.raise(EVENT_NEW_SELECTION, KEY_NONE);
}

void ListView::focusInEvent(QFocusEvent* event) {
    // Around the whole list control (the view and its page bar), in the
    // window behind it; a control that is a window of its own has none.
    QWidget* list = parentWidget() != nullptr ? parentWidget() : this;
    if (focus_frame_ != nullptr)
        focus_frame_->setWidget(list->isWindow() ? nullptr : list);
    RowsView::focusInEvent(event);
    // After the focus event Qt tells of the view itself.
    tell_later(true);
}

void ListView::focusOutEvent(QFocusEvent* event) {
    if (focus_frame_ != nullptr)
        focus_frame_->setWidget(nullptr);
    RowsView::focusOutEvent(event);
}

bool ListView::sideways_key(const QKeyEvent& event) {
    // The keypad modifier is let through because arrow keys of the keypad carry it, and on macOS
    // the ordinary arrow keys do too.
    if (event.modifiers() != Qt::NoModifier && event.modifiers() != Qt::KeypadModifier)
        return false;
    if (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right)
        return false;
    // One indentation step, as far as the texts of the rows in sight reach:
    // the columns are wider than what they show, and nothing beyond is worth
    // a step.
    QScrollBar* bar = horizontalScrollBar();
    const int step = RowDelegate::indent(this);
    if (event.key() == Qt::Key_Left) {
        // The bar limits the value to its own range, so a step to the left needs no check at 0.
        bar->setValue(bar->value() - step);
        return true;
    }
    // (A long queue then costs no more than a short one.)
    const int first = std::max(0, indexAt(QPoint(0, 0)).row());
    // No index at the lower edge means that the rows end above it; the loop then runs to the last
    // row of the model.
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int end = bottom.isValid() ? bottom.row() + 1 : model()->rowCount();
    int reach = 0;
    for (int row = first; row < end; ++row) {
        for (int column = 0; column < model()->columnCount(); ++column) {
            // The section's position plus the width its cell asks for is the right edge of the
            // text, measured from the start of the row, not from what is scrolled into sight.
            reach = std::max(reach, header()->sectionPosition(column) +
                                        sizeHintForIndex(model()->index(row, column)).width());
        }
    }
    // The largest scroll value that still brings more text into view. With a reach of 500 and a
    // view 300 wide it is 200; when the texts fit it is 0.
    const int last = std::max(0, reach - viewport()->width());
    // With last at 200 and a step of 20, a value of 190 goes to 200 and stays there. The outer
    // maximum keeps Right from moving backwards: a bar already dragged to 250 stays at 250.
    bar->setValue(std::max(bar->value(), std::min(bar->value() + step, last)));
    return true;
}

bool ListView::expand_box_click(const QPoint& position) {
    if (!state_.tree)
        return false;
    QModelIndex index = indexAt(position);
    QVariant level = index.data(LEVEL_ROLE);
    if (!level.isValid())
        return false;
    auto kind = static_cast<ExpandBox>(index.data(EXPAND_BOX_ROLE).toInt());
    if (kind == ExpandBox::NONE)
        return false;
    if (!RowDelegate::box_rect(visualRect(index), level.toInt(), this).contains(position))
        return false;
    ask_branch(index.row() + 1, kind == ExpandBox::CLOSED, KEY_MOUSE_LEFT);
    return true;
}

// Raised for each click on a row, even one that was selected already, unlike a key, which must
// move the selection to be reported.
void ListView::raise_click(int keycode) {
    state_.raise(state_.alerted(keycode) ? EVENT_ALERT_KEY : EVENT_NEW_SELECTION, keycode);
}

void ListView::mousePressEvent(QMouseEvent* event) {
    catch_up();
    const QPoint position = event->position().toPoint();
    switch (event->button()) {
        case Qt::LeftButton:
            // Tested before the base class sees the press, since the base class would select the
            // row, and a click on a box must leave the selection alone.
            if (expand_box_click(position))
                break;
            RowsView::mousePressEvent(event);
            if (indexAt(position).isValid())
                raise_click(KEY_MOUSE_LEFT);
            break;
        case Qt::RightButton:
            setFocus(Qt::MouseFocusReason);
            raise_click(KEY_MOUSE_RIGHT);
            break;
        default:
            // Other buttons mean nothing to the program; they would move
            // the selection without telling it.
            setFocus(Qt::MouseFocusReason);
            break;
    }
    event->accept();
}

// The base class is not called, so a double click does nothing beyond the alert. The first press
// of the pair has already been handled by mousePressEvent.
void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    catch_up();
    if (event->button() == Qt::LeftButton && state_.alerted(KEY_MOUSE_LEFT_DOUBLE))
        state_.raise(EVENT_ALERT_KEY, KEY_MOUSE_LEFT_DOUBLE);
    event->accept();
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging with a button down would move the selection without a click.
    if (event->buttons() != Qt::NoButton) {
        // Accepted and dropped; moves with no button down still reach the base class.
        event->accept();
        return;
    }
    RowsView::mouseMoveEvent(event);
}

void ListView::wheelEvent(QWheelEvent* event) {
    if (!state_.paged) {
        RowsView::wheelEvent(event);
        return;
    }
    state_.wheel(event->angleDelta().y());
    event->accept();
}

}  // namespace rt::ui
