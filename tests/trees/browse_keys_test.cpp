// The trees inside the running browse window, as one table of user scripts
// played on both trees: Ctrl+Right and Ctrl+Left on a tree list open and
// close the selected row's branch as its expand box does (also on a row
// without children), right clicks and double clicks on the trees do nothing,
// and the window that regains the focus shows its trees as the user left them,
// with the same row selected: no other program can have changed their files.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "runtime/ui/test_hooks.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_files.h"
#include "tests/trees/tree_files.h"
#include "tests/trees/tree_view.h"

namespace trees_test {
namespace {

// What a tree shows: each row's level and open flag, the list's selected
// row and the tree's row variable (TREE1ROW or TREE2ROW).
struct TreeState {
    std::vector<int32_t> levels;
    std::vector<int16_t> loaded;
    int selected = 0;
    int32_t row = 0;
    bool operator==(const TreeState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TreeState& t) {
    out << "levels [";
    for (int32_t l : t.levels) out << ' ' << l;
    out << " ] loaded [";
    for (int16_t l : t.loaded) out << ' ' << l;
    return out << " ] selected " << t.selected << " row " << t.row;
}

// A user's action on the tree's list, or a look at it (note).
using Action = std::function<void(BigBrowse&, const Tree&)>;

Action click(int row) {
    return [row](BigBrowse&, const Tree& t) { click_row(t.list, row); };
}
Action right_click(int row) {
    return [row](BigBrowse&, const Tree& t) { click_row(t.list, row, Qt::RightButton); };
}
Action double_click(int row) {
    return [row](BigBrowse&, const Tree& t) { double_click_row(t.list, row); };
}
Action ctrl(Qt::Key key) {
    return [key](BigBrowse&, const Tree& t) { press(t.list, key, Qt::ControlModifier); };
}
const Action gain_focus = [](BigBrowse&, const Tree&) { rt_post_event(rt::EVENT_GAIN_FOCUS); };
// Another program tries to add child (1,0), above every child of parent 1, to
// the tree's child file while the browse holds it. Its write is refused (the
// browse holds its files with write denied to others) and the file keeps its
// bytes.
const Action another_program_adds_child = [](BigBrowse&, const Tree& t) {
    const std::string name = rt_file_name(*t.files[1]);
    const std::string before = testing_support::file_bytes(name);
    const testing_support::ChildResult result = testing_support::run_in_child([&] {
        testing::TestPartResultArray failures;
        int changed = 0;
        {
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            changed = testing_support::run_sql(
                name, "INSERT INTO records (PARENTID, CHILDID, STRING) VALUES (1, 0, 'NEW')");
        }
        std::fprintf(stderr, "changed %d: %s", changed,
                     failures.size() > 0 ? failures.GetTestPartResult(0).message() : "");
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error.rfind("changed 0: ", 0), 0u) << result.standard_error;
    EXPECT_NE(result.standard_error.find("database is locked"), std::string::npos)
        << result.standard_error;
    EXPECT_EQ(testing_support::file_bytes(name), before);
};
// Marks where the tree's state is taken.
const Action note = nullptr;

// Which record a row shows at one of the states taken.
struct ShownRecord {
    std::size_t state;
    int row;
    Path record;
};

struct Script {
    const char* name;
    bool small_family;  // else the generated family
    std::vector<Action> actions;
    std::vector<TreeState> states;  // one per note
    std::vector<ShownRecord> records;
};

const std::vector<int32_t> CLOSED = {0, -1, -1, -1, -1};
const std::vector<int16_t> NONE_OPEN = {0, 0, 0, 0, 0};
const std::vector<int32_t> SECOND_OPEN = {0, 1, -2, -2, -2, -2, -1, -1, -1};
const std::vector<int16_t> SECOND_LOADED = {0, 1, 0, 0, 0, 0, 0, 0, 0};
// Child 1's branch and grandchild (1,1,1)'s open.
const std::vector<int32_t> GREATS_OPEN = {0, 1, 2, 3, 3, 3, 3, -2, -2, -2, -1, -1, -1};
const std::vector<int16_t> GREATS_LOADED = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::vector<int32_t> with(std::vector<int32_t> levels, std::size_t at, int32_t level) {
    levels[at] = level;
    return levels;
}

const std::vector<Script> SCRIPTS = {
    {"Ctrl+arrows on a row without children and on a branch; other clicks do nothing",
     true,
     {note, click(2), ctrl(Qt::Key_Right), note, ctrl(Qt::Key_Left), note, click(3),
      ctrl(Qt::Key_Right), note, ctrl(Qt::Key_Left), note, right_click(4), double_click(3), note},
     {{{0, 1, -1, -1}, {0, 0, 0, 0}, 1, 0},
      {{0, 1, -1, -1}, {0, 1, 0, 0}, 2, 2},
      {{0, -1, -1, -1}, {0, 0, 0, 0}, 2, 2},
      {{0, -1, 1, -2, -1}, {0, 0, 1, 0, 0}, 3, 3},
      {{0, -1, -1, -1}, {0, 0, 0, 0}, 3, 3},
      {{0, -1, -1, -1}, {0, 0, 0, 0}, 3, 3}},
     {{3, 4, {1, 2, 1}}}},
    {"Ctrl+arrows on the generated family; right clicks and double clicks do nothing",
     false,
     {note, click(2), note, ctrl(Qt::Key_Right), note, right_click(4), note, double_click(2), note,
      ctrl(Qt::Key_Left), note},
     {{CLOSED, NONE_OPEN, 1, 0},
      {CLOSED, NONE_OPEN, 2, 2},
      {SECOND_OPEN, SECOND_LOADED, 2, 2},
      {SECOND_OPEN, SECOND_LOADED, 2, 2},
      {SECOND_OPEN, SECOND_LOADED, 2, 2},
      {CLOSED, NONE_OPEN, 2, 2}},
     {}},
    // Regaining the focus keeps each tree as the user left it: the open
    // branches stay open, and a great-grandchild row closed from the
    // keyboard keeps its level -3, with the same row selected.
    {"regaining the focus keeps the trees and their selected rows",
     false,
     {click(3),
      gain_focus,
      note,
      click(2),
      ctrl(Qt::Key_Right),
      click(4),
      gain_focus,
      note,
      click(2),
      ctrl(Qt::Key_Left),
      gain_focus,
      note,
      ctrl(Qt::Key_Right),
      click(3),
      ctrl(Qt::Key_Right),
      click(4),
      ctrl(Qt::Key_Right),
      ctrl(Qt::Key_Left),
      note,
      gain_focus,
      note},
     {{CLOSED, NONE_OPEN, 3, 3},
      {SECOND_OPEN, SECOND_LOADED, 4, 4},
      {CLOSED, NONE_OPEN, 2, 2},
      {with(GREATS_OPEN, 3, -3), GREATS_LOADED, 4, 4},
      {with(GREATS_OPEN, 3, -3), GREATS_LOADED, 4, 4}},
     {{4, 4, {1, 1, 1, 1}}}},
    {"no other program can change the files while the browse holds them",
     true,
     {click(3), ctrl(Qt::Key_Right), click(4), ctrl(Qt::Key_Right), note,
      another_program_adds_child, gain_focus, note},
     {{{0, 1, 1, 2, 3, -1}, {0, 0, 1, 1, 0, 0}, 4, 4},
      {{0, 1, 1, 2, 3, -1}, {0, 0, 1, 1, 0, 0}, 4, 4}},
     {{0, 4, {1, 2, 1}}, {1, 4, {1, 2, 1}}}},
};

class TreesInTheWindow : public testing_support::BrowseTest {};

TEST_F(TreesInTheWindow, ScriptsOnBothTrees) {
    for (const Script& script : SCRIPTS) {
        for (const Tree* tree : TREES) {
            SCOPED_TRACE(std::string(script.name) + ", " + tree->label);
            ASSERT_EQ(script.small_family ? write_small_family() : write_family(), "");
            std::vector<TreeState> states;
            std::vector<std::vector<Shown>> shown;
            std::vector<testing_support::Step> steps;
            for (const Action& action : script.actions) {
                steps.push_back([&, action](BigBrowse& b) {
                    if (action) {
                        action(b, *tree);
                        return;
                    }
                    shown.push_back(tree->rows(b));
                    TreeState state;
                    for (const Shown& row : shown.back()) {
                        state.levels.push_back(row.level);
                        state.loaded.push_back(row.loaded);
                    }
                    state.selected = rt_choice(tree->list);
                    state.row = tree->row(b);
                    states.push_back(state);
                });
            }
            PAR.PARENTID = 1;
            EXPECT_EQ(run(steps), static_cast<int>(steps.size()));
            EXPECT_EQ(states, script.states);
            for (const ShownRecord& r : script.records) {
                ASSERT_LT(r.state, shown.size());
                EXPECT_EQ(row_of(shown[r.state], r.record), r.row) << "state " << r.state;
            }
            EXPECT_TRUE(messages.empty());
        }
    }
}

// With the title rows selected nothing is selected again after the reload:
// selecting a row also focuses its list, so the focus stays on the parent list.
TEST_F(TreesInTheWindow, TitleRowSelectionIsNotRestoredOnRegainOfFocus) {
    ASSERT_EQ(write_small_family(), "");
    bool tree_focused = true, parent_focused = false;
    PAR.PARENTID = 1;
    run({
        [](BigBrowse&) {
            rt_select(TREE_1.list, 1);
            rt_select(TREE_2.list, 1);
            rt_select(PARENT_LIST);
            rt_post_event(rt::EVENT_GAIN_FOCUS);
        },
        [&](BigBrowse& b) {
            QWidget* focus = QApplication::focusWidget();
            auto inside = [&](int control) {
                QWidget* list = rt::ui::control_widget(b.TEST_window(), control);
                return focus != nullptr && list != nullptr &&
                       (focus == list || list->isAncestorOf(focus));
            };
            tree_focused = inside(TREE_1.list) || inside(TREE_2.list);
            parent_focused = inside(PARENT_LIST);
        },
    });
    EXPECT_TRUE(parent_focused);
    EXPECT_FALSE(tree_focused);
}

}  // namespace
}  // namespace trees_test
