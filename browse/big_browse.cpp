// The browse window: its start, the dispatch of every event, the refresh of
// the whole window, the reload of a tree with its selection found again, and
// its end, which gives back the data files through their use counters.
#include "browse/big_browse.h"

#include <array>
#include <cstdlib>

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

// One tree as the window's dispatch and reload see it: its list, the
// procedure's variables of that tree and its routines. The tree's files are
// the lineage engine's (lineage_trees.cpp).
template <class Row>
struct TreeInWindow {
    int control;
    rt::Queue<Row>& queue;
    int32_t& row;
    int32_t& saved_level;
    rt::FixedText<512>& saved_position;
    void (BigBrowse::*load)();
    void (BigBrowse::*expand)();
    void (BigBrowse::*contract)();
};

TreeInWindow<Tree1Row> tree1_in_window(BigBrowse& b) {
    return {TREE1_LIST,
            b.TREE1QUEUE,
            b.TREE1ROW,
            b.SAVEDLEVEL1,
            b.SAVEDPOSITION1,
            &BigBrowse::LOADTREE1,
            &BigBrowse::EXPANDTREE1,
            &BigBrowse::CONTRACTTREE1};
}
TreeInWindow<Tree2Row> tree2_in_window(BigBrowse& b) {
    return {TREE2_LIST,
            b.TREE2QUEUE,
            b.TREE2ROW,
            b.SAVEDLEVEL2,
            b.SAVEDPOSITION2,
            &BigBrowse::LOADTREE2,
            &BigBrowse::EXPANDTREE2,
            &BigBrowse::CONTRACTTREE2};
}

// Remembers the level and position of the tree's selected row.
template <class Row>
void save_selection(const TreeInWindow<Row>& t) {
    t.row = rt_choice(t.control);
    rt_queue_get_at(t.queue, t.row);
    t.saved_level = t.queue.LEVEL;
    t.saved_position = t.queue.POSITION;
}

// Empties and loads the tree again, then selects the remembered row, found by
// its absolute level (so whether its branch is open or closed now) and its
// position. Nothing is selected when the row is no longer there.
template <class Row>
void reload_tree(BigBrowse& b, const TreeInWindow<Row>& t) {
    rt_queue_free(t.queue);
    (b.*t.load)();
    if (t.saved_level == 0)
        return;
    for (t.row = 1; rt_queue_get_at(t.queue, t.row) == rt::RT_OK; ++t.row) {
        if (std::abs(t.queue.LEVEL) == std::abs(t.saved_level) &&
            t.queue.POSITION.view() == t.saved_position.view()) {
            rt_select(t.control, t.row);
            return;
        }
    }
}

// A tree list's events: the selection, the keys that open and close the
// selected row's branch as a click on its expand box would, and the branch
// events themselves.
template <class Row>
void tree_event(BigBrowse& b, const TreeInWindow<Row>& t) {
    switch (rt_event()) {
        case rt::EVENT_NEW_SELECTION:
            t.row = rt_choice(t.control);
            rt_queue_get_at(t.queue, t.row);
            break;
        case rt::EVENT_ALERT_KEY: {
            int key = rt_keycode();
            if (key != rt::KEY_CTRL_RIGHT && key != rt::KEY_CTRL_LEFT)
                break;
            rt_set_property(b.WINDOW, t.control, rt::PROP_EXPAND_ROW, rt_choice(t.control));
            rt_post_event(key == rt::KEY_CTRL_RIGHT ? rt::EVENT_EXPANDED : rt::EVENT_CONTRACTED,
                          t.control);
            break;
        }
        case rt::EVENT_EXPANDED:
            (b.*t.expand)();
            break;
        case rt::EVENT_CONTRACTED:
            (b.*t.contract)();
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
void dispatch_by_kind(BigBrowse& b) {
    switch (rt_event()) {
        case rt::EVENT_OPEN_WINDOW:
            if (b.WINDOWINITIALIZED == 0) {
                b.REFRESHWINDOW();
                b.WINDOWINITIALIZED = 1;
            }
            rt_select(PARENT_LIST);
            break;
        case rt::EVENT_GAIN_FOCUS:
            save_selection(tree1_in_window(b));
            save_selection(tree2_in_window(b));
            b.FORCEREFRESH = 1;
            b.REFRESHWINDOW();
            b.WINDOWINITIALIZED = 1;
            break;
        default:
            break;
    }
}

void parent_list_event(BigBrowse& b) {
    switch (rt_event()) {
        case rt::EVENT_NEW_SELECTION:
            b.PARENTSELECTED();
            b.REFRESHWINDOW();
            break;
        case rt::EVENT_SCROLL_UP:
        case rt::EVENT_SCROLL_DOWN:
        case rt::EVENT_PAGE_UP:
        case rt::EVENT_PAGE_DOWN:
        case rt::EVENT_SCROLL_TOP:
        case rt::EVENT_SCROLL_BOTTOM:
            b.PARENTSCROLL();
            break;
        case rt::EVENT_ALERT_KEY:
            b.PARENTKEY();
            break;
        default:
            break;
    }
}

// The events of one control, after those of the whole window. The two
// connector lines and every event not named here are ignored.
void dispatch_by_control(BigBrowse& b) {
    switch (rt_field()) {
        case PARENT_LIST:
            parent_list_event(b);
            break;
        case TREE2_LIST:
            tree_event(b, tree2_in_window(b));
            break;
        case TREE1_LIST:
            tree_event(b, tree1_in_window(b));
            break;
        case CLOSE_BUTTON:
            if (rt_event() == rt::EVENT_ACCEPTED) {
                b.GETPARENT();
                rt_post_event(rt::EVENT_CLOSE_WINDOW);
            }
            break;
        default:
            break;
    }
}

}  // namespace

BigBrowse::BigBrowse() = default;
BigBrowse::~BigBrowse() = default;

void BigBrowse::run() {
    // The object starts with its data cleared: every queue empty, every row
    // buffer blank, every variable 0 or blank.
    WINDOW = rt_window_load("BIGBROWSE$WINDOW", {&PARENTQUEUE, &TREE2QUEUE, &TREE1QUEUE});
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
    ADDROWS = 1;
    ROWCOUNT = 0;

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
        dispatch_by_kind(*this);
        dispatch_by_control(*this);
    } while (rt_next_event() == 0);
    CLOSEBROWSE();

    rt_accept_end();
    rt_window_release(WINDOW);
    WINDOW = 0;
    rt_queue_free(EXPANDED2);
    rt_queue_free(TREE2QUEUE);
    rt_queue_free(EXPANDED1);
    rt_queue_free(TREE1QUEUE);
    rt_queue_free(PARENTQUEUE);
    rt_file_close(PARENTVIEW);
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
    reload_tree(*this, tree1_in_window(*this));
}

void BigBrowse::RELOADTREE2() {
    reload_tree(*this, tree2_in_window(*this));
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

void BIGBROWSE() {
    BigBrowse browse;
    browse.run();
}
