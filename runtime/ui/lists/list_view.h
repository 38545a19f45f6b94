// The view of a list control: a view of the rows in sight (rows_view.h) over
// the queue model that turns the user's input into the list's events
// (list_control.h) instead of acting on it where the program decides.
//
//   left click on a row       selects it; new-selection (KEY_MOUSE_LEFT), or
//                             alert-key when that button is alerted
//   left click on an expand   expand row := that row; expanded (closed row) or
//   box of a tree row         contracted (open row); the selection stays
//   right click               no selection change; new-selection
//                             (KEY_MOUSE_RIGHT), or alert-key when alerted
//   double click              alert-key (KEY_MOUSE_LEFT_DOUBLE) when alerted
//   other buttons             nothing (the selection stays)
//   an alerted key            alert-key with its code and character
//   other keys                a paged list: Up/Down scroll-up/down, Page
//                             Up/Down page-up/down, Ctrl+Home/End
//                             scroll-top/bottom, a printable character
//                             alert-key; it never moves by itself. Other lists
//                             move their selection as usual and report each
//                             move as new-selection; plain Left and Right
//                             scroll them sideways by one indentation step,
//                             Right only while the texts of the rows in sight
//                             reach beyond the view (nothing when they fit).
//   a key with Ctrl, Alt or   no character (Alt+F is a mnemonic, not "f");
//   Meta                      Ctrl+Left/Right have codes of their own
// A screen reader's expand or collapse action on a tree row (ask_branch)
// raises what a click on the row's box raises. Programmatic selection
// (select_row) raises nothing.
//
// Readers are told (list_accessible.h), once the program has handled the
// input and the model has told its changes: the focus on the current row's
// cell, alive then, each time the focus comes to the list, its current row
// changes or its rows change in number while it has the focus (so Tab ends
// on the row, and a jump or reload on the row it leaves current); and the
// opening or closing of the branch of the row an expanded or contracted
// event was for (watch_branch), however it was asked for.
//
// While the view has the focus a focus frame surrounds it, just outside its
// edges, so the rows keep their own colours.
#pragma once

#include <QFocusFrame>
#include <QPointer>
#include <string>

#include "runtime/ui/lists/rows_view.h"

namespace rt::ui {

struct ListState;

// The runtime's key code of a key press (event_codes.h KeyCode) and its character (a
// blank when none). KEY_NONE for keys the runtime does not name.
int key_code_of(const QKeyEvent& event, std::string& keychar);

class ListView : public RowsView {
  public:
    ListView(ListState& state, QWidget* parent = nullptr);

    int selected_row() const;  // from 1; 0 when none
    void select_row(int row);  // out of range: nothing selected

    bool is_tree() const;
    // Expand row := row (from 1); expanded when open, else contracted,
    // with the key code that asked (a screen reader's action: none).
    void ask_branch(int row, bool open, int keycode);
    // The branch of row (from 1) is asked to open or close: readers are told
    // once when its box changes to open or closed, unless rows come or go
    // at or above it first.
    void watch_branch(int row);

    void setModel(QAbstractItemModel* model) override;

    int row_height() const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Input acts on the rows as the queue holds them: the model tells the
    // view of inserted rows it has not told yet first.
    void catch_up();
    // The paged list's own keys; false when the key is not one of them.
    bool paged_key(const QKeyEvent& event, int keycode, const std::string& keychar);
    // Plain Left/Right on a list that is not paged; false for other keys.
    bool sideways_key(const QKeyEvent& event);
    // Handles a click on an expand box; false when the click is elsewhere.
    bool expand_box_click(const QPoint& position);
    void raise_click(int keycode);
    // Tells readers what changed, once control is back in the event loop.
    void tell_later(bool focus);
    void tell_now();

    ListState& state_;
    // The row whose branch was asked to change (from 0; -1: none) and its box then.
    int watched_row_ = -1;
    int watched_box_ = 0;
    bool tell_posted_ = false;
    bool tell_focus_ = false;
    // The frame moves to the window behind the list, which may delete it first.
    QPointer<QFocusFrame> focus_frame_;
};

}  // namespace rt::ui
