// The related-file browse: the window "Related File Browse Trees" with the
// paged parent list and the two lineage trees of the selected parent.
//
// BigBrowse is the procedure (a class as the README's style section sets out);
// its routines also share the queues' row buffers and the data files' record
// buffers. BIGBROWSE() makes one and runs it.
//
// Routines by subject:
//   window   run (start, event loop, end), REFRESHWINDOW, RELOADTREE1/2, CLOSEBROWSE
//            (big_browse.cpp)
//   parents  the paged parent list over PARENTVIEW (parent_list.cpp)
//   trees    loading of both lineage trees, and opening and
//            closing their branches (lineage_trees.cpp): each tree is one
//            object (lineage_tree.h), made with the browse over its
//            variables, and these routines are its entry points
#pragma once

#include <cstdint>
#include <memory>

#include "browse/browse_rows.h"
#include "data/dictionary.h"
#include "runtime/core/queue.h"
#include "runtime/files/files.h"
#include "runtime/ui/ui.h"

namespace lineage {
template <class Row>
class LineageTree;
}

// Values of BigBrowse::FILLDIRECTION: which way a fill of the parent list reads.
inline constexpr uint8_t BACKWARD = 1;  // previous records, each inserted at the top
inline constexpr uint8_t FORWARD = 2;   // next records, each appended at the bottom

// Values of BigBrowse::REFRESHMODE: where the next rebuild of the parent list
// starts.
inline constexpr uint8_t MODE_IDLE = 0;        // no rebuild pending
inline constexpr uint8_t MODE_AT_LOCATED = 1;  // at the record the list located
inline constexpr uint8_t MODE_FROM_START = 3;  // at the first record of the file
inline constexpr uint8_t MODE_AT_END = 4;      // ending at the last record of the file

// Values of BigBrowse::SORTORDER: the parent list's order.
inline constexpr uint8_t ORDER_NONE = 0;   // before the first REFRESHPARENTS
inline constexpr uint8_t ORDER_IDKEY = 1;  // IDKEY order, the only one the list has

// Control numbers of the browse window.
enum BrowseControl : int {
    PARENT_LIST = 1,  // the first list
    TREE2_LIST = 2,   // the second list: tree 2 (CHILD2, GRAND3, GREAT3), the lower tree
    TREE1_LIST = 3,   // the third list: tree 1 (CHILD1, GRAND1, GREAT1), the upper tree
    CLOSE_BUTTON = 6,
};

class BigBrowse {
  public:
    BigBrowse();
    ~BigBrowse();
    BigBrowse(const BigBrowse&) = delete;
    BigBrowse& operator=(const BigBrowse&) = delete;

    // The whole procedure: start, event loop, CLOSEBROWSE, the way out.
    void run();

    // Window.
    void REFRESHWINDOW();
    void RELOADTREE1();
    void RELOADTREE2();
    void CLOSEBROWSE();

    // Parent list.
    void RESETPARENTVIEW();
    void LOCATEPARENT();
    void FILLPARENTPAGE();
    void FILLPARENTS();
    void SCROLLPARENTS();
    void PAGEPARENTS();
    void PARENTSTOEND();
    void POSTPARENTSELECTION();
    void PARENTTORECORD();
    void RECORDTOPARENT();
    void REFRESHPARENTS();
    void PARENTSELECTED();
    void PARENTSCROLL();
    void PARENTKEY();
    void GETPARENT();

    // Lineage tree loading: a whole tree; each tree loads the levels below
    // its children itself.
    void LOADTREE1();
    void LOADTREE2();

    // Lineage tree navigation.
    void EXPANDTREE1();
    void CONTRACTTREE1();
    void EXPANDTREE2();
    void CONTRACTTREE2();

    // The window.
    rt::WindowHandle WINDOW = 0;

    // Parent list.
    rt::Queue<ParentRow> PARENTQUEUE;
    rt::ViewDecl PARENTVIEW{&PARENT, &PAR_IDKEY};
    int32_t CURRENTROW = 0;
    int32_t ROWCOUNT = 0;
    int32_t ITEMSTOFILL = 0;
    uint8_t FILLDIRECTION = 0;        // BACKWARD or FORWARD (above)
    uint8_t REFRESHMODE = MODE_IDLE;  // one of the MODE_ values above
    uint8_t ADDROWS = 0;
    uint8_t QUICKSCANON = 0;
    rt::FixedText<512> CURRENTPOSITION;
    uint8_t SELECTIONPOSTED = 0;
    uint8_t SORTORDER = ORDER_NONE;  // ORDER_NONE or ORDER_IDKEY (above)
    // Where the page is in the file, as far as the fills have met the file's
    // ends (rt::PagePlace flags); the list's scroll bar shows it.
    int page_place = rt::PAGE_INSIDE;
    // PARENTVIEW was last reset to the start of the key order, so a fill
    // into an empty page begins at an end of the file.
    bool view_at_an_end = false;

    // Lineage trees.
    rt::Queue<Tree1Row> TREE1QUEUE;
    rt::Queue<Tree2Row> TREE2QUEUE;
    rt::Queue<ExpandedRow> EXPANDED1;
    rt::Queue<ExpandedRow> EXPANDED2;
    rt::FixedText<255> ROWTEXT;
    int32_t TREE1ROW = 0;
    int32_t TREE2ROW = 0;
    int32_t SAVEDLEVEL1 = 0;
    int32_t SAVEDLEVEL2 = 0;
    rt::FixedText<512> SAVEDPOSITION1;
    rt::FixedText<512> SAVEDPOSITION2;

    int32_t FORCEREFRESH = 0;
    int32_t WINDOWINITIALIZED = 0;
    int32_t WINDOWOPENED = 0;

    // The two lineage trees over the variables above, made with the browse.
    std::unique_ptr<lineage::LineageTree<Tree1Row>> tree1;
    std::unique_ptr<lineage::LineageTree<Tree2Row>> tree2;
};

// Runs the browse: what the frame's "Browse All" calls.
void BIGBROWSE();
