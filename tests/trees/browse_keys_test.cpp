// The trees inside the running browse window: Ctrl+Right and Ctrl+Left on a
// tree list open and close the selected row's branch as its expand box does,
// other keys on the trees do nothing, and the selected row is found again by
// its record when the window regains the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <vector>

#include "data/dictionary.h"
#include "runtime/ui/test_hooks.h"
#include "tests/support/browse_script.h"
#include "tests/trees/trees_fixture.h"

namespace trees_test {
namespace {

class BrowseKeysTest : public TreesTest {
  protected:
    // Runs the browse procedure with the steps; every step runs.
    void run_browse(const std::vector<testing_support::Step>& steps) {
        BigBrowse b;
        EXPECT_EQ(testing_support::run_steps(b, steps), static_cast<int>(steps.size()));
    }

    static QTreeView* view(BigBrowse& b, const Tree& tree) {
        QWidget* list = rt::ui::control_widget(b.WINDOW, tree.list);
        return list == nullptr ? nullptr : list->findChild<QTreeView*>();
    }

    // Selects the row of the tree's list and presses Ctrl and the arrow key on it.
    static void press(BigBrowse& b, const Tree& tree, int row, Qt::Key key) {
        rt_select(tree.list, row);
        QTreeView* v = view(b, tree);
        ASSERT_NE(v, nullptr);
        QTest::keyClick(v, key, Qt::ControlModifier);
    }
};

TEST_F(BrowseKeysTest, CtrlArrowsOpenAndCloseTheSelectedRow) {
    ASSERT_EQ(write_small_family(), "");
    for (const Tree* tree : TREES) {
        SCOPED_TRACE(tree->label);
        std::vector<Shown> loaded, leaf_opened, leaf_closed, child_opened, child_closed;
        auto rows = [tree](std::vector<Shown>& into) {
            return [tree, &into](BigBrowse& b) { into = tree->rows(b); };
        };
        PAR.PARENTID = 1;
        run_browse({
            rows(loaded),
            [tree](BigBrowse& b) { press(b, *tree, 2, Qt::Key_Right); },
            rows(leaf_opened),
            [tree](BigBrowse& b) { press(b, *tree, 2, Qt::Key_Left); },
            rows(leaf_closed),
            [tree](BigBrowse& b) { press(b, *tree, 3, Qt::Key_Right); },
            rows(child_opened),
            [tree](BigBrowse& b) { press(b, *tree, 3, Qt::Key_Left); },
            rows(child_closed),
        });
        ASSERT_EQ(loaded.size(), 4u);
        EXPECT_EQ(loaded[1].level, 1);
        ASSERT_EQ(leaf_opened.size(), 4u);
        EXPECT_EQ(leaf_opened[1].level, 1);
        EXPECT_EQ(leaf_opened[1].loaded, 1);
        ASSERT_EQ(leaf_closed.size(), 4u);
        EXPECT_EQ(leaf_closed[1].level, -1);
        EXPECT_EQ(leaf_closed[1].loaded, 0);
        ASSERT_EQ(child_opened.size(), 5u);
        EXPECT_EQ(child_opened[2].level, 1);
        EXPECT_EQ(child_opened[3].record, (Path{1, 2, 1}));
        EXPECT_EQ(child_opened[3].level, -2);
        EXPECT_EQ(child_closed.size(), 4u);
        EXPECT_EQ(child_closed[2].level, -1);
    }
}

TEST_F(BrowseKeysTest, RightClicksAndDoubleClicksOnATreeChangeNothing) {
    ASSERT_EQ(write_small_family(), "");
    std::vector<Shown> before, after;
    PAR.PARENTID = 1;
    run_browse({
        [&](BigBrowse& b) { before = TREE_1.rows(b); },
        [&](BigBrowse& b) {
            rt_select(TREE_1.list, 3);
            QTreeView* v = view(b, TREE_1);
            ASSERT_NE(v, nullptr);
            const QPoint row = v->visualRect(v->model()->index(2, 0)).center();
            QTest::mouseClick(v->viewport(), Qt::RightButton, {}, row);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, row);
        },
        [&](BigBrowse& b) { after = TREE_1.rows(b); },
    });
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(after, before);
}

// Another writer adds a child above the selected row while the window is in
// the background; on regaining the focus the window reloads the tree and
// selects the same record's row, now one further down.
TEST_F(BrowseKeysTest, SelectionFollowsItsRecordAcrossARegainOfFocus) {
    ASSERT_EQ(write_small_family(), "");
    int selected_before = 0, selected_after = 0;
    std::vector<Shown> reloaded;
    PAR.PARENTID = 1;
    run_browse({
        [](BigBrowse& b) { press(b, TREE_1, 3, Qt::Key_Right); },
        [](BigBrowse& b) { press(b, TREE_1, 4, Qt::Key_Right); },
        [&](BigBrowse&) {
            selected_before = rt_choice(TREE_1.list);
            CH1.PARENTID = 1;
            CH1.CHILDID = 0;
            CH1.STRING = "NEW";
            EXPECT_EQ(rt_file_append(CHILD1), 0);
            rt_post_event(rt::EVENT_GAIN_FOCUS);
        },
        [&](BigBrowse& b) {
            selected_after = rt_choice(TREE_1.list);
            reloaded = TREE_1.rows(b);
        },
    });
    EXPECT_EQ(selected_before, 4);
    const int n = trees_test::row_of(reloaded, {1, 2, 1});
    EXPECT_EQ(n, 5);
    EXPECT_EQ(selected_after, n);
    ASSERT_EQ(reloaded.size(), 7u);
    EXPECT_EQ(reloaded[static_cast<std::size_t>(n - 1)].loaded, 1);
}

// With the title rows selected nothing is selected again after the reload:
// selecting a row also focuses its list, so the focus stays on the parent list.
TEST_F(BrowseKeysTest, TitleRowSelectionIsNotRestoredOnRegainOfFocus) {
    ASSERT_EQ(write_small_family(), "");
    bool tree_focused = true, parent_focused = false;
    PAR.PARENTID = 1;
    run_browse({
        [](BigBrowse&) {
            rt_select(TREE_1.list, 1);
            rt_select(TREE_2.list, 1);
            rt_select(PARENT_LIST);
            rt_post_event(rt::EVENT_GAIN_FOCUS);
        },
        [&](BigBrowse& b) {
            QWidget* focus = QApplication::focusWidget();
            auto inside = [&](int control) {
                QWidget* list = rt::ui::control_widget(b.WINDOW, control);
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
