/*
 * Turns the display queues of both lineage trees into comparable rows, and builds the rows a
 * correct load of the generated family should give. TREE_1 and TREE_2 bind the routines, files and
 * queue of one tree each, so one test body can run on either. Reading goes through rows_of and
 * shown, which re-read each row's record by its position and so change the file buffers; the
 * expected side is computed from id paths alone and touches no file.
 */
#include "tests/trees/tree_view.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "browse/lineage_tree.h"
#include "data/dictionary.h"

namespace trees_test {
namespace {

// Red is the low byte and blue the third, so yellow, red plus green, is 0x0000FFFF.
constexpr int32_t GREEN = 0x0000FF00;
constexpr int32_t MAGENTA = 0x00FF00FF;
constexpr int32_t YELLOW = 0x0000FFFF;

// The ids of the record in the file's buffer.
Path buffer_ids(const rt::FileDecl& file) {
    Path ids;
    // Stops before the last field, which is not an id; writing the bound as i + 1 also keeps an
    // empty field list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < file.fields.size(); ++i) {
        ids.push_back(*static_cast<const int32_t*>(file.fields[i].buffer));
    }
    return ids;
}

template <class Row>
Shown shown(const Tree& tree, const Row& row) {
    Shown s{row.LEVEL, row.LOADED, std::string(row.DISPLAY.clipped()), {}, {}};
    // A row type without ICON leaves the style empty, which is what the expected rows hold for a
    // tree that is not styled.
    if constexpr (requires { row.ICON; }) {
        s.style = {row.TEXTCOLOR, row.BACKCOLOR, row.SELTEXTCOLOR, row.SELBACKCOLOR, row.ICON};
    }
    // The sign only tells open from closed: -2 is a closed grandchild row, read through files[2].
    // The title's level 0 has no record to read.
    int level = std::abs(row.LEVEL);
    if (level >= 1 && level <= 3) {
        rt::FileDecl& file = *tree.files[static_cast<std::size_t>(level)];
        // A failed re-read gives {-1}, so it can't be mistaken for the title's empty path.
        s.record = rt_file_reget(file, row.POSITION.clipped()) == 0 ? buffer_ids(file) : Path{-1};
    }
    return s;
}

template <class Row>
std::vector<Shown> rows_of(const Tree& tree, const rt::Queue<Row>& queue) {
    std::vector<Shown> rows;
    for (int n = 1; n <= queue.records(); ++n) rows.push_back(shown(tree, queue.entry(n)));
    return rows;
}

// Copies the two members into ExpandedRow so that both trees' row types can be compared alike; n
// counts from 1.
template <class Row>
ExpandedRow entry_of(const rt::Queue<Row>& queue, int n) {
    ExpandedRow e;
    e.LEVEL = queue.entry(n).LEVEL;
    e.POSITION = queue.entry(n).POSITION;
    return e;
}

// The kind follows from the path length: none for the title, two ids for a child, three for a
// grandchild. The default case is for four ids and looks at the third, so {1,2,3,1} gets icon 1
// and {1,2,1,1} icon 2.
std::vector<int32_t> expected_style(const Path& record, int32_t current_parent) {
    switch (record.size()) {
        case 0:
            return {-1, -1, -1, -1, 0};
        case 2:
            return {GREEN, 0, 0, YELLOW, current_parent == 2 ? 3 : 4};
        case 3:
            return {MAGENTA, 0, 0, YELLOW, 5};
        default:
            return {-1, -1, -1, -1, record[2] == 3 ? 1 : 2};
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Shown& row) {
    out << "{level " << row.level << ", loaded " << row.loaded << ", \"" << row.display
        << "\", style";
    for (int32_t v : row.style) out << ' ' << v;
    out << ", record";
    for (int32_t id : row.record) out << ' ' << id;
    return out << '}';
}

// The lambdas may name TREE_1 inside its own initializer because they run only when a test calls
// them.
const Tree TREE_1{
    "tree 1",
    TREE1_LIST,
    "Child 1 Lineage Tree",
    {&PARENT, &CHILD1, &GRAND1, &GREAT1},
    {"Parent", "Child1", "Grand1", "Great1"},
    true,
    &BigBrowse::LOADTREE1,
    &BigBrowse::EXPANDTREE1,
    &BigBrowse::CONTRACTTREE1,
    [](BigBrowse& b) -> rt::Queue<ExpandedRow>& { return b.TEST_expanded1(); },
    [](const BigBrowse& b) { return b.TEST_tree1_row(); },
    [](BigBrowse& b) -> rt::QueueBase& { return b.TEST_tree1_queue(); },
    [](BigBrowse& b) { return rows_of(TREE_1, b.TEST_tree1_queue()); },
    [](BigBrowse& b, int n) { return entry_of(b.TEST_tree1_queue(), n); },
    [](BigBrowse& b) -> rt::RowSource& { return b.TEST_tree1(); },
};

const Tree TREE_2{
    "tree 2",
    TREE2_LIST,
    "Child 2  Lineage Tree",
    {&PARENT, &CHILD2, &GRAND3, &GREAT3},
    {"Parent", "Child2", "Grand3", "Great3"},
    false,
    &BigBrowse::LOADTREE2,
    &BigBrowse::EXPANDTREE2,
    &BigBrowse::CONTRACTTREE2,
    [](BigBrowse& b) -> rt::Queue<ExpandedRow>& { return b.TEST_expanded2(); },
    [](const BigBrowse& b) { return b.TEST_tree2_row(); },
    [](BigBrowse& b) -> rt::QueueBase& { return b.TEST_tree2_queue(); },
    [](BigBrowse& b) { return rows_of(TREE_2, b.TEST_tree2_queue()); },
    [](BigBrowse& b, int n) { return entry_of(b.TEST_tree2_queue(), n); },
    [](BigBrowse& b) -> rt::RowSource& { return b.TEST_tree2(); },
};

const std::array<const Tree*, 2> TREES = {&TREE_1, &TREE_2};

int row_of(const std::vector<Shown>& rows, const Path& record) {
    // The index is raised by one to match the queue's numbering, which leaves 0 free for a record
    // not found.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].record == record)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void fetch_all(const Tree& tree, BigBrowse& browse) {
    rt::RowSource& source = tree.source(browse);
    while (source.more_rows()) source.fetch_rows(std::numeric_limits<int>::max());
}

Shown expected_title(const Tree& tree) {
    Shown s{0, 0, tree.title, {}, {}};
    if (tree.styled)
        s.style = expected_style({}, 0);
    return s;
}

Shown expected_row(const Tree& tree, const Path& record, const std::string& text, int32_t level,
                   int16_t loaded, int32_t current_parent) {
    std::string id = std::to_string(record[0]);
    // Right-aligns the parent id in three places: 1 becomes two blanks and 1. The size test keeps
    // the unsigned subtraction from wrapping for longer ids.
    std::string shown_id = std::string(id.size() < 3 ? 3 - id.size() : 0, ' ') + id;
    Shown s{level, loaded, shown_id + "    " + text, {}, record};
    if (tree.styled)
        s.style = expected_style(record, current_parent);
    return s;
}

std::vector<Shown> expected_family(const Tree& tree, int32_t parent, const std::set<Path>& open) {
    std::vector<Shown> rows{expected_title(tree)};
    // Adds the rows of the record's children at `level`, and below each open
    // one its own children, depth first.
    auto add_below = [&](auto& self, const Path& above, int32_t level) -> void {
        for (int32_t id = 1; id <= 4; ++id) {
            // Filled with the id, then overwritten by the parent path: above {1,2} and id 3 give
            // {3,3,3}, then {1,2,3}.
            Path record(above.size() + 1, id);
            std::copy(above.begin(), above.end(), record.begin());
            // Loads never open a great-grandchild's row, and never probe below it.
            bool deepest = level == 3;
            bool is_open = !deepest && open.count(record) > 0;
            // An open child shows 1, a closed one -1, and a great-grandchild 3 although it is not
            // open.
            int32_t shown_level = is_open || deepest ? level : -level;
            rows.push_back(expected_row(tree, record, family_text(record), shown_level,
                                        is_open ? 1 : 0, parent));
            if (is_open)
                self(self, record, level + 1);
        }
    };
    // The walk descends only through open rows, so an open grandchild under a closed child adds
    // nothing. With nothing open there are five rows, with {1,1} open nine.
    add_below(add_below, {parent}, 1);
    return rows;
}

}  // namespace trees_test
