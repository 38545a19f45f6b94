// The item model of a list control: the entries of one queue, laid out by a
// list format, as a flat table (one row per entry, one column per format
// column).
//
// The model observes its queue and brackets every change with the matching
// begin/end calls, so a view keeps its persistent indexes (the selection) on
// the same entries. Each change signals only the rows it touches: a rewritten
// row, and in a tree the row above a change when its expand box (which
// follows the row below it) changes. Without a queue, or after the queue has
// gone, it has no rows.
//
// Entries inserted one after the other (a load appending its rows, the rows
// of a branch inserted under their row one below the other) are one run, told
// to the views as one range of rows: when the queue next changes otherwise,
// when flush() is called, or when control returns to the event loop,
// whichever comes first. Until then the model shows the queue as it was
// before the run (its rows stand for the entries around the run), so that
// every view sees a consistent list at every moment; a branch of 10^6 rows
// then costs its views one insert, not 10^6. The list control flushes before
// it reads or sets its selection and before it handles input.
//
// A row source (row_source.h) stands for the rows after the queue's last
// entry that it does not hold yet: while it has more, the model can fetch
// more (Qt's canFetchMore); a fetch has the source append FETCH_ROWS rows
// and tells the views of them at once.
//
// The display role is the field through the column's picture without trailing
// blanks; the tool-tip and accessible-text roles the same without leading
// blanks either (what a reader of the row is told). A heading's accessible
// text is the heading, or "Number" or "Text" for a column without one.
//
// Roles beyond Qt's text, alignment, decoration, foreground and background
// roles, for the tree column (the column with a level field):
//   LEVEL_ROLE          the row's signed level (int)
//   EXPAND_BOX_ROLE      ExpandBox: none, closed (negative level) or open (the
//                      next row is deeper)
//   SELECTED_TEXT_ROLE, SELECTED_BACKGROUND_ROLE
//                      the colours while the row is selected (QColor), when
//                      the format has colour fields and the field is not -1
// Colour fields are 0x00BBGGRR; -1 means the list's default (no role value).
#pragma once

#include <QAbstractItemModel>
#include <QColor>

#include "runtime/core/queue.h"
#include "runtime/ui/lists/list_format.h"
#include "runtime/ui/lists/row_source.h"

namespace rt::ui {

class IconList;

enum ListRole : int {
    LEVEL_ROLE = Qt::UserRole + 1,
    EXPAND_BOX_ROLE,
    SELECTED_TEXT_ROLE,
    SELECTED_BACKGROUND_ROLE,
};

enum class ExpandBox : int { NONE = 0, CLOSED = 1, OPEN = 2 };

// A colour field's colour; invalid for -1 (the default).
QColor colour_of_field(long long value);

class QueueModel : public QAbstractItemModel, public QueueObserver {
  public:
    // The format and icon list must outlive the model.
    QueueModel(const ListFormat& format, const IconList& icons, QObject* parent = nullptr);
    ~QueueModel() override;

    // Shows this queue (nullptr: none). The model is reset.
    void bind(QueueBase* queue);
    QueueBase* queue() const { return queue_; }

    // The signed level of a row (from 0) of a tree format; 0 otherwise.
    int level(int row) const;
    ExpandBox expand_box(int row) const;
    // An icon of the icon list changed: the icon column of every row.
    void icons_changed();
    // Tells the views of the run of inserted entries not yet told, if any.
    void flush();
    // The source of the rows after the queue's last entry; nullptr: none.
    void set_row_source(RowSource* source) { source_ = source; }
    static constexpr int FETCH_ROWS = 256;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Fetches at least this many rows after the last one, as fetchMore does
    // FETCH_ROWS.
    void fetch_rows(int rows);
    // The source's rows before the first row and its last rows, for the
    // views (row_source.h); each tells the views of what it changed.
    bool can_fetch_before() const;
    void fetch_before(int rows);
    bool show_end(int rows);
    bool show_start(int rows);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // QueueObserver
    void before_insert(int entry) override;
    void after_insert() override;
    void before_remove(int entry, int count) override;
    void after_remove() override;
    void changed(int entry) override;
    void before_reset() override;
    void after_reset() override;
    void detached() override;

  private:
    // A queue field of a row as a number; 0 when the field is text or absent.
    long long number(int row, int field) const;
    QVariant colour_role(int row, const ListColumn& column, int offset) const;
    QVariant shown_text(int row, const ListColumn& column) const;
    // The queue's entry (from 1) that the model's row (from 0) stands for.
    int entry_of(int row) const { return row < run_first_ ? row + 1 : row + 1 + run_count_; }
    void row_above_changed();

    const ListFormat& format_;
    const IconList& icons_;
    QueueBase* queue_ = nullptr;
    RowSource* source_ = nullptr;
    int changing_row_ = -1;                  // the row being inserted or removed (from 0)
    ExpandBox box_above_ = ExpandBox::NONE;  // the box of the row above it before the change
    // The run of inserted entries not yet told: run_count_ entries from the
    // model's row run_first_ on. The model shows the queue without them.
    int run_first_ = 0;
    int run_count_ = 0;
    bool flush_posted_ = false;
    // The views are being told of a change: fetches wait until it is over.
    int telling_ = 0;
    bool fetch_posted_ = false;
    struct Telling {
        explicit Telling(int& depth) : depth_(depth) { ++depth_; }
        ~Telling() { --depth_; }
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;
        int& depth_;
    };
};

}  // namespace rt::ui
