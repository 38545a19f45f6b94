// The browse window: its start, the dispatch of every event, the refresh of
// the whole window, the reload of a tree with its selection found again, and
// its end, which gives back the data files through their use counters.
#include "browse/big_browse.h"

#include <array>

#include "browse/lineage_tree.h"
#include "browse/parent_page.h"
#include "browse/tree_tables.h"
#include "data/ensure_open.h"

namespace {

// The files the browse opens, in the order it opens and releases them, each
// with its use counter.
struct BrowseFile {
    rt::FileDecl* file;
    int32_t* uses;
};
const std::array<BrowseFile, 7> BROWSE_FILES = {{
    {&CHILD1, &CHILD1_USECOUNT},
    {&CHILD2, &CHILD2_USECOUNT},
    {&GRAND1, &GRAND1_USECOUNT},
    {&GRAND3, &GRAND3_USECOUNT},
    {&GREAT1, &GREAT1_USECOUNT},
    {&GREAT3, &GREAT3_USECOUNT},
    {&PARENT, &PARENT_USECOUNT},
}};

// Tree 1's icon list, entries 1 to 5, as the program names the files.
const std::array<const char*, 5> TREE1_ICONS = {
    "..\\Video\\Oscar.ico", "..\\Video\\bomb.ico",  "..\\video\\bomb2.ico",
    "..\\video\\star1.ico", "..\\video\\star2.ico",
};

}  // namespace

BigBrowse::BigBrowse()
    : parents(std::make_unique<ParentPage>(WINDOW, PARENT_LIST)),
      tree1(std::make_unique<lineage::LineageTree<Tree1Row>>(
          TREE1_TABLES,
          lineage::TreeVariables<Tree1Row>{TREE1QUEUE, EXPANDED1, TREE1ROW, SAVEDLEVEL1,
                                           SAVEDPOSITION1, ROWTEXT, WINDOW, WINDOWOPENED})),
      tree2(std::make_unique<lineage::LineageTree<Tree2Row>>(
          TREE2_TABLES,
          lineage::TreeVariables<Tree2Row>{TREE2QUEUE, EXPANDED2, TREE2ROW, SAVEDLEVEL2,
                                           SAVEDPOSITION2, ROWTEXT, WINDOW, WINDOWOPENED})) {}
BigBrowse::~BigBrowse() = default;

// A tree list's events: the selection, the keys that open and close the
// selected row's branch as a click on its expand box would, and the branch
// events themselves, which run the tree's named routines.
template <class Row>
void BigBrowse::tree_event(lineage::LineageTree<Row>& tree, void (BigBrowse::*expand)(),
                           void (BigBrowse::*contract)()) {
    switch (rt_event()) {
        case rt::EVENT_NEW_SELECTION:
            tree.selection_changed();
            break;
        case rt::EVENT_ALERT_KEY:
            tree.branch_key(rt_keycode());
            break;
        case rt::EVENT_EXPANDED:
            (this->*expand)();
            break;
        case rt::EVENT_CONTRACTED:
            (this->*contract)();
            break;
        default:
            break;
    }
}

// The events that concern the whole window, whichever control they are for:
// the first opening fills the window once, and regaining the focus rebuilds
// the parent list around the current parent and reloads both trees with
// their selected rows found again, since another program may have changed
// the files meanwhile. Each event is then also handled by its control.
void BigBrowse::dispatch_by_kind() {
    switch (rt_event()) {
        case rt::EVENT_OPEN_WINDOW:
            if (WINDOWINITIALIZED == 0) {
                REFRESHWINDOW();
                WINDOWINITIALIZED = 1;
            }
            rt_select(PARENT_LIST);
            break;
        case rt::EVENT_GAIN_FOCUS:
            tree1->save_selection();
            tree2->save_selection();
            FORCEREFRESH = 1;
            REFRESHWINDOW();
            WINDOWINITIALIZED = 1;
            break;
        default:
            break;
    }
}

void BigBrowse::parent_list_event() {
    switch (rt_event()) {
        case rt::EVENT_NEW_SELECTION:
            PARENTSELECTED();
            REFRESHWINDOW();
            break;
        case rt::EVENT_SCROLL_UP:
        case rt::EVENT_SCROLL_DOWN:
        case rt::EVENT_PAGE_UP:
        case rt::EVENT_PAGE_DOWN:
        case rt::EVENT_SCROLL_TOP:
        case rt::EVENT_SCROLL_BOTTOM:
            PARENTSCROLL();
            break;
        case rt::EVENT_ALERT_KEY:
            PARENTKEY();
            break;
        default:
            break;
    }
}

// The events of one control, after those of the whole window. The two
// connector lines and every event not named here are ignored.
void BigBrowse::dispatch_by_control() {
    switch (rt_field()) {
        case PARENT_LIST:
            parent_list_event();
            break;
        case TREE2_LIST:
            tree_event(*tree2, &BigBrowse::EXPANDTREE2, &BigBrowse::CONTRACTTREE2);
            break;
        case TREE1_LIST:
            tree_event(*tree1, &BigBrowse::EXPANDTREE1, &BigBrowse::CONTRACTTREE1);
            break;
        case CLOSE_BUTTON:
            if (rt_event() == rt::EVENT_ACCEPTED) {
                GETPARENT();
                rt_post_event(rt::EVENT_CLOSE_WINDOW);
            }
            break;
        default:
            break;
    }
}

void BigBrowse::run() {
    // The object starts with its data cleared: every queue empty, every row
    // buffer blank, every variable 0 or blank.
    WINDOW = rt_window_load("BIGBROWSE$WINDOW", {&parents->queue(), &TREE2QUEUE, &TREE1QUEUE});
    // Each tree reads the rows its list goes to as it goes there.
    rt_set_row_source(WINDOW, TREE1_LIST, tree1.get());
    rt_set_row_source(WINDOW, TREE2_LIST, tree2.get());
    FORCEREFRESH = 0;
    if (rt_keycode() == rt::KEY_MOUSE_RIGHT)
        rt_set_keycode(0);
    for (const BrowseFile& f : BROWSE_FILES) {
        if (*f.uses == 0)
            ENSUREOPEN(*f.file, true);
        ++*f.uses;
    }
    LOADTREE1();
    LOADTREE2();
    rt_window_open(WINDOW);
    WINDOWOPENED = 1;
    // The parent list's page was made empty with the browse, its fills adding rows.

    for (int i = 0; i < static_cast<int>(TREE1_ICONS.size()); ++i) {
        rt_set_property(WINDOW, TREE1_LIST, rt::PROP_ICON_LIST, TREE1_ICONS[i], i + 1);
    }
    rt_set_property(WINDOW, TREE1_LIST, rt::PROP_SELECTED, 1);
    rt_set_property(WINDOW, TREE2_LIST, rt::PROP_SELECTED, 1);
    rt_set_property(WINDOW, PARENT_LIST, rt::PROP_ALERT_KEY, rt::KEY_MOUSE_LEFT_DOUBLE);
    for (int list : {TREE1_LIST, TREE2_LIST}) {
        rt_set_property(WINDOW, list, rt::PROP_ALERT_KEY, rt::KEY_CTRL_RIGHT);
        rt_set_property(WINDOW, list, rt::PROP_ALERT_KEY, rt::KEY_CTRL_LEFT);
    }

    rt_accept_start();
    do {
        dispatch_by_kind();
        dispatch_by_control();
    } while (rt_next_event() == 0);
    rt_set_row_source(WINDOW, TREE1_LIST, nullptr);
    rt_set_row_source(WINDOW, TREE2_LIST, nullptr);
    CLOSEBROWSE();

    rt_accept_end();
    rt_window_release(WINDOW);
    WINDOW = 0;
    rt_queue_free(EXPANDED2);
    rt_queue_free(TREE2QUEUE);
    rt_queue_free(EXPANDED1);
    rt_queue_free(TREE1QUEUE);
    parents->close();
}

void BigBrowse::REFRESHWINDOW() {
    if (rt_property_number(rt_get_property(WINDOW, 0, rt::PROP_NO_REFRESH)) != 0)
        return;
    REFRESHPARENTS();
    RELOADTREE1();
    RELOADTREE2();
    rt_display();
    FORCEREFRESH = 0;
}

void BigBrowse::RELOADTREE1() {
    tree1->reload();
}

void BigBrowse::RELOADTREE2() {
    tree2->reload();
}

void BigBrowse::REFRESHPARENTS() {
    parents->refresh(FORCEREFRESH == 1);
}

void BigBrowse::PARENTSELECTED() {
    parents->selected(rt_keycode());
}

void BigBrowse::PARENTSCROLL() {
    parents->scroll(rt_event());
}

void BigBrowse::PARENTKEY() {
    parents->key(rt_keycode(), rt_keychar());
}

void BigBrowse::GETPARENT() {
    parents->reread_current();
}

void BigBrowse::CLOSEBROWSE() {
    for (const BrowseFile& f : BROWSE_FILES) {
        --*f.uses;
        if (*f.uses == 0)
            rt_file_close(*f.file);
    }
    if (WINDOWOPENED == 1)
        rt_window_close(WINDOW);
}

rt::Queue<ParentRow>& BigBrowse::TEST_parent_queue() {
    return parents->queue();
}

const rt::Queue<ParentRow>& BigBrowse::TEST_parent_queue() const {
    return parents->queue();
}

int32_t BigBrowse::TEST_current_row() const {
    return parents->current_row();
}

bool BigBrowse::TEST_parents_refreshed() const {
    return parents->sort_order() != ORDER_NONE;
}

void BigBrowse::TEST_forget_parents_refreshed() {
    parents->TEST_forget_refreshed();
}

void BIGBROWSE() {
    BigBrowse browse;
    browse.run();
}
