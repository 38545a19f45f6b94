// The parent list's page: one page of PARENT records in IDKEY order, read
// through a view of PARENT and shown by one list of the browse window (the
// first list, PARENT_LIST). One object per browse, made with it; the
// browse's routines REFRESHPARENTS, PARENTSELECTED, PARENTSCROLL, PARENTKEY
// and GETPARENT are entry points of its public operations. The page owns the list's queue
// (PARENTQUEUE, whose number of entries is the row count, ROWCOUNT), its view
// (PARENTVIEW), the current row (CURRENTROW) and what is known of the page's
// place in the file.
//
// Invariants, between operations:
//   - the entries of queue() are consecutive records of PARENT in IDKEY
//     order, the first the earliest;
//   - a fill that adds rows leaves at most the list's visible row count of
//     them: reading forward drops rows at the top, reading backward rows at
//     the bottom, and a fill never changes current_row();
//   - the list's page-place property holds what the last adding fill found
//     out about the ends of the file the page reaches (rt::PagePlace);
//   - at most one new-selection event for the list waits in the window's
//     event queue, posted by the page itself.
// The visible row count is asked of the list afresh wherever it is used, so a
// list made taller or shorter is followed at its next fill.
//
// Each operation reads only its parameters, the page's own state and the
// PARENT record buffer, and leaves in that buffer what its contract says.
// Reaching the start or the end of the file is no error: a fill stops there.
// Any other read error is reported (warning 35 with the name "Parent"), the
// close-window event posted to the browse window and the fill ends at once;
// the operation that ran it goes on with its remaining steps, so one rebuild
// can report more than once, and the window closes in a later pass of its
// event loop.
#pragma once

#include <cstdint>
#include <string_view>

#include "browse/browse_rows.h"
#include "data/dictionary.h"
#include "runtime/core/queue.h"
#include "runtime/core/values.h"
#include "runtime/files/files.h"
#include "runtime/ui/ui.h"

// Which way a fill reads.
enum class FillDirection : uint8_t {
    BACKWARD = 1,  // previous records, each inserted at the top
    FORWARD = 2,   // next records, each appended at the bottom
};

// Where a rebuild of the whole page starts.
enum class PageStart : uint8_t {
    AT_LOCATED = 1,  // at the record the page located
    FROM_START = 3,  // at the first record of the file
    AT_END = 4,      // ending at the last record of the file
};

// The page's order (SORTORDER).
inline constexpr uint8_t ORDER_NONE = 0;   // before the first refresh
inline constexpr uint8_t ORDER_IDKEY = 1;  // IDKEY order, the only one the list has

class ParentPage {
  public:
    // `window` is the browse window's handle, set before the first operation;
    // `list` the number of the list that shows the page.
    ParentPage(const rt::WindowHandle& window, int list);
    ParentPage(const ParentPage&) = delete;
    ParentPage& operator=(const ParentPage&) = delete;

    // The queue the list shows, bound when the window is built.
    rt::Queue<ParentRow>& queue() { return queue_; }
    const rt::Queue<ParentRow>& queue() const { return queue_; }
    // The list's current row, from 1; 0 when no row has been made current.
    int32_t current_row() const { return current_row_; }
    // ORDER_NONE until the first refresh, ORDER_IDKEY after it.
    uint8_t sort_order() const { return sort_order_; }

    // The operations the browse window runs.

    // REFRESHPARENTS. The first refresh builds the first page of the file
    // with row 1 current; a forced one (`forced`, when the window regained the
    // focus) re-reads the current row's record and rebuilds the page around
    // its key; either posts a new-selection event. Afterwards the PARENT
    // buffer holds the current row's fields, or is cleared when PARENT has no
    // records.
    void refresh(bool forced);
    // PARENTSELECTED, on the list's new-selection event. The right mouse
    // button (`keycode`) changes nothing; otherwise the list's selected row
    // becomes current and its fields are copied into the PARENT buffer.
    void selected(int keycode);
    // PARENTSCROLL, on the list's scroll, page and end events (`event`):
    // nothing on an empty page; otherwise the page moves, the list's selected
    // row is set to the current row and a new-selection event posted.
    void scroll(int event);
    // PARENTKEY, on the list's alert-key event: a key other than the left
    // double click on a page with rows locates the first parent whose id is
    // at or after the number its character (`character`) stands for (0 for
    // one that is none); a blank character locates nothing. A new-selection
    // event is posted in every case.
    void key(int keycode, std::string_view character);
    // GETPARENT. On a page with rows the list's selected row becomes current
    // and its record is re-read by its position into the PARENT buffer; when
    // the record is gone the buffer keeps the values the row copied into it.
    void reread_current();
    // Empties the queue and closes the view, as the browse's end does.
    void close();

    // For tests and benchmarks only: the next refresh is a first one again.
    void TEST_forget_refreshed() { sort_order_ = ORDER_NONE; }

  private:
    // RESETPARENTVIEW: the view is open at the start of the key order.
    void reset_view();
    // LOCATEPARENT: the page is rebuilt at the first parent whose key is at
    // or after PAR.PARENTID, which becomes the first row and current; when
    // fewer than a page follow it the page ends at the end of the file with
    // it current where it falls, and when none does the page is the last one
    // with its last row current. A new-selection event is posted.
    void locate();
    // FILLPARENTPAGE: the page is built afresh from `start` under the wait
    // cursor. AT_LOCATED starts it at the view's current record and keeps
    // that record current; FROM_START is the first page with row 1 current,
    // AT_END the last page with its last row current. The current row is
    // selected in the list and the PARENT buffer holds the row last read or
    // added; an empty page clears the buffer and makes row 0 current.
    void fill_page(PageStart start);
    // FILLPARENTS: reads up to `count` records in `direction`, continuing
    // from the row at the end of the page that the fill goes past. With
    // `add_rows` each record read goes into the page (see the invariants);
    // without, the records are only read, which leaves the view on the last
    // one. Gives the number of records not read: 0 when all were, more when
    // an end of the file or a read error came first. REQUIRES: count >= 0.
    int32_t fill(FillDirection direction, int32_t count, bool add_rows);
    // SCROLLPARENTS: one row toward the start (`up`) or the end. Inside the
    // page only the current row moves; on the edge row one record comes in
    // there and the current row stays, so it shows that record.
    void scroll_row(bool up);
    // PAGEPARENTS: one page toward the start or the end. The current row keeps
    // its place when a whole page could be read; otherwise it moves by the
    // rest of the page, stopping at the first or last row.
    void scroll_page(bool up);
    // PARENTSTOEND: the first page with row 1 current (`top`), or the last page
    // with its last row current.
    void to_end(bool top);
    // POSTPARENTSELECTION: posts the list's new-selection event unless one waits.
    void post_selection();
    // PARENTTORECORD: the row buffer's fields into the PARENT buffer.
    void row_to_record();
    // RECORDTOPARENT: the PARENT buffer and the view's current position into
    // the row buffer.
    void record_to_row();
    int32_t visible_rows() const;
    // The row count: the number of entries in the queue.
    int32_t rows() const { return rt_queue_records(queue_); }
    // The read error of a fill: the warning and the close-window event.
    static void read_error();

    // Set at construction.
    const rt::WindowHandle& window_;
    const int list_;

    // Set by the operations.
    rt::Queue<ParentRow> queue_;
    rt::ViewDecl view_{&PARENT, &PAR_IDKEY};
    int32_t current_row_ = 0;
    uint8_t sort_order_ = ORDER_NONE;
    // A new-selection event the page posted waits, until the list's handling
    // of it (selected) takes it.
    bool selection_posted_ = false;
    // A fill switched the driver's QUICKSCAN on. A fill ended by a read error
    // leaves it on, and the next fill that ends well switches it off.
    bool quickscan_on_ = false;
    // Where the page is in the file, as far as the fills have met the file's
    // ends (rt::PagePlace flags); the list's scroll bar shows it.
    int page_place_ = rt::PAGE_INSIDE;
    // The view was last reset to the start of the key order, so a fill into
    // an empty page begins at an end of the file.
    bool view_at_an_end_ = false;
};
