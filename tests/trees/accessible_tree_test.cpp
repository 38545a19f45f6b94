// The trees as a screen reader meets them in the running browse window:
// each row's cell tells its text, its level and whether its branch is open
// or closed, and offers Expand or Collapse, which open and close the branch
// through the program as Ctrl+Right and Ctrl+Left do; no accessible call
// changes a list's selection; a branch opening or closing is told from its
// row; and reloading the trees while the parent list has the focus moves no
// reader to a tree.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/row_delegate.h"
#include "tests/support/browse_fixture.h"
#include "tests/trees/tree_files.h"
#include "tests/trees/tree_view.h"

namespace trees_test {
namespace {

// What a reader is told of one row's cell.
struct ReadRow {
    std::string name, description;
    bool expandable = false, expanded = false, collapsed = false;
    QStringList actions;
    bool operator==(const ReadRow&) const = default;
};

void PrintTo(const ReadRow& r, std::ostream* out) {
    *out << '[' << r.name << "] " << r.description << (r.expandable ? " expandable" : "")
         << (r.expanded ? " expanded" : "") << (r.collapsed ? " collapsed" : "") << " actions "
         << r.actions.join(',').toStdString();
}

QAccessibleInterface* list_interface(int list) {
    return QAccessible::queryAccessibleInterface(testing_support::list_view(list));
}

QAccessibleActionInterface* actions_of(int list, int row) {
    QAccessibleInterface* cell = list_interface(list)->tableInterface()->cellAt(row, 0);
    return cell != nullptr ? cell->actionInterface() : nullptr;
}

// Every row of the tree's list as a reader reads it, through the list's
// children as a reader walks them.
std::vector<ReadRow> read_tree(int list) {
    std::vector<ReadRow> rows;
    QAccessibleInterface* tree = list_interface(list);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->childCount(), tree->tableInterface()->rowCount());
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* cell = tree->child(i);
        if (cell == nullptr) {
            ADD_FAILURE() << "no cell " << i;
            break;
        }
        EXPECT_EQ(tree->indexOfChild(cell), i);
        EXPECT_EQ(cell->role(), QAccessible::TreeItem);
        const QAccessible::State s = cell->state();
        rows.push_back({cell->text(QAccessible::Name).toStdString(),
                        cell->text(QAccessible::Description).toStdString(), bool(s.expandable),
                        bool(s.expanded), bool(s.collapsed),
                        cell->actionInterface() != nullptr ? cell->actionInterface()->actionNames()
                                                           : QStringList{"none"}});
    }
    return rows;
}

// The row texts as the queue holds them, as a reader is told them.
std::string told(const Shown& row) {
    return QString::fromStdString(row.display).trimmed().toStdString();
}

const QStringList EXPAND{"Expand"}, COLLAPSE{"Collapse"};

class AccessibleTrees : public testing_support::BrowseTest {};

TEST_F(AccessibleTrees, RowsTellLevelsAndBranchesAndTheirActionsRunTheProgramsRoutines) {
    ASSERT_EQ(write_family(), "");
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        // Child (1, 2) opened from the keyboard, for comparison.
        std::vector<Shown> by_keys;
        std::vector<std::pair<int32_t, std::string>> open_by_keys;
        run({[&](BigBrowse&) { testing_support::click_row(tree->list, 3); },
             [&](BigBrowse&) {
                 testing_support::press(tree->list, Qt::Key_Right, Qt::ControlModifier);
             },
             [&](BigBrowse& b) {
                 by_keys = tree->rows(b);
                 for (int n = 1; n <= tree->expanded(b).records(); ++n)
                     open_by_keys.emplace_back(tree->expanded(b).entry(n).LEVEL,
                                               tree->expanded(b).entry(n).POSITION.str());
             }});

        std::vector<ReadRow> before, after, closed;
        std::vector<Shown> by_action;
        std::vector<std::pair<int32_t, std::string>> open_by_action;
        bool refused = false, selection_kept = false;
        run({[&](BigBrowse&) {
                 before = read_tree(tree->list);
                 // Selecting through the table interface is refused.
                 QAccessibleInterface* parents = list_interface(PARENT_LIST);
                 const int parent_row = rt_choice(PARENT_LIST);
                 const int tree_row = rt_choice(tree->list);
                 refused = !parents->tableInterface()->selectRow(2) &&
                           !list_interface(tree->list)->tableInterface()->selectRow(2);
                 selection_kept =
                     rt_choice(PARENT_LIST) == parent_row && rt_choice(tree->list) == tree_row;
                 QAccessibleActionInterface* actions = actions_of(tree->list, 2);
                 ASSERT_NE(actions, nullptr);
                 actions->doAction("Expand");
             },
             [&](BigBrowse& b) {
                 after = read_tree(tree->list);
                 by_action = tree->rows(b);
                 for (int n = 1; n <= tree->expanded(b).records(); ++n)
                     open_by_action.emplace_back(tree->expanded(b).entry(n).LEVEL,
                                                 tree->expanded(b).entry(n).POSITION.str());
                 actions_of(tree->list, 2)->doAction("Collapse");
             },
             [&](BigBrowse&) { closed = read_tree(tree->list); }});

        EXPECT_TRUE(refused);
        EXPECT_TRUE(selection_kept);
        // Expand runs what Ctrl+Right runs: the same rows and open branches.
        EXPECT_EQ(by_action, by_keys);
        EXPECT_EQ(open_by_action, open_by_keys);
        ASSERT_EQ(by_action.size(), 9u);

        // Before: the title row open over four closed children.
        std::vector<ReadRow> expected_before = {{"Child", "level 1", true, true, false, COLLAPSE}};
        for (int child = 1; child <= 4; ++child)
            expected_before.push_back({"", "level 2", true, false, true, EXPAND});
        // After: child (1, 2) open over its four closed grandchildren.
        std::vector<ReadRow> expected_after = {
            expected_before[0], expected_before[1], {"", "level 2", true, true, false, COLLAPSE}};
        for (int grand = 1; grand <= 4; ++grand)
            expected_after.push_back({"", "level 3", true, false, true, EXPAND});
        expected_after.push_back(expected_before[3]);
        expected_after.push_back(expected_before[4]);
        // The cells name the rows the queue holds: after the expand rows 0
        // to 8; before it the title, children (1, 1), (1, 2), (1, 3), (1, 4).
        for (std::size_t r = 0; r < expected_after.size(); ++r)
            expected_after[r].name = told(by_action[r]);
        const std::size_t rows_before[] = {0, 1, 2, 7, 8};
        for (std::size_t r = 0; r < expected_before.size(); ++r)
            expected_before[r].name = told(by_action[rows_before[r]]);
        EXPECT_EQ(before, expected_before);
        EXPECT_EQ(after, expected_after);
        EXPECT_EQ(closed, expected_before);
    }
    EXPECT_TRUE(messages.empty());
}

// The objects that readers were told have the focus: a widget, or the list
// whose cell has it.
std::vector<QObject*> focus_events;

void note_focus(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus)
        return;
    QObject* object = event->object();
    if (object == nullptr) {
        QAccessibleInterface* cell = event->accessibleInterface();
        QAccessibleInterface* list = cell != nullptr ? cell->parent() : nullptr;
        object = list != nullptr ? list->object() : nullptr;
    }
    focus_events.push_back(object);
}

// The branch states readers were told changed: the row (from 0) of the
// cell told and whether its branch is open now.
std::vector<std::pair<int, bool>> branch_events;

void note_branch(QAccessibleEvent* event) {
    if (event->type() != QAccessible::StateChanged ||
        !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().expanded)
        return;
    QAccessibleInterface* cell = event->accessibleInterface();
    if (cell == nullptr || cell->tableCellInterface() == nullptr) {
        branch_events.emplace_back(-1, false);
        return;
    }
    branch_events.emplace_back(cell->tableCellInterface()->rowIndex(), cell->state().expanded);
}

// A click on the expand box of row n (from 0) of a tree list.
void click_box(int list, int row) {
    QAbstractItemView* view = testing_support::list_view(list);
    const QModelIndex index = view->model()->index(row, 0);
    const QRect box = rt::ui::RowDelegate::box_rect(view->visualRect(index),
                                                    index.data(rt::ui::LEVEL_ROLE).toInt(), view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Opening or closing a branch, however it is asked for, is told from the
// row's cell, alive then, with its new state.
TEST_F(AccessibleTrees, ABranchOpeningOrClosingIsToldFromItsRow) {
    if (!QAccessible::isActive())
        GTEST_SKIP() << "no accessibility on this platform";
    ASSERT_EQ(write_family(), "");
    const Tree& tree = *TREES[0];
    const struct {
        const char* how;
        std::function<void()> ask;
        bool open;
    } cases[] = {
        {"Ctrl+Right",
         [&] { testing_support::press(tree.list, Qt::Key_Right, Qt::ControlModifier); }, true},
        {"Ctrl+Left", [&] { testing_support::press(tree.list, Qt::Key_Left, Qt::ControlModifier); },
         false},
        {"the box opened", [&] { click_box(tree.list, 2); }, true},
        {"the box closed", [&] { click_box(tree.list, 2); }, false},
        {"Expand", [&] { actions_of(tree.list, 2)->doAction("Expand"); }, true},
        {"Collapse", [&] { actions_of(tree.list, 2)->doAction("Collapse"); }, false},
    };
    std::vector<testing_support::Step> steps = {
        [&](BigBrowse&) { testing_support::click_row(tree.list, 3); }};
    std::vector<std::vector<std::pair<int, bool>>> told;
    for (const auto& c : cases) {
        steps.push_back([&](BigBrowse&) {
            branch_events.clear();
            c.ask();
        });
        steps.push_back([&](BigBrowse&) {
            // Readers are told once control is back in the event loop.
            QCoreApplication::processEvents();
            told.push_back(branch_events);
        });
    }
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(note_branch);
    run(steps);
    QAccessible::installUpdateHandler(previous);
    ASSERT_EQ(told.size(), std::size(cases));
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE(cases[i].how);
        EXPECT_EQ(told[i], (std::vector<std::pair<int, bool>>{{2, cases[i].open}}));
    }
}

TEST_F(AccessibleTrees, ReloadingTheTreesMovesNoReaderAwayFromTheParentList) {
    // Readers are told of changes only while accessibility is active: on a
    // display whose accessibility bus is running (on_a_display.sh), once the
    // program has reached it; never offscreen.
    QElapsedTimer waited;
    waited.start();
    while (QGuiApplication::platformName() != "offscreen" && !QAccessible::isActive() &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!QAccessible::isActive())
        GTEST_SKIP() << "no accessibility on this platform";
    ASSERT_EQ(write_family(), "");
    focus_events.clear();
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(note_focus);
    std::vector<QObject*> lists;
    bool focused = false;
    run({[&](BigBrowse&) {
             for (int list : {PARENT_LIST, TREE1_LIST, TREE2_LIST})
                 lists.push_back(testing_support::list_view(list));
             testing_support::list_view(TREE1_LIST)
                 ->setCurrentIndex(testing_support::list_view(TREE1_LIST)->model()->index(2, 0));
             // The keyboard in the parent list, its window active on the
             // display (which takes a moment there).
             QAbstractItemView* parents = testing_support::list_view(PARENT_LIST);
             parents->activateWindow();
             (void)QTest::qWaitForWindowActive(parents->window(), 3000);
             parents->setFocus();
             focused = parents->hasFocus();
             focus_events.clear();
             testing_support::press(PARENT_LIST, Qt::Key_Down);
         },
         [&](BigBrowse& b) { EXPECT_EQ(PAR.PARENTID, 2) << b.TEST_current_row(); }});
    QAccessible::installUpdateHandler(previous);
    ASSERT_EQ(lists.size(), 3u);
    if (!focused)
        GTEST_SKIP() << "the window could not be made active on this display";
    EXPECT_FALSE(focus_events.empty()) << "the parent list's reader follows its new row";
    for (QObject* object : focus_events) EXPECT_EQ(object, lists[0]);
}

}  // namespace
}  // namespace trees_test
