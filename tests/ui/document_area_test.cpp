// The frame's document area: the keys that act on its document windows, and
// a document window larger than the frame's client area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "runtime/core/queue.h"
#include "tests/support/window_fixture.h"

namespace {

class DocumentAreaTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame_ = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame_);
        area_ = static_cast<QMainWindow*>(rt::ui::window_widget(frame_))->findChild<QMdiArea*>();
        ASSERT_NE(area_, nullptr);
    }

    static QMdiSubWindow* document_of(rt::WindowHandle window) {
        return qobject_cast<QMdiSubWindow*>(rt::ui::window_widget(window)->parentWidget());
    }

    rt::WindowHandle frame_ = 0;
    QMdiArea* area_ = nullptr;
};

// A key pressed where the focus is, as a user presses it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
    QApplication::processEvents();
}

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
        press(c.key, c.modifiers);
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
                press(Qt::Key_Escape);
                return rt_post_event(rt::EVENT_PAGE_DOWN);  // seen next, if Esc asked nothing
            case 1:
                press(Qt::Key_F4, Qt::ControlModifier);
                return rt_post_event(rt::EVENT_NONE);  // left over once the request ends the loop
            default:  // Ctrl+F4 asked nothing either: end the loop all the same
                ADD_FAILURE() << "the loop still waits";
                return rt_post_event(rt::EVENT_CLOSE_WINDOW);
        }
    });
    std::vector<int> events;
    rt_accept_start();
    do {
        events.push_back(rt_event());
    } while (rt_next_event() == 0);
    rt_accept_end();
    EXPECT_EQ(events, (std::vector<int>{rt::EVENT_OPEN_WINDOW, rt::EVENT_PAGE_DOWN}));
    EXPECT_EQ(idle, 2);
    EXPECT_EQ(area_->subWindowList().size(), 1) << "the procedure closes it, not the key";
    rt_window_close(window);
    EXPECT_TRUE(area_->subWindowList().isEmpty());
}

// A document window larger than the client area starts with its title bar
// in it, at its top left, and the area scrolls to the rest; the frame's menu
// and status bar stay as they were.
TEST_F(DocumentAreaTest, ADocumentWindowLargerThanTheClientAreaScrollsInIt) {
    auto* frame = static_cast<QMainWindow*>(rt::ui::window_widget(frame_));
    frame->resize(frame->width() / 2, frame->height() / 2);
    QApplication::processEvents();
    const QRect area_before = area_->geometry();
    struct Row {
        int32_t N = 0;
        static constexpr auto fields() { return std::make_tuple(&Row::N); }
    };
    rt::Queue<Row> parents, tree2, tree1;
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
