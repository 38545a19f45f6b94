// The per-window event loop: the order events arrive in, how a close request
// ends a loop, loops of windows opened inside a running loop, and the
// gain-focus of a window that is activated again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "tests/support/window_fixture.h"

namespace {

// Drives the window event loop as a procedure would and compares the passes it makes with the
// expected ones. Each test opens a window, starts a loop and records passes until the loop reports
// its end, then closes the window; loops written out by hand also pair rt_accept_start with
// rt_accept_end after that close. Input comes from the idle hook, which runs when the loop has
// nothing queued, so a test decides there what happens next and when the loop ends. Event, field
// and accepted value are read from the runtime's current pass, so they must be taken before the
// loop advances.
class EventLoopTest : public WindowTest {};

// One pass as the procedure sees it. Field is 0 for an event posted without a control; accepted
// stays 0 for posted events, even a posted EVENT_ACCEPTED for field 6, while choosing Exit gives
// field 0 and accepted -6.
struct Seen {
    int event, field, accepted;
    bool operator==(const Seen&) const = default;
};

// GoogleTest prints failed comparisons through this operator, which it finds because it shares
// Seen's namespace.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{event " << s.event << ", field " << s.field << ", accepted " << s.accepted
               << "}";
}

// Reads the innermost running loop: inside a nested loop it gives that loop's pass, and after
// rt_accept_end the outer one's again.
Seen seen_now() {
    return {rt_event(), rt_field(), rt_accepted()};
}

// Texts are compared with their "&", so Exit is "E&xit". A bar entry is matched before the items
// of its menu, and submenus are not searched; null when nothing matches.
QAction* frame_action(rt::WindowHandle frame, const QString& text) {
    auto* widget = static_cast<QMainWindow*>(rt::ui::window_widget(frame));
    for (QAction* top : widget->menuBar()->actions()) {
        if (top->text() == text)
            return top;
        if (top->menu() == nullptr)
            continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->text() == text)
                return item;
        }
    }
    return nullptr;
}

TEST_F(EventLoopTest, OpenWindowFirstThenPostedEventsInLaterPassesInOrder) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    rt_window_open(frame);
    int idle = 0;
    // Posts the close on the first wait only, while idle goes on counting, so a needless extra
    // wait would show in the final check.
    rt::set_idle_hook([&] {
        if (++idle == 1)
            rt_post_event(rt::EVENT_CLOSE_WINDOW);
    });
    rt_accept_start();
    // The open-window pass is current before the first rt_next_event, hence the do-while. The two
    // events posted in it take passes 2 and 3; then the queue is empty, the hook posts the close
    // and rt_next_event returns nonzero.
    std::vector<Seen> passes;
    do {
        passes.push_back(seen_now());
        if (passes.size() == 1) {
            rt_post_event(rt::EVENT_NEW_SELECTION, 3);
            rt_post_event(rt::EVENT_SCROLL_UP, 1);
            EXPECT_EQ(rt_event(), rt::EVENT_OPEN_WINDOW) << "a posted event waits for a later pass";
        }
    } while (rt_next_event() == 0);
    // The close request makes no pass of its own, but it can still be read once the loop is over.
    EXPECT_EQ(rt_event(), rt::EVENT_CLOSE_WINDOW);
    rt_window_close(frame);
    rt_accept_end();
    EXPECT_EQ(passes, (std::vector<Seen>{{rt::EVENT_OPEN_WINDOW, 0, 0},
                                         {rt::EVENT_NEW_SELECTION, 3, 0},
                                         {rt::EVENT_SCROLL_UP, 1, 0}}));
    EXPECT_EQ(idle, 1) << "the loop waited once, when its queue ran empty";
}

TEST_F(EventLoopTest, EachKindOfCloseRequestEndsTheLoopAndLeavesTheWindowOpen) {
    struct Case {
        const char* name;
        std::function<void(rt::WindowHandle)> request;
        std::vector<Seen> passes;  // after open-window
    };
    const Case cases[] = {
        {"posted close-window",
         [](rt::WindowHandle) { rt_post_event(rt::EVENT_CLOSE_WINDOW); },
         {}},
        {"title bar close", [](rt::WindowHandle w) { rt::ui::window_widget(w)->close(); }, {}},
        {"Exit menu item",
         [](rt::WindowHandle w) { frame_action(w, QStringLiteral("E&xit"))->trigger(); },
         {{rt::EVENT_ACCEPTED, 0, -6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame);
        // One request per case, so a single one has to be enough to end the loop.
        bool requested = false;
        rt::set_idle_hook([&] {
            if (!requested)
                c.request(frame);
            requested = true;
        });
        rt_accept_start();
        // Recording starts after the first rt_next_event, which leaves out open-window; an empty
        // list means the request ended the loop without a pass.
        std::vector<Seen> passes;
        while (rt_next_event() == 0) passes.push_back(seen_now());
        EXPECT_EQ(passes, c.passes);
        EXPECT_TRUE(rt::ui::window_widget(frame)->isVisible()) << "the procedure closes the window";
        EXPECT_EQ(rt_next_event(), 1) << "the loop stays over";
        rt_window_close(frame);
        rt_accept_end();
        EXPECT_FALSE(rt::ui::window_widget(frame)->isVisible());
        // Counts only the rt_window_close above: the widget's own close() was a request and must
        // not add to it.
        EXPECT_EQ(rt::ui::times_closed(frame), 1);
    }
}

// Inside a running loop a window runs its own loop; the outer one resumes
// after it where it was. In an open frame the inner window is a document
// window and nothing is modal, so the frame's menus stay usable; below a
// window that is no frame, the inner one is a window of its own, modal.
TEST_F(EventLoopTest, WindowOpenedInsideALoopRunsItsOwnLoopAndReturnsToTheOuterOne) {
    struct Case {
        const char* name;
        bool frame;  // the outer window is the frame
    };
    for (const Case& c : {Case{"in the frame", true}, Case{"over another window", false}}) {
        SCOPED_TRACE(c.name);
        int32_t outer_count = 0, count = 0;
        rt::WindowHandle outer_window =
            c.frame ? load("MAIN$APPFRAME", {}, true) : load("GENDATA$WINDOW", {&outer_count});
        rt_window_open(outer_window);
        QWidget* outer_widget = rt::ui::window_widget(outer_window);
        std::vector<Seen> outer, inner;
        // One hook ends both loops: the first wait is the inner loop's, and once that window is
        // closed the next wait is the outer loop's.
        rt::set_idle_hook([&] {
            rt_post_event(
                rt::EVENT_CLOSE_WINDOW);  // to the current window: inner first, then outer
        });
        rt_accept_start();
        do {
            outer.push_back(seen_now());
            // Only the first outer pass opens the inner window; later passes are just recorded.
            if (outer.size() != 1)
                continue;
            // Posted while the outer window is still current, so it must stay out of the inner
            // loop's passes and turn up as outer[1].
            rt_post_event(rt::EVENT_PAGE_DOWN, 1);  // for the outer loop, after the inner one
            rt::WindowHandle progress = load("GENDATA$WINDOW", {&count});
            rt_window_open(progress);
            EXPECT_EQ(rt::ui::current_window_handle(), progress);
            QWidget* widget = rt::ui::window_widget(progress);
            // Null when the window has no parent or its parent is no MDI subwindow, which tells
            // the two cases apart.
            auto* document = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
            if (c.frame) {
                ASSERT_NE(document, nullptr);
                EXPECT_TRUE(outer_widget->isAncestorOf(document));
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the frame takes input";
            } else {
                EXPECT_EQ(document, nullptr);
                EXPECT_TRUE(widget->isWindow());
                EXPECT_EQ(widget->windowModality(), Qt::ApplicationModal);
                EXPECT_EQ(QApplication::activeModalWidget(), widget);
            }
            rt_accept_start();
            do {
                inner.push_back(seen_now());
                if (inner.size() == 1)
                    rt_post_event(rt::EVENT_ACCEPTED, 6);
            } while (rt_next_event() == 0);
            rt_window_close(progress);
            rt_accept_end();
            EXPECT_EQ(rt::ui::current_window_handle(), outer_window);
            // Lets the activation change arrive before it is checked; it may also queue a
            // gain-focus for the outer loop, which the check of the later passes allows.
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), outer_widget)
                << "the outer window takes the input again";
            EXPECT_EQ(rt_event(), rt::EVENT_OPEN_WINDOW) << "the outer pass goes on where it was";
        } while (rt_next_event() == 0);
        rt_window_close(outer_window);
        rt_accept_end();
        rt::set_idle_hook({});
        EXPECT_EQ(inner,
                  (std::vector<Seen>{{rt::EVENT_OPEN_WINDOW, 0, 0}, {rt::EVENT_ACCEPTED, 6, 0}}));
        // Stops here if a pass is missing, since the next lines index the first two.
        ASSERT_GE(outer.size(), 2u);
        EXPECT_EQ(outer[0], (Seen{rt::EVENT_OPEN_WINDOW, 0, 0}));
        EXPECT_EQ(outer[1], (Seen{rt::EVENT_PAGE_DOWN, 1, 0}));
        for (std::size_t i = 2; i < outer.size(); ++i) {
            EXPECT_EQ(outer[i].event, rt::EVENT_GAIN_FOCUS)
                << "only re-activation may come between";
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A window that lost the activation and has it again gets gain-focus: the
// frame from another program's window; a document window with its frame,
// or from another document window of the frame.
TEST_F(EventLoopTest, ReactivationGivesGainFocusButTheFirstActivationDoesNot) {
    enum class Away { OTHER_PROGRAM, OTHER_DOCUMENT };
    struct Case {
        const char* name;
        bool document;  // the loop is a document window's, else the frame's
        Away away;
    };
    const Case cases[] = {
        {"frame, another program", false, Away::OTHER_PROGRAM},
        {"document window, another program", true, Away::OTHER_PROGRAM},
        {"document window, another document window", true, Away::OTHER_DOCUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame);
        QWidget* frame_widget = rt::ui::window_widget(frame);
        int32_t count = 0, other_count = 0;
        QMdiSubWindow* other_document = nullptr;
        QMdiSubWindow* document = nullptr;
        // The window under test is opened last, so it is the current and active one when the loop
        // starts, with the other document beside it.
        if (c.document) {
            rt::WindowHandle other = load("GENDATA$WINDOW", {&other_count});
            rt_window_open(other);
            other_document =
                qobject_cast<QMdiSubWindow*>(rt::ui::window_widget(other)->parentWidget());
            rt::WindowHandle window = load("GENDATA$WINDOW", {&count});
            rt_window_open(window);
            document = qobject_cast<QMdiSubWindow*>(rt::ui::window_widget(window)->parentWidget());
            ASSERT_NE(document, nullptr);
            ASSERT_NE(other_document, nullptr);
        }
        // A separate top-level widget that takes the activation away from the frame, as another
        // program's window would.
        QWidget other_program;
        int idle = 0;
        rt::set_idle_hook([&] {
            // The first wait moves the activation away and back, the second ends the loop; the
            // gain-focus pass falls between them.
            if (++idle > 1)
                return rt_post_event(rt::EVENT_CLOSE_WINDOW);
            if (c.away == Away::OTHER_PROGRAM) {
                other_program.show();
                other_program.activateWindow();
                // The loss must be delivered before the activation returns, or the two changes
                // could cancel out and no reactivation would be seen.
                QApplication::processEvents();
                frame_widget->activateWindow();
            } else {
                document->mdiArea()->setActiveSubWindow(other_document);
                QApplication::processEvents();
                document->mdiArea()->setActiveSubWindow(document);
            }
            QApplication::processEvents();
        });
        const std::vector<int> events = run_loop();
        // The hook refers to locals of this iteration, so it is removed while they still exist.
        rt::set_idle_hook({});
        rt_window_close(frame);
        // Exactly one gain-focus: a second would mean that the first activation had raised one
        // too.
        EXPECT_EQ(events, (std::vector<int>{rt::EVENT_OPEN_WINDOW, rt::EVENT_GAIN_FOCUS}));
    }
}

}  // namespace
