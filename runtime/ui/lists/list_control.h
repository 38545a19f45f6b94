// The list control: a list or tree list showing a queue through its format.
//
// It shows the queue exactly as the program leaves it (it observes every
// change) and never inserts or removes entries itself. Rows are numbered from
// 1 as the queue's entries. It keeps its selection on the same queue entry
// when rows are inserted or removed above it; when the selected entry itself
// is removed, the row that takes its place is selected. When the queue is
// emptied, nothing is selected until the refilled queue again has as many
// rows as the selected row number was; that row is then selected. Changes
// the program makes (to the queue or the selection) raise no events.
//
// Events it raises (through the event sink, for the window's event loop):
//   EVENT_NEW_SELECTION  a click on a row (key KEY_MOUSE_LEFT; a right click
//                        gives KEY_MOUSE_RIGHT and leaves the selection) or a
//                        key that moves the selection (KEY_NONE)
//   EVENT_ALERT_KEY      an alerted key or mouse button on the list, instead
//                        of what it would do otherwise (a double click gives
//                        KEY_MOUSE_LEFT_DOUBLE, Ctrl+Right KEY_CTRL_RIGHT,
//                        Ctrl+Left KEY_CTRL_LEFT, a character its own code)
//   EVENT_EXPANDED / EVENT_CONTRACTED
//                        a click on a tree row's expand box (closed / open):
//                        the expand row is set to that row first; the
//                        selection stays
//   A paged list (its queue holds one page) does not scroll by itself: it always
//   shows a vertical scroll bar and reports requests instead: Up/Down, the bar's
//   arrows and the wheel give EVENT_SCROLL_UP/DOWN; Page Up/Down and trough
//   clicks EVENT_PAGE_UP/DOWN; Ctrl+Home/End and dragging the thumb to an end
//   EVENT_SCROLL_TOP/BOTTOM. Every printable character typed is EVENT_ALERT_KEY
//   with that character (code KEY_CHAR_BASE + the character). Its bar's thumb
//   and accessible value show where the program says the page is in the file
//   (set_page_place): at the top at the start, at the bottom at the end, in
//   the middle inside.
//
// A list with a row source (row_source.h) fetches the rows after its queue's
// last entry from it as the user goes there (see rows_view.h).
//
// Tree lists: a row is indented by |level|; an expand box is drawn where the
// level is negative (closed) or the next row is deeper (open). Colours come
// from the row's colour fields (-1 = the list's default; red in the lowest
// byte), the icon from the icon list.
//
// A queue destroyed while bound leaves the list empty.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/ui/lists/list_format.h"
#include "runtime/ui/lists/row_source.h"

namespace rt::ui {

struct ListOptions {
    ListFormat format;
    bool paged = false;
    std::vector<int> alert_keys;  // key codes (event_codes.h KeyCode)
    double dialog_unit_x = 1.5;   // pixels per horizontal dialog unit
};

class ListControl : public QWidget {
  public:
    // Event kind (event_codes.h EventKind), key code, key character (a blank when none).
    using EventSink = std::function<void(int event, int keycode, const std::string& keychar)>;

    ListControl(ListOptions options, QWidget* parent = nullptr);
    ~ListControl() override;

    void bind(QueueBase* queue);
    void set_event_sink(EventSink sink);

    int selected_row() const;        // 0 when none
    void set_selected_row(int row);  // out of range: nothing selected
    int visible_row_count() const;   // rows that fit at once, at least 1
    void add_alert_key(int keycode);
    // Puts the selected row on the clipboard: each column's text without
    // its padding (a run of blanks inside it becomes one), the columns
    // separated by tabs.
    // Nothing when no row is selected. Ctrl+C on the list does the same.
    void copy_selected_row() const;
    // Icon-list entry (from 1). The path is as the program writes it ("..\Video\Oscar.ico"):
    // "\" separates, relative to the working directory, file names matched without regard
    // to case; a missing or unreadable file shows the built-in icon of the same name.
    void set_icon(int index, const std::string& path);
    int expand_row() const;
    void set_expand_row(int row);
    // Whether a paged list's page holds the file's first record, its last.
    void set_page_place(bool at_start, bool at_end);
    void refresh();  // repaint from the queue now
    // The source of rows the queue does not hold yet; nullptr: none.
    void set_row_source(RowSource* source);
    // The name screen readers give the list (its view and page bar).
    void set_accessible_name(const std::string& name);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::ui
