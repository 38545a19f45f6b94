// A user's whole session, in this process with the program's real widgets:
// MAIN's frame, "Generate Data" chosen from its menu, "Browse All", clicks on
// parents, paging, a typed digit, branches opened and closed with the mouse
// and with Ctrl+Right / Ctrl+Left, the window deactivated and activated
// again, Close, and "Exit". Each step runs when an event loop waits, checks
// what the user sees and what the files hold, and then acts.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/row_delegate.h"
#include "runtime/ui/test_hooks.h"
#include "shell/main_frame.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/frame_menus.h"
#include "tests/support/stored_files.h"

namespace session_test {
namespace {

// One row of a list as the user sees it: its text and its signed level.
struct Row {
    std::string text;
    int level = 0;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << '{' << row.level << " '" << row.text << "'}";
}

// The rows of a list of the current window, text from the given column.
std::vector<Row> shown_rows(int control, int column) {
    std::vector<Row> rows;
    QAbstractItemView* view = testing_support::list_view(control);
    if (view == nullptr)
        return rows;
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // Trailing blanks are not seen.
        std::string text = model->index(r, column).data().toString().toStdString();
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back({text, model->index(r, 0).data(rt::ui::LEVEL_ROLE).toInt()});
    }
    return rows;
}

std::vector<std::string> parent_texts() {
    std::vector<std::string> texts;
    for (const Row& row : shown_rows(PARENT_LIST, 1)) texts.push_back(row.text);
    return texts;
}

// What a tree must show for the parent: its title, the children, under the
// open child (0: none) its grandchildren, under the open grandchild of it its
// great-grandchildren.
std::vector<Row> tree_of(const char* title, int parent, int open_child = 0, int open_grand = 0) {
    const std::string id = std::string("  ") + std::to_string(parent) + "    ";
    std::vector<Row> rows{{title, 0}};
    for (int c = 1; c <= 4; ++c) {
        const std::string child = 'P' + std::to_string(parent) + 'C' + std::to_string(c);
        rows.push_back({id + child, c == open_child ? 1 : -1});
        if (c != open_child)
            continue;
        for (int g = 1; g <= 4; ++g) {
            const std::string grand = child + 'G' + std::to_string(g);
            rows.push_back({id + grand, g == open_grand ? 2 : -2});
            if (g != open_grand)
                continue;
            for (int t = 1; t <= 4; ++t) rows.push_back({id + grand + 'T' + std::to_string(t), 3});
        }
    }
    return rows;
}

const char* const TREE1_TITLE = "Child 1 Lineage Tree";
const char* const TREE2_TITLE = "Child 2  Lineage Tree";

// The pages of the four parents the list can show: the first one, and the
// one that ends with the last parent. With four rows or more both hold all.
enum class Page { FIRST, LAST };

std::vector<std::string> page_texts(Page page) {
    const int rows = rt_property_number(
        rt_get_property(rt::ui::current_window_handle(), PARENT_LIST, rt::PROP_VISIBLE_ROWS));
    // The session pages from a row below the first and back: three rows at least.
    EXPECT_GE(rows, 3);
    const int first = page == Page::FIRST ? 1 : std::max(1, 5 - rows);
    std::vector<std::string> texts;
    for (int id = first; id <= std::min(4, first + rows - 1); ++id)
        texts.push_back('P' + std::to_string(id));
    return texts;
}

// Checks what the browse window shows: the page of parents with the parent's
// row selected and the parent in the record buffer, and both trees.
void expect_browse(Page page, int parent, const std::vector<Row>& tree1,
                   const std::vector<Row>& tree2) {
    const std::vector<std::string> texts = page_texts(page);
    EXPECT_EQ(parent_texts(), texts);
    const auto row = std::find(texts.begin(), texts.end(), 'P' + std::to_string(parent));
    ASSERT_NE(row, texts.end());
    EXPECT_EQ(rt_choice(PARENT_LIST), row - texts.begin() + 1);
    EXPECT_EQ(PAR.PARENTID, parent);
    EXPECT_EQ(shown_rows(TREE1_LIST, 0), tree1);
    EXPECT_EQ(shown_rows(TREE2_LIST, 0), tree2);
}

// A click on the expand box of row n (from 1) of a tree.
void click_box(int control, int row) {
    QAbstractItemView* view = testing_support::list_view(control);
    QModelIndex index = view->model()->index(row - 1, 0);
    QPoint box = rt::ui::RowDelegate::box_rect(view->visualRect(index),
                                               index.data(rt::ui::LEVEL_ROLE).toInt(), view)
                     .center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box);
}

using testing_support::generation_of;

struct Step {
    const char* name;
    std::function<void()> run;
};

class Session : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        testing_support::reset_browse_globals();
    }

    // Runs MAIN with the steps, one each time a loop waits; gives how many ran.
    // After the last one (or a step whose checks could not go on) every
    // window still open is asked to close, so the session always ends.
    std::size_t run_main(const std::vector<Step>& steps) {
        std::size_t next = 0;
        testing_support::run_script(MAIN, [&] {
            if (next == steps.size() || HasFatalFailure())
                return false;
            const Step& step = steps[next++];
            SCOPED_TRACE(step.name);
            step.run();
            return true;
        });
        return next;
    }
};

QWidget* current_window() {
    return rt::ui::window_widget(rt::ui::current_window_handle());
}

void choose(const char* item) {
    QAction* action = menu_action(rt::ui::current_window_handle(), "&File", item);
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
}

void expect_use_counts(int32_t uses) {
    for (const testing_support::CountedFile& f : testing_support::counted_files()) {
        EXPECT_EQ(*f.uses, uses) << f.file->label;
        EXPECT_EQ(f.file->state != nullptr, uses > 0) << f.file->label;
    }
}

TEST_F(Session, GenerateBrowseClickPageTypeOpenCloseRefocusCloseAndExit) {
    QWidget other;  // another application's window, to take the focus away
    rt::WindowHandle frame = 0;
    int displays = 0;
    const std::vector<Step> steps = {
        {"the frame is up: Generate Data",
         [&] {
             frame = rt::ui::current_window_handle();
             EXPECT_EQ(current_window()->windowTitle().toStdString(), "Relation Test");
             choose("Generate Data");
         }},
        {"the family is stored: Browse All",
         [&] {
             EXPECT_EQ(rt::ui::current_window_handle(), frame);
             for (rt::FileDecl* file : ALL_FILES) {
                 SCOPED_TRACE(file->label);
                 EXPECT_TRUE(testing_support::read_file(*file) ==
                             testing_support::expected_records(generation_of(*file)));
             }
             choose("Browse All");
         }},
        {"first page and the trees of parent 1: click parent 2",
         [&] {
             EXPECT_EQ(current_window()->windowTitle().toStdString(), "Related File Browse Trees");
             expect_use_counts(1);
             expect_browse(Page::FIRST, 1, tree_of(TREE1_TITLE, 1), tree_of(TREE2_TITLE, 1));
             testing_support::click_row(PARENT_LIST, 2);
         }},
        {"parent 2: Page Down",
         [&] {
             expect_browse(Page::FIRST, 2, tree_of(TREE1_TITLE, 2), tree_of(TREE2_TITLE, 2));
             testing_support::press(PARENT_LIST, Qt::Key_PageDown);
         }},
        {"the last page, its last row: Page Up",
         [&] {
             expect_browse(Page::LAST, 4, tree_of(TREE1_TITLE, 4), tree_of(TREE2_TITLE, 4));
             testing_support::press(PARENT_LIST, Qt::Key_PageUp);
         }},
        {"the first parent: type 3",
         [&] {
             expect_browse(Page::FIRST, 1, tree_of(TREE1_TITLE, 1), tree_of(TREE2_TITLE, 1));
             testing_support::type(PARENT_LIST, '3');
         }},
        {"parent 3: open its first child in tree 1 with the mouse",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3), tree_of(TREE2_TITLE, 3));
             click_box(TREE1_LIST, 2);
         }},
        {"child open: select its second grandchild",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3, 1), tree_of(TREE2_TITLE, 3));
             testing_support::click_row(TREE1_LIST, 4);
         }},
        {"grandchild selected: Ctrl+Right",
         [&] {
             EXPECT_EQ(rt_choice(TREE1_LIST), 4);
             testing_support::press(TREE1_LIST, Qt::Key_Right, Qt::ControlModifier);
         }},
        {"grandchild open: Ctrl+Left",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3, 1, 2), tree_of(TREE2_TITLE, 3));
             EXPECT_EQ(rt_choice(TREE1_LIST), 4);
             testing_support::press(TREE1_LIST, Qt::Key_Left, Qt::ControlModifier);
         }},
        {"grandchild closed: open tree 2's third child with the mouse",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3, 1), tree_of(TREE2_TITLE, 3));
             click_box(TREE2_LIST, 4);
         }},
        {"both branches open: select a grandchild of tree 2, then switch away and back",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3, 1), tree_of(TREE2_TITLE, 3, 3));
             testing_support::click_row(TREE2_LIST, 6);
             QApplication::processEvents();
             displays = rt::ui::times_displayed(rt::ui::current_window_handle());
             QWidget* browse = current_window();
             other.show();
             other.activateWindow();
             QApplication::processEvents();
             browse->activateWindow();
             QApplication::processEvents();
         }},
        {"regained focus: same rows, same selections; close branch 1 by its box",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3, 1), tree_of(TREE2_TITLE, 3, 3));
             EXPECT_EQ(rt_choice(TREE1_LIST), 4);
             EXPECT_EQ(rt_choice(TREE2_LIST), 6);
             // The regained focus refreshed the window.
             EXPECT_GT(rt::ui::times_displayed(rt::ui::current_window_handle()), displays);
             click_box(TREE1_LIST, 2);
         }},
        {"tree 1 closed again: Close",
         [&] {
             expect_browse(Page::LAST, 3, tree_of(TREE1_TITLE, 3), tree_of(TREE2_TITLE, 3, 3));
             testing_support::press_close();
         }},
        {"back in the frame with the browse's files given back: Exit",
         [&] {
             EXPECT_EQ(rt::ui::current_window_handle(), frame);
             expect_use_counts(0);
             EXPECT_EQ(PAR.PARENTID, 3);
             choose("E&xit");
         }},
    };
    EXPECT_EQ(run_main(steps), steps.size());
    EXPECT_EQ(rt::ui::current_window_handle(), 0);
    EXPECT_EQ(rt::ui::times_closed(frame), 1);
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    // Every record is stored for good, whether its file is closed (the
    // browse's seven) or still open: the generator leaves the four files the
    // browse does not use open until the process ends, and then their
    // declarations close them.
    for (rt::FileDecl* file : ALL_FILES) {
        SCOPED_TRACE(file->label);
        const bool browsed =
            file != &GRAND2 && file != &GRAND4 && file != &GREAT2 && file != &GREAT4;
        EXPECT_EQ(file->state == nullptr, browsed);
        EXPECT_EQ(testing_support::stored_rows(rt_file_name(*file)),
                  static_cast<int>(testing_support::expected_records(generation_of(*file)).size()));
    }
}

}  // namespace
}  // namespace session_test
