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
//   parents  the paged parent list: one object (parent_page.h), made with the
//            browse, whose operations these routines are entry points of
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
class ParentPage;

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

    // Lineage tree loading: a whole tree; each tree loads the levels below
    // its children itself.
    void LOADTREE1();
    void LOADTREE2();

    // Lineage tree navigation.
    void EXPANDTREE1();
    void CONTRACTTREE1();
    void EXPANDTREE2();
    void CONTRACTTREE2();

    // For tests and benchmarks only: what they watch of the browse, and what
    // those that build the window themselves (without run) set.
    rt::WindowHandle& TEST_window() { return WINDOW; }
    rt::WindowHandle TEST_window() const { return WINDOW; }
    int32_t& TEST_window_opened() { return WINDOWOPENED; }
    // The parent list. Forgetting its first refresh makes the next refresh a
    // first one again.
    rt::Queue<ParentRow>& TEST_parent_queue();
    const rt::Queue<ParentRow>& TEST_parent_queue() const;
    int32_t TEST_current_row() const;
    bool TEST_parents_refreshed() const;
    void TEST_forget_parents_refreshed();
    // The lineage trees.
    lineage::LineageTree<Tree1Row>& TEST_tree1() { return *tree1; }
    lineage::LineageTree<Tree2Row>& TEST_tree2() { return *tree2; }
    rt::Queue<Tree1Row>& TEST_tree1_queue() { return TREE1QUEUE; }
    const rt::Queue<Tree1Row>& TEST_tree1_queue() const { return TREE1QUEUE; }
    rt::Queue<Tree2Row>& TEST_tree2_queue() { return TREE2QUEUE; }
    rt::Queue<ExpandedRow>& TEST_expanded1() { return EXPANDED1; }
    rt::Queue<ExpandedRow>& TEST_expanded2() { return EXPANDED2; }
    int32_t TEST_tree1_row() const { return TREE1ROW; }
    int32_t TEST_tree2_row() const { return TREE2ROW; }

  private:
    // The event loop's dispatch: first by the event's kind, then by its control.
    void dispatch_by_kind();
    void dispatch_by_control();
    void parent_list_event();
    template <class Row>
    void tree_event(lineage::LineageTree<Row>& tree, void (BigBrowse::*expand)(),
                    void (BigBrowse::*contract)());

    // Window.
    void REFRESHWINDOW();
    void RELOADTREE1();
    void RELOADTREE2();
    void CLOSEBROWSE();

    // Parent list: entry points of the page (parent_page.h).
    void REFRESHPARENTS();
    void PARENTSELECTED();
    void PARENTSCROLL();
    void PARENTKEY();
    void GETPARENT();

    // Set by run: the window while it exists, and whether it has been shown.
    rt::WindowHandle WINDOW = 0;
    int32_t WINDOWOPENED = 0;

    // Set by the event loop's handlers.
    int32_t FORCEREFRESH = 0;       // the next REFRESHWINDOW rebuilds the parent list
    int32_t WINDOWINITIALIZED = 0;  // the first refresh has run

    // Set by the lineage trees, which hold them by reference: their display
    // queues, open branches and work string, the row each works on and the
    // selected row each remembers while the window regains the focus.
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

    // Set at construction: the parent list's page and the two lineage trees,
    // made over the variables above and so declared after them.
    std::unique_ptr<ParentPage> parents;
    std::unique_ptr<lineage::LineageTree<Tree1Row>> tree1;
    std::unique_ptr<lineage::LineageTree<Tree2Row>> tree2;
};

// Runs the browse: what the frame's "Browse All" calls.
void BIGBROWSE();
