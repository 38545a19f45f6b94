// The two lineage trees as the tests see them: each tree's routines and files
// by level, its queue read back row by row, and the rows a load must give.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "tests/trees/tree_files.h"

namespace trees_test {

// A row of a tree's display queue as the tests compare it. The record is the
// id path of the record the row's position re-reads (empty for the title row,
// {-1} when the position reads no record).
struct Shown {
    int32_t level = 0;
    int16_t loaded = 0;
    std::string display;  // without trailing blanks
    std::vector<int32_t>
        style;  // TEXTCOLOR, BACKCOLOR, SELTEXTCOLOR, SELBACKCOLOR, ICON; none in tree 2
    Path record;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& row);

struct Tree {
    const char* label;
    int list;
    const char* title;
    std::array<rt::FileDecl*, 4> files;  // by level: PARENT, then the tree's three files
    std::array<const char*, 4> names;    // the name a read error of that level is reported with
    bool styled;
    void (BigBrowse::*load)();
    void (BigBrowse::*expand)();
    void (BigBrowse::*contract)();
    // The tree's open branches, and the row it works on.
    rt::Queue<ExpandedRow>& (*expanded)(BigBrowse& browse);
    int32_t (*row)(const BigBrowse& browse);
    // The tree's display queue.
    rt::QueueBase& (*queue)(BigBrowse& browse);
    // The queue's rows, each record re-read through the driver.
    std::vector<Shown> (*rows)(BigBrowse& browse);
    // The queue's entry n: its level and position.
    ExpandedRow (*entry)(BigBrowse& browse, int n);
    // The tree as its list's row source.
    rt::RowSource& (*source)(BigBrowse& browse);
};

extern const Tree TREE_1;
extern const Tree TREE_2;
extern const std::array<const Tree*, 2> TREES;

// The number of the row that shows the record; 0 when none does.
int row_of(const std::vector<Shown>& rows, const Path& record);

// Reads every row of the tree still to come after its last one.
void fetch_all(const Tree& tree, BigBrowse& browse);

// The rows a load must give.
Shown expected_title(const Tree& tree);
// A record's row: text from the parent id and the record's STRING `text`,
// styles of its kind (the child's icon after `current_parent`).
Shown expected_row(const Tree& tree, const Path& record, const std::string& text, int32_t level,
                   int16_t loaded, int32_t current_parent);
// The whole tree of the generated family for `parent`, with the branches of
// the records in `open` open and every other row closed.
std::vector<Shown> expected_family(const Tree& tree, int32_t parent, const std::set<Path>& open);

}  // namespace trees_test
