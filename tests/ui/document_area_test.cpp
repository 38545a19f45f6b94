// The frame's document area: the keys that act on its document windows, and
// a document window larger than the frame's client area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "runtime/core/queue.h"
#include "tests/support/browse_script.h"
#include "tests/support/frame_menus.h"
#include "tests/support/window_fixture.h"

namespace {

class DocumentAreaTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame_ = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame_);
        // On a display the window system gives the frame the keyboard a moment later.
        (void)QTest::qWaitForWindowActive(rt::ui::window_widget(frame_), 3000);
        area_ = static_cast<QMainWindow*>(rt::ui::window_widget(frame_))->findChild<QMdiArea*>();
        ASSERT_NE(area_, nullptr);
    }

    static QMdiSubWindow* document_of(rt::WindowHandle window) {
        return qobject_cast<QMdiSubWindow*>(rt::ui::window_widget(window)->parentWidget());
    }

    rt::WindowHandle frame_ = 0;
    QMdiArea* area_ = nullptr;
};

// The rows of the lists of a browse window opened without its procedure.
struct NumberRow {
    int32_t N = 0;
    static constexpr auto fields() { return std::make_tuple(&NumberRow::N); }
};

using testing_support::press_key;

TEST_F(DocumentAreaTest, CtrlF6AndCtrlTabMoveBetweenDocumentWindows) {
    int32_t first_count = 0, second_count = 0;
    rt::WindowHandle first = load("GENDATA$WINDOW", {&first_count});
    rt_window_open(first);
    rt::WindowHandle second = load("GENDATA$WINDOW", {&second_count});
    rt_window_open(second);
    QApplication::processEvents();
    ASSERT_EQ(area_->activeSubWindow(), document_of(second));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        rt::WindowHandle active;
    } cases[] = {
        {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, first},
        {"Ctrl+F6 again", Qt::Key_F6, Qt::ControlModifier, second},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, first},
        {"Ctrl+Shift+F6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, second},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        press_key(c.key, c.modifiers);
        EXPECT_EQ(area_->activeSubWindow(), document_of(c.active));
    }
}

// Ctrl+F4 asks the active document window to close as its close button
// does: its loop ends and the procedure closes it. Esc asks nothing.
TEST_F(DocumentAreaTest, CtrlF4EndsTheActiveDocumentWindowsLoopAndEscDoesNothing) {
    int32_t count = 0;
    rt::WindowHandle window = load("GENDATA$WINDOW", {&count});
    rt_window_open(window);
    QApplication::processEvents();
    int idle = 0;
    rt::set_idle_hook([&] {
        switch (idle++) {
            case 0:
                press_key(Qt::Key_Escape);
                return rt_post_event(rt::EVENT_PAGE_DOWN);  // seen next, if Esc asked nothing
            case 1:
                press_key(Qt::Key_F4, Qt::ControlModifier);
                return rt_post_event(rt::EVENT_NONE);  // left over once the request ends the loop
            default:  // Ctrl+F4 asked nothing either: end the loop all the same
                ADD_FAILURE() << "the loop still waits";
                return rt_post_event(rt::EVENT_CLOSE_WINDOW);
        }
    });
    EXPECT_EQ(run_loop(), (std::vector<int>{rt::EVENT_OPEN_WINDOW, rt::EVENT_PAGE_DOWN}));
    EXPECT_EQ(idle, 2);
    EXPECT_EQ(area_->subWindowList().size(), 1) << "the procedure closes it, not the key";
    rt_window_close(window);
    EXPECT_TRUE(area_->subWindowList().isEmpty());
}

// Alt+minus opens the active document window's system menu, so that what
// it offers (minimise, restore, close) is reached from the keyboard.
TEST_F(DocumentAreaTest, AltMinusOpensTheActiveDocumentWindowsSystemMenu) {
    int32_t count = 0;
    rt::WindowHandle window = load("GENDATA$WINDOW", {&count});
    rt_window_open(window);
    QApplication::processEvents();
    press_key(Qt::Key_Minus, Qt::AltModifier);
    QMenu* menu = document_of(window)->systemMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    menu->hide();
    rt_window_close(window);
}

// The browse window as a document window of a frame of another size.
class BrowseInFrameTest : public DocumentAreaTest {
  protected:
    void TearDown() override {
        rt_window_close(browse_);
        DocumentAreaTest::TearDown();
    }
    // Resizes the frame by `scale`, then opens the browse window in it.
    void open_browse(double scale) {
        auto* frame = static_cast<QMainWindow*>(rt::ui::window_widget(frame_));
        frame->resize(frame->size() * scale);
        QApplication::processEvents();
        browse_ = load("BIGBROWSE$WINDOW", {&parents_, &tree2_, &tree1_});
        rt_window_open(browse_);
        QApplication::processEvents();
    }
    rt::Queue<NumberRow> parents_, tree2_, tree1_;
    rt::WindowHandle browse_ = 0;
};

// Tab to a control outside the visible part of the area scrolls it into view.
TEST_F(BrowseInFrameTest, TabToAControlOutOfSightScrollsItIntoView) {
    open_browse(0.5);
    QWidget* close = rt::ui::control_widget(browse_, 6);
    ASSERT_NE(close, nullptr);
    for (int tabs = 0; tabs < 8 && QApplication::focusWidget() != close; ++tabs)
        press_key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), close);
    const QRect place(close->mapTo(area_->viewport(), QPoint(0, 0)), close->size());
    EXPECT_TRUE(area_->viewport()->rect().contains(place));
}

// Tile and Cascade leave a window of a fixed size at its size in a frame
// larger than it, with no empty band beside its controls.
TEST_F(BrowseInFrameTest, TileAndCascadeKeepAFixedSizeWindowAtItsSize) {
    open_browse(1.5);
    QMdiSubWindow* document = document_of(browse_);
    const QSize size = document->size();
    for (const char* item : {"T&ile", "&Cascade"}) {
        SCOPED_TRACE(item);
        QAction* action = menu_action(frame_, "&Window", item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(document->size(), size);
    }
}

// A document window larger than the client area starts with its title bar
// in it, at its top left, and the area scrolls to the rest; the frame's menu
// and status bar stay as they were.
TEST_F(DocumentAreaTest, ADocumentWindowLargerThanTheClientAreaScrollsInIt) {
    auto* frame = static_cast<QMainWindow*>(rt::ui::window_widget(frame_));
    frame->resize(frame->width() / 2, frame->height() / 2);
    QApplication::processEvents();
    const QRect area_before = area_->geometry();
    rt::Queue<NumberRow> parents, tree2, tree1;
    rt::WindowHandle browse = load("BIGBROWSE$WINDOW", {&parents, &tree2, &tree1});
    rt_window_open(browse);
    QApplication::processEvents();
    QMdiSubWindow* document = document_of(browse);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pos(), QPoint(0, 0));
    EXPECT_GT(document->width(), area_->viewport()->width());
    EXPECT_GT(document->height(), area_->viewport()->height());
    EXPECT_GT(area_->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area_->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area_->geometry(), area_before);
    rt_window_close(browse);
}

}  // namespace
