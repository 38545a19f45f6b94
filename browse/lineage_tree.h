// One lineage tree of the browse window, as one engine for both trees.
//
// A tree shows the records below the current parent (PAR.PARENTID) in three
// levels: level 1 the child file, level 2 the grandchild file, level 3 the
// great-grandchild file. Its display queue holds one entry per visible row, in
// display order. A row's LEVEL carries a sign: its absolute value is the
// depth (0 the title row); negative means the row has children that are not
// in the queue (collapsed); positive means its children, if any, follow it
// directly, each deeper. LOADED is 1 while the row's branch is open.
// The expanded-branch list records every branch the user opened, by
// (absolute level, position), in ascending order; loads only read it, so a
// branch opened once is open again whenever its row is loaded again.
//
// What differs between the trees is a TreeTables value: the files and record
// buffers of the three levels, the title, the list control, the names that
// read errors carry, and (for rows with colour and icon fields) the row
// styles. The row type decides whether the styles are applied at all.
//
// Rows are read by key positioning and forward reads until a record leaves
// the range. The child level starts at the lowest CHILDID, the grandchild and
// great-grandchild levels at id 0, so records with a negative own id below
// level 1 never appear and never make a row expandable. A row that is not
// open costs one probe read of the level below to tell whether it has
// children; level-3 rows are never probed and never opened by a load.
//
// A load or expand that has inserted WAIT_CURSOR_ROWS rows shows the wait
// cursor until it ends (or until it reports a read error), so that a branch
// of many thousand rows does not look like a program that hangs.
//
// Read errors (any error other than RT_NO_RECORD): warning 35 with the name of
// the level whose read failed, then the close-window event posted to the
// browse window; only the load of the level where the error happened stops,
// without the row it was working on. Rows added before stay. Before the
// browse window is shown (the load before it opens) nothing is posted: the
// current window is then the one below, which the event would close; the
// window's first refresh loads the trees again and closes it then if the
// record still cannot be read.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browse/browse_rows.h"
#include "runtime/core/errors.h"
#include "runtime/core/queue.h"
#include "runtime/core/values.h"
#include "runtime/files/files.h"
#include "runtime/ui/ui.h"
#include "warnings/warn_user.h"

namespace lineage {

inline constexpr int DEEPEST_LEVEL = 3;
inline constexpr int WAIT_CURSOR_ROWS = 2000;

// One level of a tree. Level 0 is the parent: only its ids are read.
struct TreeLevel {
    rt::FileDecl* file = nullptr;
    rt::KeyDecl* key = nullptr;
    // The record buffer's id fields in key order: level d has d + 1 of them,
    // the first d are the path of the record above.
    std::array<int32_t*, DEEPEST_LEVEL + 1> ids{};
    rt::FixedText<10>* string = nullptr;
    // The value the level's own id starts its range at.
    rt::ClearMode start = rt::CLEAR_ZERO;
    // The position of a row is taken through the key, else on the file.
    bool position_through_key = false;
    // The name a read error of this level is reported with.
    std::string_view name;
};

// Colours and icon of one row kind. The icon is `icon`, or `icon_when_test`
// while *test equals test_value.
struct RowStyle {
    int32_t text_color = -1;
    int32_t back_color = -1;
    int32_t sel_text_color = -1;
    int32_t sel_back_color = -1;
    int32_t icon = 0;
    const int32_t* test = nullptr;
    int32_t test_value = 0;
    int32_t icon_when_test = 0;
};

struct TreeTables {
    std::string_view title;
    int list = 0;  // the tree's list control
    std::array<TreeLevel, DEEPEST_LEVEL + 1> levels;
    // By absolute level, 0 the title row; required when the row type has styles.
    const std::array<RowStyle, DEEPEST_LEVEL + 1>* styles = nullptr;
};

template <class Row>
concept StyledRow = requires(Row r) {
    r.TEXTCOLOR;
    r.BACKCOLOR;
    r.SELTEXTCOLOR;
    r.SELBACKCOLOR;
    r.ICON;
};

// The engine over the procedure's own variables, which it is given by
// reference; make one for the call at hand.
template <class Row>
class LineageTree {
  public:
    // REQUIRES: tables.styles is set when Row has colour and icon fields.
    LineageTree(const TreeTables& tables, rt::Queue<Row>& queue, rt::Queue<ExpandedRow>& expanded,
                int32_t& row_number, rt::FixedText<255>& row_text, rt::WindowHandle window,
                bool window_shown);

    // REQUIRES: the queue is empty. Appends the title row, then the level-1
    // rows of the parent in key order, each open branch followed by its own
    // rows (and their open branches). Afterwards the last row is current.
    void load();

    // REQUIRES: 1 <= level <= DEEPEST_LEVEL; the record buffer of the level
    // above holds the record above (for level 1, the parent). Inserts, directly
    // after the queue's current entry, the rows of that level that belong to
    // it, each open branch followed by its own rows. The last row inserted is
    // current afterwards.
    void load_level(int level);

    // REQUIRES: 1 <= level <= DEEPEST_LEVEL. Sets DISPLAY (and the styles,
    // where the row has them) of the row buffer from the level's record
    // buffer; LEVEL, LOADED and POSITION stay as they are.
    void format(int level);

    // Opens the row that the list's expand-row property names: records the
    // branch, rebuilds the row from its record as the file holds it now and
    // inserts its children directly under it. An open row, a row number
    // outside the queue, or a row whose record can no longer be re-read by
    // its position (its children could not be found) changes nothing.
    void expand();

    // Closes that row: forgets the branch, rebuilds the row from its record
    // (keeping its text when the record is gone) and removes every row
    // directly below it that is deeper than it. A closed row, or a row number
    // outside the queue, changes nothing. Inner open branches stay recorded,
    // so they come back open with the row.
    void contract();

  private:
    // load_level without ending the wait cursor, for the loads inside a load.
    void load_rows(int level);
    // Counts a row inserted by a load and shows the wait cursor once there are many.
    void count_row();
    void end_wait();
    static bool is_record_level(int level) { return level >= 1 && level <= DEEPEST_LEVEL; }
    void apply_style(int level);
    // Sets the level's key to the first record under the record of the level
    // above and positions its sequence there. False after a reported error.
    bool start_range(int level);
    // The record in the level's buffer belongs to the record of the level above.
    bool in_range(int level) const;
    // One read of the level below a row: 1 when the row has children, 0 when
    // not, -1 after a reported read error.
    int probe(int level);
    // The row in the buffer, at this level, is recorded as open.
    bool recorded_open(int level);
    // The row buffer becomes a new entry directly after the current one, and current.
    void insert_after_current() { rt_queue_insert_at(q_, rt_queue_pointer(q_) + 1); }
    // Reads the row named by the list's expand-row property into the row
    // buffer and makes it current. False when it names no entry.
    bool get_row();
    // Re-reads the record of a row of this level by its position. Rows
    // without a record (the title row) need none.
    bool reget(int level);
    void report(int level);

    const TreeTables& t_;
    rt::Queue<Row>& q_;
    rt::Queue<ExpandedRow>& expanded_;
    int32_t& row_number_;
    rt::FixedText<255>& row_text_;
    rt::WindowHandle window_;
    bool window_shown_;
    int rows_loaded_ = 0;
    bool waiting_ = false;
};

// Implementation.

template <class Row>
LineageTree<Row>::LineageTree(const TreeTables& tables, rt::Queue<Row>& queue,
                              rt::Queue<ExpandedRow>& expanded, int32_t& row_number,
                              rt::FixedText<255>& row_text, rt::WindowHandle window,
                              bool window_shown)
    : t_(tables),
      q_(queue),
      expanded_(expanded),
      row_number_(row_number),
      row_text_(row_text),
      window_(window),
      window_shown_(window_shown) {
    if constexpr (StyledRow<Row>)
        assert(t_.styles != nullptr);
}

template <class Row>
void LineageTree<Row>::load() {
    q_.DISPLAY = t_.title;
    q_.LOADED = 0;
    q_.POSITION = std::string_view{};
    q_.LEVEL = 0;
    apply_style(0);
    rt_queue_append(q_);
    load_level(1);
}

template <class Row>
void LineageTree<Row>::load_level(int level) {
    load_rows(level);
    end_wait();
}

template <class Row>
void LineageTree<Row>::load_rows(int level) {
    const TreeLevel& l = t_.levels[level];
    if (!start_range(level))
        return;
    for (;;) {
        if (rt_file_next(*l.file) != rt::RT_OK) {
            if (rt_error_code() != rt::RT_NO_RECORD)
                report(level);
            return;
        }
        if (!in_range(level))
            return;
        q_.LOADED = 0;
        q_.POSITION = l.position_through_key ? rt_key_position(*l.key) : rt_file_position(*l.file);
        q_.LEVEL = level;
        const bool open = level < DEEPEST_LEVEL && recorded_open(level);
        if (open) {
            q_.LOADED = 1;
        } else if (level < DEEPEST_LEVEL) {
            int has_children = probe(level + 1);
            if (has_children < 0)
                return;
            if (has_children > 0)
                q_.LEVEL = -level;
        }
        format(level);
        insert_after_current();
        count_row();
        if (open)
            load_rows(level + 1);
    }
}

template <class Row>
void LineageTree<Row>::format(int level) {
    const TreeLevel& l = t_.levels[level];
    row_text_ = rt_clip(rt_format_picture(*l.ids[0], "n_3")) + "    " + l.string->str();
    q_.DISPLAY = row_text_.view();
    apply_style(level);
}

template <class Row>
void LineageTree<Row>::expand() {
    if (!get_row() || q_.LOADED != 0)
        return;
    int level = std::abs(q_.LEVEL);
    if (!reget(level))
        return;
    q_.LEVEL = level;
    q_.LOADED = 1;
    expanded_.LEVEL = level;
    expanded_.POSITION = q_.POSITION.view();
    rt_queue_add_sorted(expanded_, &ExpandedRow::LEVEL, &ExpandedRow::POSITION);
    if (is_record_level(level))
        format(level);
    rt_queue_put(q_);
    if (is_record_level(level) && level < DEEPEST_LEVEL)
        load_level(level + 1);
}

template <class Row>
void LineageTree<Row>::count_row() {
    if (++rows_loaded_ >= WAIT_CURSOR_ROWS && !waiting_) {
        rt_set_cursor(rt::CURSOR_WAIT);
        waiting_ = true;
    }
}

template <class Row>
void LineageTree<Row>::end_wait() {
    if (waiting_)
        rt_set_cursor(rt::CURSOR_NORMAL);
    waiting_ = false;
}

template <class Row>
void LineageTree<Row>::contract() {
    if (!get_row() || q_.LOADED == 0)
        return;
    int level = std::abs(q_.LEVEL);
    q_.LEVEL = -level;
    q_.LOADED = 0;
    expanded_.LEVEL = level;
    expanded_.POSITION = q_.POSITION.view();
    if (rt_queue_get_by_key(expanded_, &ExpandedRow::LEVEL, &ExpandedRow::POSITION) == rt::RT_OK)
        rt_queue_delete(expanded_);
    if (is_record_level(level) && reget(level))
        format(level);
    rt_queue_put(q_);
    // The branch is every row directly below that is deeper; it goes in one
    // delete, leaving the row buffer and the current entry as deleting it
    // row by row would: the row after the branch read, or, when the branch
    // ran to the end, its last row in the buffer and no current entry.
    int last = row_number_;
    while (last < rt_queue_records(q_) && std::abs(q_.field(last + 1, &Row::LEVEL)) > level) ++last;
    if (last > row_number_) {
        rt_queue_get_at(q_, last);
        rt_queue_delete_range(q_, row_number_ + 1, last);
    }
    rt_queue_get_at(q_, row_number_ + 1);
}

template <class Row>
void LineageTree<Row>::apply_style(int level) {
    if constexpr (StyledRow<Row>) {
        const RowStyle& s = (*t_.styles)[level];
        q_.TEXTCOLOR = s.text_color;
        q_.BACKCOLOR = s.back_color;
        q_.SELTEXTCOLOR = s.sel_text_color;
        q_.SELBACKCOLOR = s.sel_back_color;
        q_.ICON = s.test != nullptr && *s.test == s.test_value ? s.icon_when_test : s.icon;
    }
}

template <class Row>
bool LineageTree<Row>::start_range(int level) {
    const TreeLevel& l = t_.levels[level];
    const TreeLevel& up = t_.levels[level - 1];
    for (int i = 0; i <= level; ++i) rt_clear_value(*l.ids[i], l.start);
    for (int i = 0; i < level; ++i) *l.ids[i] = *up.ids[i];
    int code = rt_key_set(*l.key);
    if (code == rt::RT_OK || code == rt::RT_NO_RECORD)
        return true;
    report(level);
    return false;
}

template <class Row>
bool LineageTree<Row>::in_range(int level) const {
    const TreeLevel& l = t_.levels[level];
    const TreeLevel& up = t_.levels[level - 1];
    for (int i = 0; i < level; ++i) {
        if (*l.ids[i] != *up.ids[i])
            return false;
    }
    return true;
}

template <class Row>
int LineageTree<Row>::probe(int level) {
    if (!start_range(level))
        return -1;
    if (rt_file_next(*t_.levels[level].file) != rt::RT_OK) {
        if (rt_error_code() == rt::RT_NO_RECORD)
            return 0;
        report(level);
        return -1;
    }
    return in_range(level) ? 1 : 0;
}

template <class Row>
bool LineageTree<Row>::recorded_open(int level) {
    expanded_.LEVEL = level;
    expanded_.POSITION = q_.POSITION.view();
    return rt_queue_get_by_key(expanded_, &ExpandedRow::LEVEL, &ExpandedRow::POSITION) == rt::RT_OK;
}

template <class Row>
bool LineageTree<Row>::get_row() {
    row_number_ = rt_property_number(rt_get_property(window_, t_.list, rt::PROP_EXPAND_ROW));
    return rt_queue_get_at(q_, row_number_) == rt::RT_OK;
}

template <class Row>
bool LineageTree<Row>::reget(int level) {
    if (!is_record_level(level))
        return true;
    return rt_file_reget(*t_.levels[level].file, q_.POSITION.clipped()) == rt::RT_OK;
}

template <class Row>
void LineageTree<Row>::report(int level) {
    end_wait();
    WARNUSER(WARNING_RECORD_RETRIEVAL_ERROR, t_.levels[level].name);
    if (window_shown_)
        rt_post_event(rt::EVENT_CLOSE_WINDOW);
}

}  // namespace lineage
