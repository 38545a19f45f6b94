// The parent list driven as a user drives it: keys, clicks and typed digits
// on the window's first list, checked against the page it must show, the
// current row, the list's selection and the PARENT record buffer.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "runtime/ui/test_hooks.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/stored_files.h"

namespace browse_test {
using namespace testing_support;
namespace {

// 47 parents with gaps between their ids (1, 4, 7, ... 139): many more than
// the list shows, and no page size divides their number, so the last page
// reached by paging is a short one.
std::vector<int32_t> gapped_ids() {
    std::vector<int32_t> ids;
    for (int32_t k = 0; k < 47; ++k) ids.push_back(3 * k + 1);
    return ids;
}

const std::vector<int32_t> FAMILY_IDS = {1, 2, 3, 4};

// Where the page must start and which row must be current, given the list's
// visible row count and the number of parents.
using Expected = std::function<std::pair<int, int>(int rows, int total)>;

// A located parent at index i is the first row, unless too few follow it:
// then the page is the last one and it stays selected where it falls.
Expected located(int index) {
    return [index](int rows, int total) {
        int first = std::min(index, std::max(0, total - rows));
        return std::pair{first, index - first + 1};
    };
}
std::pair<int, int> last_page(int rows, int total) {
    return {std::max(0, total - rows), std::min(rows, total)};
}

// Steps that press a key a number of times that depends on the page size.
Step keys(Qt::Key key, const std::function<int(int rows)>& times,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [=](BigBrowse& b) {
        for (int n = times(visible_rows(b)); n > 0; --n) press(PARENT_LIST, key, modifiers);
    };
}
Step key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return keys(
        k, [](int) { return 1; }, modifiers);
}
Step typed(char c) {
    return [c](BigBrowse&) { type(PARENT_LIST, c); };
}
int page(int rows) {
    return rows;
}
int page_less_one(int rows) {
    return rows - 1;
}

struct PageCase {
    const char* name;
    std::vector<Step> actions;
    Expected expected;
};

class ParentList : public BrowseTest {
  protected:
    // Runs the browse over `ids`, does the actions, then checks the list.
    void check(const std::vector<int32_t>& ids, const PageCase& c) {
        SCOPED_TRACE(c.name);
        ParentListState seen;
        std::vector<Step> steps = c.actions;
        steps.push_back([&](BigBrowse& b) { seen = parent_list_state(b); });
        ASSERT_EQ(run(steps), static_cast<int>(steps.size()));
        auto [first, row] = c.expected(rows_, static_cast<int>(ids.size()));
        EXPECT_EQ(seen, page_of(ids, first, row));
        EXPECT_TRUE(messages.empty());
    }
    // The visible row count, learnt in a first run.
    void learn_rows() {
        run({[&](BigBrowse& b) { rows_ = visible_rows(b); }});
        ASSERT_GE(rows_, 2);
    }
    int rows_ = 0;
};

TEST_F(ParentList, ScrollsPagesAndJumpsThroughManyParents) {
    const std::vector<int32_t> ids = gapped_ids();
    ASSERT_EQ(write_parents(ids), "");
    learn_rows();
    ASSERT_LT(rows_ + 3, static_cast<int>(ids.size()));
    const int total = static_cast<int>(ids.size());
    // Full page-downs from the first page, then the one that meets the end.
    const int full_pages = (total - rows_) / rows_;
    const int short_read = (total - rows_) % rows_;
    const std::vector<PageCase> cases = {
        {"the first refresh shows the first page with row 1 selected",
         {},
         [](int, int) {
             return std::pair{0, 1};
         }},
        {"scroll-down inside the page moves the selection",
         {key(Qt::Key_Down)},
         [](int, int) {
             return std::pair{0, 2};
         }},
        {"scroll-down to the bottom row reads nothing",
         {keys(Qt::Key_Down, page_less_one)},
         [](int rows, int) {
             return std::pair{0, rows};
         }},
        {"scroll-down on the bottom row brings the next record in",
         {keys(Qt::Key_Down, page)},
         [](int rows, int) {
             return std::pair{1, rows};
         }},
        {"scroll-up to the top row reads nothing",
         {keys(Qt::Key_Down, page), keys(Qt::Key_Up, page_less_one)},
         [](int, int) {
             return std::pair{1, 1};
         }},
        {"scroll-up on the top row brings the record before in",
         {keys(Qt::Key_Down, page), keys(Qt::Key_Up, page)},
         [](int, int) {
             return std::pair{0, 1};
         }},
        {"scroll-up at the start of the file changes nothing",
         {key(Qt::Key_Up)},
         [](int, int) {
             return std::pair{0, 1};
         }},
        {"page-down with a full page keeps the selection's place",
         {key(Qt::Key_Down), key(Qt::Key_PageDown)},
         [](int rows, int) {
             return std::pair{rows, 2};
         }},
        {"page-up with a full page keeps the selection's place",
         {key(Qt::Key_Down), key(Qt::Key_PageDown), key(Qt::Key_PageUp)},
         [](int, int) {
             return std::pair{0, 2};
         }},
        {"page-up short of a page stops at the first row",
         {keys(Qt::Key_Down, page), key(Qt::Key_PageUp)},
         [](int, int) {
             return std::pair{0, 1};
         }},
        {"page-down onto a short last page moves the selection by the rest",
         {keys(Qt::Key_PageDown, [=](int) { return full_pages + 1; })},
         [=](int rows, int total) {
             return std::pair{total - rows, 1 + rows - short_read};
         }},
        {"page-down on the last page selects the last row",
         {key(Qt::Key_End, Qt::ControlModifier), keys(Qt::Key_Up, page_less_one),
          key(Qt::Key_PageDown)},
         last_page},
        {"scroll-bottom shows the last page with its last row selected",
         {key(Qt::Key_End, Qt::ControlModifier)},
         last_page},
        {"scroll-down at the end of the file changes nothing",
         {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Down)},
         last_page},
        {"scroll-top shows the first page with row 1 selected",
         {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Home, Qt::ControlModifier)},
         [](int, int) {
             return std::pair{0, 1};
         }},
        {"a digit between two ids jumps to the next parent", {typed('8')}, located(3)},
        {"a digit equal to an id jumps to that parent", {typed('7')}, located(2)},
        {"a letter counts as 0 and jumps to the first parent",
         {key(Qt::Key_End, Qt::ControlModifier), typed('x')},
         located(0)},
        {"a click selects the row",
         {[](BigBrowse&) { click_row(PARENT_LIST, 3); }},
         [](int, int) {
             return std::pair{0, 3};
         }},
        {"a double click changes nothing",
         {key(Qt::Key_Down), [](BigBrowse&) { double_click_row(PARENT_LIST, 2); }},
         [](int, int) {
             return std::pair{0, 2};
         }},
        {"a right click on another row changes nothing",
         {key(Qt::Key_Down), [](BigBrowse&) { click_row(PARENT_LIST, 3, Qt::RightButton); }},
         [](int, int) {
             return std::pair{0, 2};
         }},
    };
    for (const PageCase& c : cases) check(ids, c);
}

TEST_F(ParentList, ShowsAllOfAFewParents) {
    ASSERT_EQ(write_family(), "");
    learn_rows();
    const std::vector<PageCase> cases = {
        {"a digit jumps to the parent with that id", {typed('3')}, located(2)},
        {"a digit above every id shows the last page with its last row selected",
         {typed('9')},
         last_page},
        {"page-down selects the last row", {key(Qt::Key_PageDown)}, last_page},
        {"page-up selects the first row",
         {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_PageUp)},
         [](int, int) {
             return std::pair{0, 1};
         }},
    };
    for (const PageCase& c : cases) check(FAMILY_IDS, c);
}

TEST_F(ParentList, EmptyParentFileShowsNothingAndEveryRequestChangesNothing) {
    ASSERT_EQ(write_parents({}), "");
    PAR.PARENTID = 77;
    PAR.STRING = "left over";
    const std::vector<std::pair<const char*, Step>> requests = {
        {"nothing", [](BigBrowse&) {}},
        {"scroll-down", key(Qt::Key_Down)},
        {"scroll-up", key(Qt::Key_Up)},
        {"page-down", key(Qt::Key_PageDown)},
        {"page-up", key(Qt::Key_PageUp)},
        {"scroll-top", key(Qt::Key_Home, Qt::ControlModifier)},
        {"scroll-bottom", key(Qt::Key_End, Qt::ControlModifier)},
        {"a digit", typed('5')},
        {"a double click", [](BigBrowse&) { double_click_row(PARENT_LIST, 1); }},
    };
    std::vector<Step> steps;
    std::vector<ParentListState> seen;
    for (const auto& request : requests) {
        steps.push_back(request.second);
        steps.push_back([&](BigBrowse& b) { seen.push_back(parent_list_state(b)); });
    }
    steps.push_back([](BigBrowse&) { press_close(); });
    steps.push_back([](BigBrowse&) { ADD_FAILURE() << "the window stayed open after Close"; });
    EXPECT_EQ(run(steps), static_cast<int>(steps.size()) - 1);
    ASSERT_EQ(seen.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].first);
        EXPECT_EQ(seen[i], ParentListState{});
    }
    EXPECT_TRUE(messages.empty());
}

// The parent of tree 1's first child row, read back through the row's position.
int32_t tree1_parent(const BigBrowse& b) {
    if (b.TEST_tree1_queue().records() < 2)
        return 0;
    EXPECT_EQ(rt_file_reget(CHILD1, b.TEST_tree1_queue().entry(2).POSITION.view()), 0);
    return CH1.PARENTID;
}

TEST_F(ParentList, TheSelectedParentDecidesTheTrees) {
    ASSERT_EQ(write_family(), "");
    std::vector<int32_t> parents;
    auto note = [&](BigBrowse& b) { parents.push_back(tree1_parent(b)); };
    run({note, [](BigBrowse&) { click_row(PARENT_LIST, 3); }, note,
         [](BigBrowse&) { click_row(PARENT_LIST, 2, Qt::RightButton); }, note,
         [](BigBrowse&) { double_click_row(PARENT_LIST, 3); }, note, key(Qt::Key_Up), note});
    // A right click keeps the trees of the current row, and so does a double click.
    EXPECT_EQ(parents, (std::vector<int32_t>{1, 3, 3, 3, 2}));
}

TEST_F(ParentList, RegainingFocusRebuildsThePageAroundTheCurrentParent) {
    std::vector<int32_t> ids = gapped_ids();
    ASSERT_EQ(write_parents(ids), "");
    learn_rows();
    const int total = static_cast<int>(ids.size());
    auto gain_focus = [](BigBrowse&) { rt_post_event(rt::EVENT_GAIN_FOCUS); };
    // The current parent after scrolling one record past the first page
    // becomes the first row of the rebuilt page.
    check(ids, {"the current parent starts the page",
                {keys(Qt::Key_Down, page), gain_focus},
                located(rows_)});

    struct DeleteCase {
        const char* name;
        Step to_current;
        int current;  // index of the current parent, whose record is deleted
        Expected expected;
    };
    const std::vector<DeleteCase> cases = {
        {"after the current parent was deleted the next one is shown", key(Qt::Key_Down), 1,
         located(1)},
        {"after the last parent was deleted the last page is shown",
         key(Qt::Key_End, Qt::ControlModifier), total - 1, last_page},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write_parents(ids), "");
        std::vector<int32_t> left = ids;
        left.erase(left.begin() + c.current);
        const int32_t gone = ids[static_cast<std::size_t>(c.current)];
        check(left, {c.name,
                     {c.to_current,
                      [gone](BigBrowse&) {
                          run_sql(PARENT,
                                  "DELETE FROM records WHERE PARENTID = " + std::to_string(gone));
                      },
                      gain_focus},
                     c.expected});
    }
}

// The list's scroll bar as a user and a screen reader see it: its thumb's
// value, and the value the reader is told.
std::pair<int, double> scroll_bar() {
    QWidget* list = rt::ui::control_widget(rt::ui::current_window_handle(), PARENT_LIST);
    auto* bar = list != nullptr
                    ? list->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
    if (bar == nullptr)
        return {-1, -1};
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar);
    const QAccessibleValueInterface* value = reader != nullptr ? reader->valueInterface() : nullptr;
    return {bar->value(), value != nullptr ? value->currentValue().toDouble() : -1};
}

TEST_F(ParentList, TheScrollBarShowsWhereThePageIsInTheFile) {
    constexpr std::pair<int, double> START{0, 0}, INSIDE{50, 50}, END{100, 100};
    ASSERT_EQ(write_parents(gapped_ids()), "");
    std::vector<std::pair<int, double>> seen;
    const Step note = [&](BigBrowse&) { seen.push_back(scroll_bar()); };
    run({note, keys(Qt::Key_Down, page), note, key(Qt::Key_PageUp), note,
         key(Qt::Key_End, Qt::ControlModifier), note, key(Qt::Key_Up), note, keys(Qt::Key_Up, page),
         note, key(Qt::Key_Home, Qt::ControlModifier), note, typed('9'), note});
    // The first page; one record past it; back on the first page (the fill
    // met the start); the last page; the selection up inside it; a page
    // further up; the first page again; parent 10 located, inside.
    EXPECT_EQ(seen, (std::vector<std::pair<int, double>>{START, INSIDE, START, END, END, INSIDE,
                                                         START, INSIDE}));

    // A file that fits in one page (the list shows two rows at least): at its
    // start, and at its end too.
    ASSERT_EQ(write_parents({1, 2}), "");
    seen.clear();
    run({note, key(Qt::Key_Down), note});
    EXPECT_EQ(seen, (std::vector<std::pair<int, double>>{START, START}));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace browse_test
