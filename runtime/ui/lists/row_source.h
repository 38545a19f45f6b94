// Rows a list's queue does not hold yet.
//
// A program whose queue holds the first rows of a longer list (a tree read
// as far as it is in sight) gives the list a row source: the list asks it for
// more rows when the user goes past the last row it has (scrolling, Page Down,
// End) or when they come within a page of sight, and never otherwise. The
// source appends them to the list's queue. Free of Qt, for the program and
// the lists alike.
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
};

}  // namespace rt
