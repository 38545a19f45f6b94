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

    // Expand row := row (from 1); expanded when open, else contracted.
    void ask_branch(int row, bool open);

    int row_height() const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  protected:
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

    ListState& state_;
    // The frame moves to the window behind the list, which may delete it first.
    QPointer<QFocusFrame> focus_frame_;
};

}  // namespace rt::ui
