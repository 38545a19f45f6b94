// One lineage tree of the browse window: one object per tree, built once per
// browse over the procedure's own variables of that tree, whose member
// functions are the tree's routines (the browse's named routines call them).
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
// Every row's text is the PARENTID of its own record (through the picture
// "n_3"), four blanks and its STRING: on every level the id shown is the
// parent's id that the record carries, not the record's own id, so that each
// row of the tree names the parent whose lineage it is.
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
// children; level-3 rows are never probed and never opened by a load. The
// rows of an open branch are loaded by the same reading of the level below,
// in the load of a whole tree and in the opening of a branch alike.
//
// A tree is read as far as its list goes: a load reads the rows that fill
// the list twice and stops, inside an open branch as well; the tree, as its
// list's row source, reads the rows that follow when the user goes below
// them, going on from the last row read: the rest of its branch, then of
// each level above it. Opening a branch reads as far as the list goes too
// (unless the selected row is after it); when it stops inside the branch,
// the rows after the branch leave the queue, to come again after it. End
// reads the last rows backwards from the end of the parent's range, down
// the open branches from their ends, after which the rows above come as the
// user goes up. The queue then holds one run of consecutive rows of the
// tree as a whole load gives them (with the title row when the run starts
// at the first child).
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

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "browse/browse_rows.h"
#include "runtime/core/errors.h"
#include "runtime/core/queue.h"
#include "runtime/core/values.h"
#include "runtime/files/files.h"
#include "runtime/ui/lists/row_source.h"
#include "runtime/ui/ui.h"
#include "warnings/warn_user.h"

namespace lineage {

inline constexpr int DEEPEST_LEVEL = 3;
inline constexpr int WAIT_CURSOR_ROWS = 2000;
// Closing a branch of this many rows or more also gives back the files' page
// cache that reading it filled: a closed big branch leaves the memory as it
// was before it opened.
inline constexpr int RELEASE_MEMORY_ROWS = 10'000;

// One level of a tree. Level 0 is the parent: only its ids are read.
struct TreeLevel {
    rt::FileDecl* file = nullptr;
    rt::KeyDecl* key = nullptr;
    // The record buffer's id fields in key order: level d has d + 1 of them,
    // the first d are the path of the record above.
    std::array<int32_t*, DEEPEST_LEVEL + 1> ids{};
    rt::FixedText<10>* string = nullptr;
    // Where the level's own id (its last id field) starts the range of the
    // records under the record above.
    rt::ClearMode own_id_from = rt::CLEAR_ZERO;
    // The position of a row is taken through the key, else on the file.
    bool position_through_key = false;
    // The name a read error of this level is reported with.
    std::string_view name;
};

// Colours and icon of one row kind. A row whose *special_field equals
// special_value shows special_icon instead of icon.
struct RowStyle {
    int32_t text_color = -1;
    int32_t back_color = -1;
    int32_t sel_text_color = -1;
    int32_t sel_back_color = -1;
    int32_t icon = 0;
    const int32_t* special_field = nullptr;
    int32_t special_value = 0;
    int32_t special_icon = 0;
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

// The procedure's variables that one tree works on, by reference.
template <class Row>
struct TreeVariables {
    rt::Queue<Row>& queue;             // the display queue
    rt::Queue<ExpandedRow>& expanded;  // the expanded-branch list
    int32_t& row_number;               // the row being worked on
    int32_t& saved_level;              // the selected row's, when the window regained focus
    rt::FixedText<512>& saved_position;
    rt::FixedText<255>& row_text;    // the work string row texts are built in
    const rt::WindowHandle& window;  // the browse window
    const int32_t& window_opened;    // 1 once the window is shown
};

// Where a row stands in its tree: the key position of the row and of each
// row above it, by level (position[k] for level k, 1 <= k <= depth, the row
// itself at depth; depth 0 is the title row), and the ids of the row's
// record (those of the rows above are the first of them).
struct RowPath {
    std::array<std::string, DEEPEST_LEVEL + 1> position;
    std::array<int32_t, DEEPEST_LEVEL + 1> ids{};
    int depth = 0;
};

template <class Row>
class LineageTree : public rt::RowSource {
  public:
    // REQUIRES: tables.styles is set when Row has colour and icon fields.
    LineageTree(const TreeTables& tables, TreeVariables<Row> variables);

    // REQUIRES: the queue is empty. Appends the title row, then the level-1
    // rows of the parent in key order, each open branch followed by its own
    // rows (and their open branches), until the rows fill the list twice
    // (what is in sight and a page below it); the rest come through
    // fetch_rows. Afterwards the last row is current.
    void load();

    // The tree as the row source of its list: the queue is one run of
    // consecutive rows of the tree as a load of it all would give them (and
    // the branches opened and closed since edit them), from its first row
    // unless the end was read backwards. more_rows() is true while the
    // last load stopped before the tree's last row and the parent in the
    // record buffer is still the one it loaded, its files open; a new parent ends it,
    // so a load under way is given up as soon as another parent is chosen.
    // fetch_rows appends the rows that follow in display order until at
    // least `rows` came or the tree ends; it reports a read error as a load
    // does and ends there.
    bool more_rows() const override;
    void fetch_rows(int rows) override;
    // The end of a tree is read backwards from its last row: show_end
    // replaces the rows by the last `rows` ones, and more_rows_before() is
    // then true while rows before the first one shown are still to come,
    // which fetch_rows_before inserts above, at least `rows` of them (fewer
    // where the tree begins). A tree whose rows all came, or that shows
    // another parent now, is left as it is (false).
    bool show_end(int rows) override;
    // Loads the tree again from its start when its first rows are not there.
    bool show_start(int rows) override;
    bool more_rows_before() const override;
    void fetch_rows_before(int rows) override;
    // Fetches every row still to come.
    void load_all();

    // REQUIRES: 1 <= level <= DEEPEST_LEVEL. Sets DISPLAY (and the styles,
    // where the row has them) of the row buffer from the level's record
    // buffer; LEVEL, LOADED and POSITION stay as they are.
    void format(int level);

    // Opens the row that the list's expand-row property names: records the
    // branch, rebuilds the row from its record as the file holds it now and
    // inserts its branch directly under it, as far as the list goes (see
    // open_branch), the rest to come by fetching. An open row, a row number
    // outside the queue, or a row whose record can no longer be re-read by
    // its position (its children could not be found) changes nothing.
    void expand();

    // Closes that row: forgets the branch, rebuilds the row from its record
    // (keeping its text when the record is gone) and removes every row
    // directly below it that is deeper than it. A closed row, or a row number
    // outside the queue, changes nothing. Inner open branches stay recorded,
    // so they come back open with the row. Removing RELEASE_MEMORY_ROWS rows
    // or more gives the memory they took back (rt_files_release_memory).
    // When the branch was read only in part, the rows still to come are
    // those after the row.
    void contract();

    // The window's side of the tree.

    // Remembers the level and position of the list's selected row.
    void save_selection();
    // Makes the tree show the current parent, then selects the remembered
    // row, found by its absolute level (so whether its branch is open or
    // closed now) and its position. Nothing is selected when the row is no
    // longer there, or when no row was remembered (level 0).
    // The tree is emptied and loaded again unless it holds what a load gave
    // for this parent and its files cannot have changed since: they are
    // open, and the browse opens every file with write denied to others
    // (ENSUREOPEN), so no other program can have written them, and nothing
    // in the program writes while the browse runs. The rows then stay as
    // the last load and the branches opened and closed since left them.
    void reload();
    // The list's selection changed: its row becomes the row worked on.
    void selection_changed();
    // An alerted key on the list: Ctrl+Right and Ctrl+Left name the selected
    // row as the expand row and post the expanded or contracted event, as a
    // click on the row's expand box would; other keys do nothing.
    void branch_key(int keycode);

  private:
    // Runs one load (of a whole tree or of a branch) and ends the wait
    // cursor after it.
    template <class F>
    void loading(F&& load_rows);
    // REQUIRES: 1 <= level <= DEEPEST_LEVEL; the record buffer of the level
    // above holds the record above. Inserts, directly after the queue's
    // current entry, the rows of that level that belong to it, each open
    // branch followed by its own rows. The last row inserted is current
    // afterwards, and reading_ is its path. With positioned, the level's
    // sequence already stands on the record before the first one to read.
    // Reading stops once the load has inserted stop_at rows, at any level
    // (false then).
    static constexpr int NO_STOP = std::numeric_limits<int>::max();
    bool load_rows(int level, int stop_at = NO_STOP, bool positioned = false);
    // A load stopped: the rows after reading_'s row are still to come.
    void stopped();
    // Inserts the rows that follow the path's row in display order, as a
    // load goes on from there: its own branch when it is open, then the
    // rest of each level it is in, up to the children, until stop_at rows
    // came (false then). REQUIRES, without with_row: the path's row is the
    // queue's last entry, and the rows are appended. With with_row, the
    // path's row itself (the title row at depth 0) is built first and
    // inserted at the top, the others after it.
    bool read_on(const RowPath& path, int stop_at, bool with_row);
    // REQUIRES: each level's sequence down to the path's depth stands on
    // the path's record of that level, or (depth 1) level 1's just after
    // the parent's last child. Moves the path `rows` rows back in display
    // order, or to the title row (depth 0) where the tree begins sooner,
    // reading the records only (no rows are built). Gives the rows it went
    // back, or -1 after a reported read error.
    int walk_back(RowPath& path, int rows);
    // Reads the level's next record, or its previous one: 1 when it is under
    // the record above, 0 when not (or there is none), -1 after a reported
    // read error.
    int read_in_range(int level, bool backward);
    // Positions the level's sequence just after the records under the
    // record of the level above. False after a reported error.
    bool end_of_range(int level);
    // REQUIRES: the record buffer of the level holds the record of the queue's
    // current entry, row_number_, just opened. Inserts its branch below it,
    // until the rows fill the list twice (all of it when the list's selected
    // row is after it); when it stops inside the branch, the rows after the
    // branch leave the queue (they come again by fetching).
    void open_branch(int level);
    // REQUIRES: the path's first `level` ids and its position at `level`
    // are those of the queue's entry `row`. Sets the positions of the rows
    // above that row: each is the only record of its ids, looked up by
    // them, or else the row the queue shows above (then found by going up
    // the queue). False after a reported read error.
    bool find_rows_above(RowPath& path, int level, int row);
    void rows_above_in_queue(RowPath& path, int level, int row) const;
    // The rows the list shows at once (at least 1).
    int rows_in_sight() const;
    // Builds the row of the level's record just read in the row buffer:
    // position, signed level (looked up among the open branches, else
    // probed), text and styles. 1 when its branch is open, 0 when not, -1
    // after a reported read error.
    int make_row(int level);
    // The title row in the row buffer.
    void title_row();
    // Puts the level's sequence back on the record of the path's row at
    // that level, where a load stopped; false when it is gone (a read error
    // reported). The record is found by its ids, as a range starts, and
    // read on from there, so that the reads after it go on in the shape a
    // load's reads have (a read after a re-get by position would need
    // another).
    bool back_on(int level, const RowPath& path);
    // Sets the level's key to the path's ids at that level and positions
    // its sequence there; false after a reported error.
    bool key_on(int level, const RowPath& path);
    // Reads the level's next record: 1 when it has the path's ids at that
    // level, 0 when not (or there is none), -1 after a reported read error.
    int next_of(int level, const RowPath& path);
    // The path becomes that of the level's record in its buffer, whose row
    // has this key position.
    void note_row(RowPath& path, int level, std::string_view position) const;
    // The key position of the level's record in its buffer, as its row has it.
    std::string position_of(int level) const;
    // Fetches on while `more` holds: clears it and runs read() as one load.
    template <class F>
    void fetch_from(bool& more, F&& read);
    // Counts a row inserted by a load and shows the wait cursor once there are many.
    void count_row();
    void end_wait();
    static bool is_record_level(int level) { return level >= 1 && level <= DEEPEST_LEVEL; }
    // The queue holds what a load without read errors gave for this parent,
    // and every file of the tree has stayed open since (so more rows can
    // still be read from them, as they were).
    bool showing(int32_t parent) const;
    bool files_open() const;
    // Selects the remembered row when the queue has it; false when not.
    bool select_saved_row(int row);
    // Rows are still to come, and the remembered row's record is one of
    // this parent's (so it may be among them).
    bool saved_record_under(int32_t parent);
    void apply_style(int level);
    // Sets the level's key to the first record under the record of the level
    // above and positions its sequence there. False after a reported error.
    bool start_range(int level);
    // The record in the level's buffer belongs to the record of the level
    // above: it has its ids, and its own id is not below where the range
    // starts (so that a read backwards stops where a read forwards starts).
    bool in_range(int level) const;
    // One read of the level below a row: 1 when the row has children, 0 when
    // not, -1 after a reported read error.
    int probe(int level);
    // The row in the buffer, at this level, is recorded as open.
    bool recorded_open(int level) { return recorded_open(level, queue_.POSITION.view()); }
    bool recorded_open(int level, std::string_view position);
    // The row buffer becomes a new entry directly after the current one, and current.
    void insert_after_current() { rt_queue_insert_at(queue_, rt_queue_pointer(queue_) + 1); }
    // Reads the row named by the list's expand-row property into the row
    // buffer and makes it current. False when it names no entry.
    bool get_row();
    // Re-reads the record of a row of this level by its position. Rows
    // without a record (the title row) need none.
    bool reget(int level);
    void report(int level);

    const TreeTables& tables_;
    rt::Queue<Row>& queue_;
    rt::Queue<ExpandedRow>& expanded_;
    int32_t& row_number_;
    int32_t& saved_level_;
    rt::FixedText<512>& saved_position_;
    rt::FixedText<255>& row_text_;
    const rt::WindowHandle& window_;
    const int32_t& window_opened_;
    int rows_loaded_ = 0;  // by the load running
    // The parent whose tree the last load read without a read error; none
    // before the first load and after a read error.
    std::optional<int32_t> loaded_parent_;
    // The last load stopped before the tree's end: more rows may follow the
    // queue's last one, whose path is last_row_.
    bool more_after_ = false;
    RowPath last_row_;
    // The path of the row the running load inserted last.
    RowPath reading_;
    // Likewise, rows before the first one in the queue, whose path is
    // first_row_, are still to come (after show_end).
    bool more_before_ = false;
    RowPath first_row_;
    bool read_failed_ = false;  // in the load running
    bool waiting_ = false;
};

// Implementation.

template <class Row>
LineageTree<Row>::LineageTree(const TreeTables& tables, TreeVariables<Row> variables)
    : tables_(tables),
      queue_(variables.queue),
      expanded_(variables.expanded),
      row_number_(variables.row_number),
      saved_level_(variables.saved_level),
      saved_position_(variables.saved_position),
      row_text_(variables.row_text),
      window_(variables.window),
      window_opened_(variables.window_opened) {
    if constexpr (StyledRow<Row>)
        assert(tables_.styles != nullptr);
}

template <class Row>
template <class F>
void LineageTree<Row>::loading(F&& load_rows) {
    rows_loaded_ = 0;
    read_failed_ = false;
    load_rows();
    end_wait();
}

template <class Row>
void LineageTree<Row>::load() {
    loaded_parent_.reset();
    const int32_t parent = *tables_.levels[0].ids[0];
    loading([&] {
        title_row();
        rt_queue_append(queue_);
        reading_.depth = 0;
        more_after_ = false;
        more_before_ = false;
        if (!load_rows(1, 2 * rows_in_sight()))
            stopped();
    });
    if (!read_failed_)
        loaded_parent_ = parent;
}

template <class Row>
int LineageTree<Row>::rows_in_sight() const {
    return std::max(
        1, rt_property_number(rt_get_property(window_, tables_.list, rt::PROP_VISIBLE_ROWS)));
}

template <class Row>
bool LineageTree<Row>::more_rows() const {
    return more_after_ && showing(*tables_.levels[0].ids[0]);
}

template <class Row>
void LineageTree<Row>::fetch_rows(int rows) {
    fetch_from(more_after_, [&] {
        if (!read_on(last_row_, rows, false))
            stopped();
    });
}

template <class Row>
template <class F>
void LineageTree<Row>::fetch_from(bool& more, F&& read) {
    if (!more || !showing(*tables_.levels[0].ids[0]))
        return;
    more = false;
    loading(read);
}

template <class Row>
void LineageTree<Row>::stopped() {
    more_after_ = true;
    last_row_ = reading_;
}

template <class Row>
bool LineageTree<Row>::read_on(const RowPath& path, int stop_at, bool with_row) {
    reading_ = path;
    for (int level = 1; level <= path.depth; ++level) {
        if (!back_on(level, path))
            return true;
    }
    bool open = path.depth == 0;
    if (with_row) {
        if (path.depth == 0) {
            title_row();
        } else {
            const int made = make_row(path.depth);
            if (made < 0)
                return true;
            open = made > 0;
        }
        rt_queue_insert_at(queue_, 1);
        count_row();
    } else {
        rt_queue_get_at(queue_, rt_queue_records(queue_));
        // An open last row: none of its branch came yet.
        open = open || (path.depth < DEEPEST_LEVEL && queue_.LOADED != 0);
    }
    if (open && !load_rows(path.depth + 1, stop_at))
        return false;
    for (int level = path.depth; level >= 1; --level) {
        if (!load_rows(level, stop_at, true))
            return false;
    }
    return true;
}

template <class Row>
int LineageTree<Row>::walk_back(RowPath& path, int rows) {
    int depth = path.depth;
    int steps = 0;
    for (; steps < rows && depth > 0; ++steps) {
        const int found = read_in_range(depth, true);
        if (found < 0)
            return -1;
        // None before it at its level: the row above comes before it.
        if (found == 0) {
            --depth;
            continue;
        }
        // A row before it: the last row of its branch comes before it when
        // the branch is open, down the open branches from their ends.
        note_row(path, depth, position_of(depth));
        while (depth < DEEPEST_LEVEL && recorded_open(depth, path.position[depth])) {
            if (!end_of_range(depth + 1))
                return -1;
            const int child = read_in_range(depth + 1, true);
            if (child < 0)
                return -1;
            if (child == 0)
                break;
            ++depth;
            note_row(path, depth, position_of(depth));
        }
    }
    path.depth = depth;
    return steps;
}

template <class Row>
int LineageTree<Row>::read_in_range(int level, bool backward) {
    rt::FileDecl& file = *tables_.levels[level].file;
    if ((backward ? rt_file_previous(file) : rt_file_next(file)) != rt::RT_OK) {
        if (rt_error_code() == rt::RT_NO_RECORD)
            return 0;
        report(level);
        return -1;
    }
    return in_range(level) ? 1 : 0;
}

template <class Row>
bool LineageTree<Row>::end_of_range(int level) {
    const TreeLevel& l = tables_.levels[level];
    const TreeLevel& up = tables_.levels[level - 1];
    // The first key after them: the ids above with the last one that can
    // grow grown by one, every id after it at its lowest; past the end of
    // the file when none can.
    int grown = level - 1;
    while (grown >= 0 && *up.ids[grown] == std::numeric_limits<int32_t>::max()) --grown;
    int code = rt::RT_OK;
    if (grown < 0) {
        code = rt_file_set(*l.file, *l.key);
    } else {
        for (int i = 0; i < grown; ++i) *l.ids[i] = *up.ids[i];
        *l.ids[grown] = *up.ids[grown] + 1;
        for (int i = grown + 1; i <= level; ++i) rt_clear_value(*l.ids[i], rt::CLEAR_LOWEST);
        code = rt_key_set(*l.key);
    }
    if (code == rt::RT_OK || code == rt::RT_NO_RECORD)
        return true;
    report(level);
    return false;
}

template <class Row>
void LineageTree<Row>::load_all() {
    while (more_rows()) fetch_rows(std::numeric_limits<int>::max());
}

template <class Row>
bool LineageTree<Row>::load_rows(int level, int stop_at, bool positioned) {
    if (!positioned && !start_range(level))
        return true;
    for (;;) {
        if (rows_loaded_ >= stop_at)
            return false;
        if (read_in_range(level, false) <= 0)
            return true;
        const int open = make_row(level);
        if (open < 0)
            return true;
        insert_after_current();
        count_row();
        note_row(reading_, level, queue_.POSITION.clipped());
        if (open > 0 && !load_rows(level + 1, stop_at))
            return false;
    }
}

template <class Row>
bool LineageTree<Row>::back_on(int level, const RowPath& path) {
    if (!key_on(level, path))
        return false;
    // Records of the same ids come in their key's order: on to this one.
    for (;;) {
        if (next_of(level, path) <= 0)
            return false;
        if (position_of(level) == path.position[level])
            return true;
    }
}

template <class Row>
bool LineageTree<Row>::key_on(int level, const RowPath& path) {
    const TreeLevel& l = tables_.levels[level];
    for (int i = 0; i <= level; ++i) *l.ids[i] = path.ids[i];
    const int code = rt_key_set(*l.key);
    if (code == rt::RT_OK || code == rt::RT_NO_RECORD)
        return true;
    report(level);
    return false;
}

template <class Row>
int LineageTree<Row>::next_of(int level, const RowPath& path) {
    const TreeLevel& l = tables_.levels[level];
    if (rt_file_next(*l.file) != rt::RT_OK) {
        if (rt_error_code() == rt::RT_NO_RECORD)
            return 0;
        report(level);
        return -1;
    }
    for (int i = 0; i <= level; ++i) {
        if (*l.ids[i] != path.ids[i])
            return 0;
    }
    return 1;
}

template <class Row>
void LineageTree<Row>::note_row(RowPath& path, int level, std::string_view position) const {
    const TreeLevel& l = tables_.levels[level];
    path.position[level] = position;
    for (int i = 0; i <= level; ++i) path.ids[i] = *l.ids[i];
    path.depth = level;
}

template <class Row>
std::string LineageTree<Row>::position_of(int level) const {
    const TreeLevel& l = tables_.levels[level];
    return l.position_through_key ? rt_key_position(*l.key) : rt_file_position(*l.file);
}

template <class Row>
int LineageTree<Row>::make_row(int level) {
    queue_.LOADED = 0;
    queue_.POSITION = position_of(level);
    queue_.LEVEL = level;
    const bool open = level < DEEPEST_LEVEL && recorded_open(level);
    if (open) {
        queue_.LOADED = 1;
    } else if (level < DEEPEST_LEVEL) {
        int has_children = probe(level + 1);
        if (has_children < 0)
            return -1;
        if (has_children > 0)
            queue_.LEVEL = -level;
    }
    format(level);
    return open ? 1 : 0;
}

template <class Row>
void LineageTree<Row>::title_row() {
    queue_.DISPLAY = tables_.title;
    queue_.LOADED = 0;
    queue_.POSITION = std::string_view{};
    queue_.LEVEL = 0;
    apply_style(0);
}

template <class Row>
bool LineageTree<Row>::show_end(int rows) {
    if (!more_after_ || !showing(*tables_.levels[0].ids[0]))
        return false;
    rt_queue_free(queue_);
    // Nothing is fetched while the end is read (a warning's box lets the
    // list ask).
    more_after_ = false;
    more_before_ = false;
    loading([&] {
        // The first row to show, `rows` back from the end, is found without
        // building the rows on the way, so that the rows then come in order,
        // as one run.
        RowPath first;
        first.depth = 1;
        if (!end_of_range(1) || walk_back(first, std::max(rows, 1)) < 0)
            return;
        more_before_ = first.depth > 0;
        first_row_ = first;
        read_on(first, NO_STOP, true);
    });
    return true;
}

template <class Row>
bool LineageTree<Row>::show_start(int) {
    if (!more_rows_before())
        return false;
    rt_queue_free(queue_);
    load();
    return true;
}

template <class Row>
bool LineageTree<Row>::more_rows_before() const {
    return more_before_ && showing(*tables_.levels[0].ids[0]);
}

template <class Row>
void LineageTree<Row>::fetch_rows_before(int rows) {
    fetch_from(more_before_, [&] {
        // Back from the first row to the first one to come, then the rows
        // from there down to it, in order, above it.
        RowPath first = first_row_;
        for (int level = 1; level <= first.depth; ++level) {
            if (!back_on(level, first))
                return;
        }
        const int steps = walk_back(first, std::max(rows, 1));
        if (steps < 0)
            return;
        more_before_ = first.depth > 0;
        first_row_ = first;
        read_on(first, steps, true);
    });
}

template <class Row>
void LineageTree<Row>::format(int level) {
    const TreeLevel& l = tables_.levels[level];
    // ids[0] is the record's PARENTID, the parent's id on every level.
    row_text_ = rt_clip(rt_format_picture(*l.ids[0], "n_3")) + "    " + l.string->str();
    queue_.DISPLAY = row_text_.view();
    apply_style(level);
}

template <class Row>
void LineageTree<Row>::expand() {
    if (!get_row() || queue_.LOADED != 0)
        return;
    int level = std::abs(queue_.LEVEL);
    if (!reget(level))
        return;
    queue_.LEVEL = level;
    queue_.LOADED = 1;
    expanded_.LEVEL = level;
    expanded_.POSITION = queue_.POSITION.view();
    rt_queue_add_sorted(expanded_, &ExpandedRow::LEVEL, &ExpandedRow::POSITION);
    if (is_record_level(level))
        format(level);
    rt_queue_put(queue_);
    if (is_record_level(level) && level < DEEPEST_LEVEL)
        loading([&] { open_branch(level); });
}

template <class Row>
void LineageTree<Row>::open_branch(int level) {
    const bool last = row_number_ == rt_queue_records(queue_);
    const int row = row_number_;
    note_row(reading_, level, queue_.POSITION.clipped());
    // A row selected after the branch stays, and so every row after it: the
    // branch is then read whole.
    const bool selected_after = rt_choice(tables_.list) > row;
    const bool whole = load_rows(level + 1, selected_after ? NO_STOP : 2 * rows_in_sight());
    // The whole branch came: when it ends the queue and rows follow, they
    // follow its last row.
    if (whole && !(last && more_after_))
        return;
    if (!whole) {
        // Stopped inside the branch: the rows after it go, to come again
        // after the branch's rows as the user goes there, so that the queue
        // stays one run of the tree.
        const int end = rt_queue_pointer(queue_);
        if (end < rt_queue_records(queue_)) {
            rt_queue_delete_range(queue_, end + 1, rt_queue_records(queue_));
            rt_queue_get_at(queue_, end);
        }
    }
    if (!find_rows_above(reading_, level, row))
        return;
    if (whole) {
        last_row_ = reading_;
    } else {
        stopped();
    }
}

template <class Row>
bool LineageTree<Row>::find_rows_above(RowPath& path, int level, int row) {
    for (int above = 1; above < level; ++above) {
        if (!key_on(above, path))
            return false;
        const int first = next_of(above, path);
        if (first < 0)
            return false;
        const std::string position = first > 0 ? position_of(above) : std::string();
        const int second = first > 0 ? next_of(above, path) : 0;
        if (second < 0)
            return false;
        // Records of the same ids (or none): the row above is the one the
        // queue shows above the row.
        if (first == 0 || second > 0) {
            rows_above_in_queue(path, level, row);
            return true;
        }
        path.position[above] = position;
    }
    return true;
}

template <class Row>
void LineageTree<Row>::rows_above_in_queue(RowPath& path, int level, int row) const {
    // The row above at each level up is the nearest row above that is less deep.
    int above = level - 1;
    for (int n = row - 1; n >= 1 && above >= 1; --n) {
        if (std::abs(queue_.field(n, &Row::LEVEL)) == above)
            path.position[above--] = queue_.field(n, &Row::POSITION);
    }
    // Rows above the queue's first row are its own rows above.
    for (; above >= 1; --above) path.position[above] = first_row_.position[above];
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
    if (!get_row() || queue_.LOADED == 0)
        return;
    int level = std::abs(queue_.LEVEL);
    queue_.LEVEL = -level;
    queue_.LOADED = 0;
    expanded_.LEVEL = level;
    expanded_.POSITION = queue_.POSITION.view();
    if (rt_queue_get_by_key(expanded_, &ExpandedRow::LEVEL, &ExpandedRow::POSITION) == rt::RT_OK)
        rt_queue_delete(expanded_);
    if (is_record_level(level) && reget(level))
        format(level);
    rt_queue_put(queue_);
    // The branch is every row directly below that is deeper; it goes in one
    // delete, leaving the row buffer and the current entry as deleting it
    // row by row would: the row after the branch read, or, when the branch
    // ran to the end, its last row in the buffer and no current entry.
    // The title row's branch is the whole tree: none of it comes any more.
    if (level == 0)
        more_after_ = false;
    int last = row_number_;
    while (last < rt_queue_records(queue_) && std::abs(queue_.field(last + 1, &Row::LEVEL)) > level)
        ++last;
    // A branch that ran to the end of the queue was read as far as its
    // last row: the rows after it follow the closed row.
    if (more_after_ && last == rt_queue_records(queue_))
        last_row_.depth = level;
    if (last > row_number_) {
        rt_queue_get_at(queue_, last);
        rt_queue_delete_range(queue_, row_number_ + 1, last);
        if (last - row_number_ >= RELEASE_MEMORY_ROWS)
            rt_files_release_memory();
    }
    rt_queue_get_at(queue_, row_number_ + 1);
}

template <class Row>
void LineageTree<Row>::save_selection() {
    row_number_ = rt_choice(tables_.list);
    rt_queue_get_at(queue_, row_number_);
    saved_level_ = queue_.LEVEL;
    saved_position_ = queue_.POSITION;
}

template <class Row>
void LineageTree<Row>::reload() {
    const bool kept = showing(*tables_.levels[0].ids[0]);
    if (!kept) {
        rt_queue_free(queue_);
        load();
    }
    if (saved_level_ == 0)
        return;
    // A kept tree most often still has the remembered row selected.
    if (kept && select_saved_row(rt_choice(tables_.list)))
        return;
    // The rows not read yet are read as the search goes there, when the
    // remembered record belongs to this parent.
    const bool fetch = saved_record_under(*tables_.levels[0].ids[0]);
    for (int row = 1; row <= rt_queue_records(queue_) || (fetch && more_rows()); ++row) {
        if (row > rt_queue_records(queue_))
            fetch_rows(rows_in_sight());
        if (select_saved_row(row))
            return;
    }
    row_number_ = rt_queue_records(queue_) + 1;
}

template <class Row>
bool LineageTree<Row>::saved_record_under(int32_t parent) {
    const int level = std::abs(saved_level_);
    if (!is_record_level(level) || !more_rows())
        return false;
    const TreeLevel& l = tables_.levels[level];
    return rt_file_reget(*l.file, saved_position_.clipped()) == rt::RT_OK && *l.ids[0] == parent;
}

template <class Row>
bool LineageTree<Row>::select_saved_row(int row) {
    row_number_ = row;
    if (rt_queue_get_at(queue_, row) != rt::RT_OK ||
        std::abs(queue_.LEVEL) != std::abs(saved_level_) ||
        queue_.POSITION.view() != saved_position_.view())
        return false;
    rt_select(tables_.list, row);
    return true;
}

template <class Row>
bool LineageTree<Row>::showing(int32_t parent) const {
    return loaded_parent_ == parent && rt_queue_records(queue_) > 0 && files_open();
}

template <class Row>
bool LineageTree<Row>::files_open() const {
    for (int level = 1; level <= DEEPEST_LEVEL; ++level) {
        if (tables_.levels[level].file->state == nullptr)
            return false;
    }
    return true;
}

template <class Row>
void LineageTree<Row>::selection_changed() {
    row_number_ = rt_choice(tables_.list);
    rt_queue_get_at(queue_, row_number_);
}

template <class Row>
void LineageTree<Row>::branch_key(int keycode) {
    if (keycode != rt::KEY_CTRL_RIGHT && keycode != rt::KEY_CTRL_LEFT)
        return;
    rt_set_property(window_, tables_.list, rt::PROP_EXPAND_ROW, rt_choice(tables_.list));
    rt_post_event(keycode == rt::KEY_CTRL_RIGHT ? rt::EVENT_EXPANDED : rt::EVENT_CONTRACTED,
                  tables_.list);
}

template <class Row>
void LineageTree<Row>::apply_style(int level) {
    if constexpr (StyledRow<Row>) {
        const RowStyle& s = (*tables_.styles)[level];
        queue_.TEXTCOLOR = s.text_color;
        queue_.BACKCOLOR = s.back_color;
        queue_.SELTEXTCOLOR = s.sel_text_color;
        queue_.SELBACKCOLOR = s.sel_back_color;
        queue_.ICON = s.special_field != nullptr && *s.special_field == s.special_value
                          ? s.special_icon
                          : s.icon;
    }
}

template <class Row>
bool LineageTree<Row>::start_range(int level) {
    const TreeLevel& l = tables_.levels[level];
    const TreeLevel& up = tables_.levels[level - 1];
    for (int i = 0; i <= level; ++i) rt_clear_value(*l.ids[i], l.own_id_from);
    for (int i = 0; i < level; ++i) *l.ids[i] = *up.ids[i];
    int code = rt_key_set(*l.key);
    if (code == rt::RT_OK || code == rt::RT_NO_RECORD)
        return true;
    report(level);
    return false;
}

template <class Row>
bool LineageTree<Row>::in_range(int level) const {
    const TreeLevel& l = tables_.levels[level];
    const TreeLevel& up = tables_.levels[level - 1];
    for (int i = 0; i < level; ++i) {
        if (*l.ids[i] != *up.ids[i])
            return false;
    }
    int32_t from = 0;
    rt_clear_value(from, l.own_id_from);
    return *l.ids[level] >= from;
}

template <class Row>
int LineageTree<Row>::probe(int level) {
    return start_range(level) ? read_in_range(level, false) : -1;
}

template <class Row>
bool LineageTree<Row>::recorded_open(int level, std::string_view position) {
    expanded_.LEVEL = level;
    expanded_.POSITION = position;
    return rt_queue_get_by_key(expanded_, &ExpandedRow::LEVEL, &ExpandedRow::POSITION) == rt::RT_OK;
}

template <class Row>
bool LineageTree<Row>::get_row() {
    row_number_ = rt_property_number(rt_get_property(window_, tables_.list, rt::PROP_EXPAND_ROW));
    return rt_queue_get_at(queue_, row_number_) == rt::RT_OK;
}

template <class Row>
bool LineageTree<Row>::reget(int level) {
    if (!is_record_level(level))
        return true;
    return rt_file_reget(*tables_.levels[level].file, queue_.POSITION.clipped()) == rt::RT_OK;
}

template <class Row>
void LineageTree<Row>::report(int level) {
    read_failed_ = true;
    loaded_parent_.reset();
    end_wait();
    WARNUSER(WARNING_RECORD_RETRIEVAL_ERROR, tables_.levels[level].name);
    if (window_opened_ == 1)
        rt_post_event(rt::EVENT_CLOSE_WINDOW);
}

}  // namespace lineage
