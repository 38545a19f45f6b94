// The browse window as a document window of MAIN's frame, played as a user
// would: it lives in the frame's document area and its Window menu, the
// frame's standard actions (Window, Edit, Exit) work while it is open, the
// program's own commands are greyed until it returns, and Exit or the
// frame's close while browsing ends the browse through its own Close routine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "runtime/ui/test_hooks.h"
#include "shell/main_frame.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/family.h"
#include "tests/support/frame_menus.h"

namespace {

using testing_support::counted_files;

class DocumentWindows : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        testing_support::reset_browse_globals();
        ASSERT_EQ(testing_support::write_family(), "");
    }
    void TearDown() override {
        rt_window_release(frame_);
        ProgramTest::TearDown();
    }

    // Runs MAIN with the steps, one each time a loop waits; gives how many ran.
    std::size_t run_main(const std::vector<std::function<void()>>& steps) {
        std::size_t next = 0;
        testing_support::run_script(MAIN, [&] {
            if (next == steps.size() || HasFatalFailure())
                return false;
            steps[next++]();
            return true;
        });
        return next;
    }

    rt::WindowHandle frame_ = 0;
};

QMdiArea* area_of(rt::WindowHandle frame) {
    return main_window(frame)->findChild<QMdiArea*>();
}

// The sub-window that holds the current window; null when it is none.
QMdiSubWindow* current_document() {
    QWidget* widget = rt::ui::window_widget(rt::ui::current_window_handle());
    return widget != nullptr ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
}

// The entries the Window menu lists below its own items as it opens.
QStringList window_list(rt::WindowHandle frame) {
    QMenu* menu = menu_action(frame, nullptr, "&Window")->menu();
    menu->popup(main_window(frame)->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    QStringList entries;
    bool below = false;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            below = true;
        } else if (below) {
            entries << action->text() + (action->isChecked() ? QStringLiteral(" (checked)") : "");
        }
    }
    menu->hide();
    return entries;
}

void choose(rt::WindowHandle frame, const char* menu, const char* item) {
    QAction* action = menu_action(frame, menu, item);
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
}

void expect_program_items_enabled(rt::WindowHandle frame, bool enabled) {
    for (const char* item : {"Generate Data", "Browse All"})
        EXPECT_EQ(menu_action(frame, "&File", item)->isEnabled(), enabled) << item;
    // The standard actions stay usable.
    for (const MenuRow& row : frame_menu_table()) {
        if (row.menu == nullptr || row.text == nullptr || row.id == -2 || row.id == -3)
            continue;
        EXPECT_TRUE(menu_action(frame, row.menu, row.text)->isEnabled()) << row.text;
    }
}

void expect_use_counts(int32_t uses) {
    for (const testing_support::CountedFile& f : counted_files()) {
        EXPECT_EQ(*f.uses, uses) << f.file->label;
        EXPECT_EQ(f.file->state != nullptr, uses > 0) << f.file->label;
    }
}

TEST_F(DocumentWindows, BrowseIsADocumentWindowAndTheFramesStandardActionsWorkOnIt) {
    QRect centred;
    const std::vector<std::function<void()>> steps = {
        [&] {
            frame_ = rt::ui::current_window_handle();
            expect_program_items_enabled(frame_, true);
            EXPECT_EQ(window_list(frame_), QStringList());
            choose(frame_, "&File", "Browse All");
        },
        [&] {
            QMdiSubWindow* document = current_document();
            ASSERT_NE(document, nullptr);
            QMdiArea* area = area_of(frame_);
            EXPECT_EQ(document->mdiArea(), area);
            EXPECT_EQ(area->activeSubWindow(), document);
            EXPECT_EQ(document->windowTitle(), QStringLiteral("Related File Browse Trees"));
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the frame takes input";
            EXPECT_EQ(window_list(frame_),
                      QStringList{QStringLiteral("&1 Related File Browse Trees (checked)")});
            expect_program_items_enabled(frame_, false);
            expect_use_counts(1);

            centred = document->geometry();
            const QRect client = area->viewport()->rect();
            EXPECT_TRUE(client.contains(centred));
            choose(frame_, "&Window", "T&ile");
            EXPECT_NE(document->geometry(), centred);
            EXPECT_TRUE(client.contains(document->geometry()));
            document->move(client.width() / 8, client.height() / 8);
            const QRect moved = document->geometry();
            choose(frame_, "&Window", "&Cascade");
            EXPECT_NE(document->geometry(), moved);
            EXPECT_TRUE(client.contains(document->geometry()));
            testing_support::click_row(PARENT_LIST, 2);
        },
        [&] {
            // Edit → Copy on the focused list: the selected row's texts,
            // without the blanks that pad them.
            QApplication::clipboard()->clear();
            rt_select(PARENT_LIST, 0);
            choose(frame_, "&Edit", "&Copy");
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\tP2"));
            // And Ctrl+C on a tree, the same way: the blanks inside its text
            // that line the rows up become one.
            testing_support::click_row(TREE1_LIST, 2);
            QTest::keyClick(testing_support::list_view(TREE1_LIST), Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2 P2C1"));
        },
        [&] { choose(frame_, "&File", "E&xit"); },
    };
    EXPECT_EQ(run_main(steps), steps.size());
    EXPECT_EQ(rt::ui::current_window_handle(), 0) << "MAIN returned";
    EXPECT_EQ(rt::ui::times_closed(frame_), 1);
    expect_use_counts(0);
    EXPECT_TRUE(messages.empty());
}

// The zone of the frame's status bar that shows text, or null when it
// shows none.
const QLabel* status_zone_showing(rt::WindowHandle frame, const QString& text) {
    for (const QLabel* zone : main_window(frame)->statusBar()->findChildren<QLabel*>()) {
        if (zone->text() == text)
            return zone;
    }
    return nullptr;
}

// Generate Data, whose window may be gone before it is seen, leaves a note
// of the records it wrote in the frame's status bar, whole in its zone.
TEST_F(DocumentWindows, GenerateDataLeavesANoteInTheStatusBar) {
    const QString note = QStringLiteral("1316 records written.");
    const QLabel* before = nullptr;
    const QLabel* after = nullptr;
    int zone_width = 0;
    int note_width = 0;
    const std::vector<std::function<void()>> steps = {
        [&] {
            frame_ = rt::ui::current_window_handle();
            before = status_zone_showing(frame_, note);
            choose(frame_, "&File", "Generate Data");
        },
        [&] {
            after = status_zone_showing(frame_, note);
            if (after != nullptr) {
                zone_width = after->contentsRect().width();
                note_width = after->fontMetrics().horizontalAdvance(note);
            }
            choose(frame_, "&File", "E&xit");
        },
    };
    EXPECT_EQ(run_main(steps), steps.size());
    EXPECT_EQ(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_LE(note_width, zone_width) << "the note is cut off in its zone";
    EXPECT_TRUE(messages.empty());
}

// Exit, or the frame's own close, while the browse is open: the browse ends
// through its Close routine (its files given back and closed), then MAIN's
// loop ends and MAIN returns, without waiting for more input.
TEST_F(DocumentWindows, ExitOrTheFramesCloseWhileBrowsingEndsTheBrowseFirst) {
    struct Case {
        const char* name;
        std::function<void(rt::WindowHandle)> request;
    };
    const Case cases[] = {
        {"Exit", [](rt::WindowHandle frame) { choose(frame, "&File", "E&xit"); }},
        {"the frame's close", [](rt::WindowHandle frame) { main_window(frame)->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::reset_browse_globals();
        bool browsing = false;
        int after_request = 0;
        bool requested = false;
        rt::set_idle_hook([&] {
            if (requested) {
                ++after_request;
                return rt_post_event(rt::EVENT_CLOSE_WINDOW);
            }
            if (!browsing) {
                frame_ = rt::ui::current_window_handle();
                browsing = true;
                choose(frame_, "&File", "Browse All");
                return;
            }
            expect_use_counts(1);
            requested = true;
            c.request(frame_);
            // So that the browse's loop comes back even if the request missed it.
            rt_post_event(rt::EVENT_NONE);
        });
        MAIN();
        rt::set_idle_hook({});
        EXPECT_EQ(after_request, 0) << "no loop waited again";
        EXPECT_EQ(rt::ui::current_window_handle(), 0);
        EXPECT_EQ(rt::ui::times_closed(frame_), 1);
        expect_use_counts(0);
        EXPECT_TRUE(messages.empty());
        rt_window_release(frame_);
        frame_ = 0;
    }
}

}  // namespace
