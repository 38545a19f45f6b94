// Rows a list's queue does not hold yet.
//
// A program whose queue holds some of the rows of a longer list (a tree read
// as far as it is in sight) gives the list a row source: the list asks it for
// more rows when the user goes past the last row it has (scrolling, Page
// Down) or when they come within a page of sight, for the list's last rows
// at End (so that the rows between need not be read), and for the rows above
// the first one it has when the user goes up there; never otherwise. The
// source adds them to the list's queue. Free of Qt, for the program and the
// lists alike.
#pragma once

namespace rt {

class RowSource {
  public:
    virtual ~RowSource() = default;
    // Whether rows may follow the queue's last entry that it does not hold yet.
    virtual bool more_rows() const = 0;
    // Appends at least `rows` further rows to the queue, fewer where the list
    // ends; afterwards more_rows() is false when it has ended.
    virtual void fetch_rows(int rows) = 0;
    // Replaces the queue's entries by the list's last rows, at least `rows`
    // of them; false (and nothing changed) when the source cannot, or when
    // the queue holds the last row already.
    virtual bool show_end(int /*rows*/) { return false; }
    // Likewise with the list's first rows, when rows before the queue's
    // first entry are still to come.
    virtual bool show_start(int /*rows*/) { return false; }
    // Whether rows may come before the queue's first entry, and inserting at
    // least `rows` of them above it (fewer where the list begins).
    virtual bool more_rows_before() const { return false; }
    virtual void fetch_rows_before(int /*rows*/) {}
};

}  // namespace rt
