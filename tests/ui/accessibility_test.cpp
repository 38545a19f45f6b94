// What a screen reader is told, through Qt's accessibility interfaces: the
// names and roles of the browse window's controls, the lists' cell and
// heading texts without padding, the frame's menu tips as descriptions, a
// tree row copied to the clipboard, also after the keyboard left a menu.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "browse/browse_rows.h"
#include "runtime/core/queue.h"
#include "tests/support/browse_script.h"
#include "tests/support/window_fixture.h"

namespace {

// Shows the frame with the browse window in it, filled with one parent and, in each tree, a title
// row and one closed child. The queues are filled by hand, so no data files are needed.
class AccessibilityTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The frame is opened first so that the browse window opens as a document inside it.
        frame_ = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame_);
        parents_.PARENTID = 1;
        parents_.STRING = "P1";
        ASSERT_EQ(rt_queue_append(parents_), 0);
        // The title has level 0 and the closed child -1. The child's text starts with two blanks
        // on purpose: the tests check that they are not read out or copied.
        add_tree(tree2_, "Child 2  Lineage Tree", 0);
        add_tree(tree2_, "  1    P1C1", -1);
        add_tree(tree1_, "Child 1 Lineage Tree", 0);
        add_tree(tree1_, "  1    P1C1", -1);
        browse_ = load("BIGBROWSE$WINDOW", {&parents_, &tree2_, &tree1_});
        rt_window_open(browse_);
        // Lets Qt handle the events still pending from opening the windows before a test queries
        // them.
        QApplication::processEvents();
    }
    template <class Row>
    static void add_tree(rt::Queue<Row>& queue, const char* text, int32_t level) {
        // The fields are set on the queue's own buffer, and the append then makes a row of it. A
        // failing ASSERT leaves this helper but not SetUp, which goes on.
        queue.DISPLAY = text;
        queue.LEVEL = level;
        ASSERT_EQ(rt_queue_append(queue), 0);
    }
    // The interface a reader meets for a control: a list's view, which takes
    // its focus, or the control's widget.
    QAccessibleInterface* control(int number) const {
        QWidget* widget = rt::ui::control_widget(browse_, number);
        if (widget == nullptr)
            return nullptr;
        // For a list, the control's widget is a container around the view, and the roles, cells
        // and headings the tests ask for belong to the view. A control without a view inside is
        // queried itself.
        if (auto* view = widget->findChild<QAbstractItemView*>())
            widget = view;
        return QAccessible::queryAccessibleInterface(widget);
    }

    rt::WindowHandle frame_ = 0, browse_ = 0;
    // The windows get these queues by address, so they are members of the fixture and not locals
    // of SetUp.
    rt::Queue<ParentRow> parents_;
    rt::Queue<Tree2Row> tree2_;
    rt::Queue<Tree1Row> tree1_;
};

TEST_F(AccessibilityTest, EveryControlHasANameOrIsASeparator) {
    const struct {
        int number;
        const char* name;
        QAccessible::Role role;
    } cases[] = {
        {1, "Parent", QAccessible::Table},
        {2, "Child 2  Lineage Tree", QAccessible::Tree},
        {3, "Child 1 Lineage Tree", QAccessible::Tree},
        {4, "", QAccessible::Separator},
        {5, "", QAccessible::Separator},
        {6, "Close", QAccessible::Button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        QAccessibleInterface* iface = control(c.number);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
    }
}

TEST_F(AccessibilityTest, CellsAndHeadingsReadWithoutPadding) {
    // Rows and columns count from 0 here, so row 1 of a tree is the child below the title. Its two
    // leading blanks are gone from the expected text, while the four between the id and the name
    // stay.
    const struct {
        int control, row, column;
        const char* text;
    } cells[] = {
        {1, 0, 0, "1"},         {1, 0, 1, "P1"},        {2, 0, 0, "Child 2  Lineage Tree"},
        {2, 1, 0, "1    P1C1"}, {3, 1, 0, "1    P1C1"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.text);
        QAccessibleInterface* list = control(c.control);
        ASSERT_NE(list, nullptr);
        // Checked apart from the list itself, because an interface without table support gives
        // null here and cellAt could not be called.
        ASSERT_NE(list->tableInterface(), nullptr);
        QAccessibleInterface* cell = list->tableInterface()->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.text);
    }
    std::vector<std::string> headings;
    QAccessibleInterface* parents = control(1);
    for (int i = 0; i < parents->childCount(); ++i) {
        QAccessibleInterface* child = parents->child(i);
        // A list's children hold cells as well as headings, so the headings are picked by role.
        // They are kept in child order, which makes the comparison check the column order too.
        if (child != nullptr && child->role() == QAccessible::ColumnHeader)
            headings.push_back(child->text(QAccessible::Name).toStdString());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Number", "Parent"}));
}

// The action of the frame's menu entry `menu` named `item` (texts with "&").
QAction* menu_action(QWidget* frame, const QString& menu, const QString& item) {
    // The cast is unchecked: `frame` must be the widget of the application frame, a QMainWindow.
    for (QAction* entry : static_cast<QMainWindow*>(frame)->menuBar()->actions()) {
        // An entry without a menu is passed over even if its text fits, since there is nothing to
        // search below it.
        if (entry->text() != menu || entry->menu() == nullptr)
            continue;
        for (QAction* action : entry->menu()->actions())
            if (action->text() == item)
                return action;
    }
    return nullptr;
}

TEST_F(AccessibilityTest, ACopiedTreeRowHasNoPadding) {
    rt_select(2, 2);
    QApplication::clipboard()->clear();
    QAction* copy = menu_action(rt::ui::window_widget(frame_), "&Edit", "&Copy");
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1 P1C1");
}

// Backing out of one menu and copying from another acts on the list that
// had the keyboard, which has it again afterwards: Ctrl+W then closes the
// browse window (its loop ends).
TEST_F(AccessibilityTest, AfterAMenuClosesTheKeysReachTheFocusedListAgain) {
    QWidget* list = rt::ui::control_widget(browse_, 3)->findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    rt::ui::window_widget(frame_)->activateWindow();
    (void)QTest::qWaitForWindowActive(rt::ui::window_widget(frame_), 3000);
    rt_select(3, 2);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    int idle = 0;
    rt::set_idle_hook([&] {
        if (idle++ > 0) {
            ADD_FAILURE() << "Ctrl+W asked nothing";
            return rt_post_event(rt::EVENT_CLOSE_WINDOW);
        }
        testing_support::press_key(Qt::Key_W, Qt::AltModifier);
        testing_support::press_key(Qt::Key_Escape);
        testing_support::press_key(Qt::Key_E, Qt::AltModifier);
        testing_support::press_key(Qt::Key_C);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1 P1C1");
        EXPECT_EQ(QApplication::focusWidget(), list);
        testing_support::press_key(Qt::Key_W, Qt::ControlModifier);
        rt_post_event(rt::EVENT_NONE);  // left over once the close request ends the loop
    });
    EXPECT_EQ(run_loop(), (std::vector<int>{rt::EVENT_OPEN_WINDOW}));
    EXPECT_EQ(idle, 1);
}

TEST_F(AccessibilityTest, MenuTipsAreDescriptionsOfTheirItems) {
    QMenuBar* bar = static_cast<QMainWindow*>(rt::ui::window_widget(frame_))->menuBar();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(iface, nullptr);
    // Every entry of the bar and of its menus, by name: its description and
    // the menu it is in ("" for the bar).
    std::map<std::string, std::pair<std::string, std::string>> seen;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* entry = iface->child(i);
        ASSERT_NE(entry, nullptr);
        const std::string name = entry->text(QAccessible::Name).toStdString();
        // The name is read without the "&" of the menu text, so "&Edit" is stored as "Edit". A
        // name met twice keeps its last entry.
        seen[name] = {entry->text(QAccessible::Description).toStdString(), ""};
        // A bar entry's first child is its menu. An entry with no child leaves this null, and the
        // inner loop then does not run.
        QAccessibleInterface* menu = entry->childCount() > 0 ? entry->child(0) : nullptr;
        for (int j = 0; menu != nullptr && j < menu->childCount(); ++j) {
            QAccessibleInterface* item = menu->child(j);
            // Children with another role, such as separators, are left out, so they add no
            // nameless entries to the map.
            if (item != nullptr && item->role() == QAccessible::MenuItem)
                seen[item->text(QAccessible::Name).toStdString()] = {
                    item->text(QAccessible::Description).toStdString(), name};
        }
    }
    const struct {
        const char* name;
        const char* description;
        const char* menu;
    } cases[] = {
        {"File", "", ""},
        {"Generate Data", "", "File"},
        {"Print Setup...", "Setup Printer", "File"},
        {"Exit", "Exit this application", "File"},
        {"Cut", "Remove item to Windows Clipboard", "Edit"},
        {"Paste", "Paste contents of Windows Clipboard", "Edit"},
        {"Window", "Create and Arrange windows", ""},
        {"Tile", "Make all open windows visible", "Window"},
        {"Arrange Icons", "Align all window icons", "Window"},
        {"Help", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the lookups below, since operator[] adds an empty entry for a missing
        // name. "Help" expects two empty texts and would then pass without being in the menu bar
        // at all.
        ASSERT_EQ(seen.count(c.name), 1u);
        EXPECT_EQ(seen[c.name].first, c.description);
        EXPECT_EQ(seen[c.name].second, c.menu);
    }
}

// The first interface below `root`, depth first, of that role; null if none.
QAccessibleInterface* find_role(QAccessibleInterface* root, QAccessible::Role role) {
    // `root` itself is not tested, so a search from a window finds a further window inside it and
    // not the window again. A null root gives null, which lets calls be chained with one check at
    // the end. Each child's whole subtree is searched before its next sibling.
    for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr)
            continue;
        if (child->role() == role)
            return child;
        if (QAccessibleInterface* found = find_role(child, role))
            return found;
    }
    return nullptr;
}

// The browse window is a frame named by its title inside the frame's area
// of document windows, as a reader walks down from the frame; its widget is
// that frame's client area, not a second frame. The Window menu lists it by
// its title.
TEST_F(AccessibilityTest, EachDocumentWindowIsAFrameNamedByItsTitleInTheFramesArea) {
    QAccessibleInterface* frame =
        QAccessible::queryAccessibleInterface(rt::ui::window_widget(frame_));
    // If the frame had no interface, this would be null too, and the assert below catches both
    // cases.
    QAccessibleInterface* area = find_role(frame, QAccessible::LayeredPane);
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->text(QAccessible::Name).isEmpty());
    QAccessibleInterface* document = find_role(area, QAccessible::Window);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->text(QAccessible::Name).toStdString(), "Related File Browse Trees");
    // The search leaves out `document` itself, so null means that no second frame is nested in it.
    EXPECT_EQ(find_role(document, QAccessible::Window), nullptr) << "one frame, not two";
    QAccessibleInterface* inside =
        QAccessible::queryAccessibleInterface(rt::ui::window_widget(browse_));
    // The handle's widget is the inside of the document window, so it reports the client role and
    // leaves the window role to the frame around it.
    EXPECT_EQ(inside->role(), QAccessible::Client);

    QMenu* menu = nullptr;
    for (QAction* entry :
         static_cast<QMainWindow*>(rt::ui::window_widget(frame_))->menuBar()->actions()) {
        if (entry->text() == QStringLiteral("&Window"))
            menu = entry->menu();
    }
    ASSERT_NE(menu, nullptr);
    // The entries are read while the menu is open. popup returns at once, unlike exec, so the test
    // can go on and read them.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(list, nullptr);
    QStringList names;
    // The names are copied out before the menu is hidden again, so the check below does not depend
    // on its state.
    for (int i = 0; i < list->childCount(); ++i) names << list->child(i)->text(QAccessible::Name);
    menu->hide();
    // The entry is the window's number and its title. The browse is the one document window opened
    // here, so its number is 1.
    EXPECT_TRUE(names.contains(QStringLiteral("1 Related File Browse Trees")))
        << names.join(", ").toStdString();
}

}  // namespace
