// What screen readers meet in a list control's view: a tree of rows, or a
// table of rows and columns for a list that is not a tree.
//
// The view is an accessible tree (tree items) or table (cells) with a table
// interface: its children are
// the column headings (when the header is shown), then one cell per row and
// column, row by row. A cell's name is the row's text in that column as the
// model gives it to readers (without padding). In a tree list each cell
// tells:
//   description  "level n", n the row's depth from 1 (the title row)
//   states       expandable when the row has a branch (closed, or open with
//                rows under it), then expanded or collapsed
//   actions      "Expand" on a closed row, "Collapse" on an open one: the
//                list's expanded or contracted event for that row, as a
//                click on its box raises it, so the program opens or closes
//                the branch itself (its bindings are Ctrl+Right, Ctrl+Left)
// No action and no table call changes a list's selection (selectRow and its
// kin refuse): the program hears of every selection the user makes, and a
// reader selects as the keyboard does.
//
// Cells are made when a reader asks for them and given up when the view's
// rows are inserted, removed or reset, so a reader never holds a cell that
// names another row than it did.
#pragma once

#include <QAccessible>

namespace rt::ui {

class ListView;
class RowsView;

// Registers the interfaces for list views with Qt's accessibility (once).
void install_list_accessibility();
// Tells readers that the focus is on the cell (row, column, from 0), a cell
// alive now, when a reader listens.
void tell_cell_focus(ListView& view, int row, int column);
// Tells readers that the branch of the tree row `row` (from 0) opened or
// closed: a state change (expanded) of the row's first cell, also over
// AT-SPI, where Qt's bridge does not pass it on.
void tell_branch_state(ListView& view, int row, bool open);
// Tells readers of a change of the view's rows (first, last: -1 for a reset).
void tell_rows(RowsView& view, QAccessibleTableModelChangeEvent::ModelChangeType change, int first,
               int last);

}  // namespace rt::ui
