// MAIN and its frame: the menus with their texts, ids and tips, the status
// bar, how the frame ends, its first initialisation and the remembered key.
#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "data/dictionary.h"
#include "runtime/ui/description.h"
#include "runtime/ui/dialog_units.h"
#include "shell/program.h"
#include "tests/support/frame_menus.h"
#include "tests/support/messages.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_fixture.h"

namespace {

// Most of these tests drive the real MAIN through run_main: the idle hook hands control to a step
// at each wait, the step acts on the widgets or reads them, and the loop then handles what it
// caused. A step must at some point end the frame, since run_main returns only when the procedure
// does. Results are usually gathered in locals that the step captures and are checked after the
// return. Two tests do without MAIN: one reads the stored window description, the other runs an
// event loop of its own.
class MainFrameTest : public WindowTest {
  protected:
    // Runs MAIN with a script: step(n, frame) is called each time the frame's
    // loop would wait, n counting from 0, until MAIN returns. The frame is
    // released afterwards.
    rt::WindowHandle run_main(const std::function<void(int, rt::WindowHandle)>& step,
                              const std::function<void()>& procedure = MAIN) {
        rt::WindowHandle frame = 0;
        int n = 0;
        rt::set_idle_hook([&] {
            // The current window is read afresh at each wait, because a procedure may have opened
            // another window over the frame. The handle returned is therefore the window of the
            // last wait, which is the frame when the step closes it there.
            frame = rt::ui::current_window_handle();
            step(n++, frame);
        });
        procedure();
        // The hook refers to this call's locals, so it must be removed before they go out of
        // scope.
        rt::set_idle_hook({});
        frames_.push_back(frame);
        return frame;
    }
    void TearDown() override {
        // The frames are released only here, so that a test can still ask for the widget and its
        // close count after MAIN has returned.
        for (rt::WindowHandle frame : frames_) rt_window_release(frame);
        WindowTest::TearDown();
    }

  private:
    std::vector<rt::WindowHandle> frames_;
};

void close_frame(rt::WindowHandle frame) {
    rt::ui::window_widget(frame)->close();
}

TEST_F(MainFrameTest, DescriptionHoldsTheWholeMenuTableAndTheStatusZones) {
    rt::ui::WindowDescription d;
    std::string error;
    ASSERT_TRUE(rt::ui::load_window_description("MAIN$APPFRAME", d, error)) << error;
    EXPECT_EQ(d.title, "Relation Test");
    ASSERT_TRUE(d.position.has_value());
    EXPECT_EQ(d.position->x, 0);
    EXPECT_EQ(d.position->y, 0);
    EXPECT_EQ(d.width, 310);
    EXPECT_EQ(d.height, 190);
    EXPECT_TRUE(d.controls.empty());
    // The -1 belongs to the first zone, which has no width of its own and takes what the others
    // leave.
    EXPECT_EQ(d.status_zones, (std::vector<int>{-1, 80, 120, 45}));

    // The rows hold pointers into the strings of d, so d must stay alive and unchanged until the
    // comparison is done.
    std::vector<MenuRow> stored;
    for (const auto& entry : d.menus) {
        // A null menu marks an entry of the menu bar itself; below, a null text marks a separator.
        // EXPECT_STREQ takes two nulls as equal, so both marks are compared like any text.
        stored.push_back({nullptr, entry.item.text.c_str(), entry.item.id, entry.item.tip.c_str()});
        for (const auto& item : entry.items) {
            stored.push_back({entry.item.text.c_str(), item.separator ? nullptr : item.text.c_str(),
                              item.id, item.tip.c_str()});
        }
    }
    const auto& table = frame_menu_table();
    // The sizes must agree before the loop, which indexes both lists by the table's length.
    ASSERT_EQ(stored.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(stored[i].menu, table[i].menu);
        EXPECT_STREQ(stored[i].text, table[i].text);
        EXPECT_EQ(stored[i].id, table[i].id);
        EXPECT_STREQ(stored[i].tip, table[i].tip);
    }
}

TEST_F(MainFrameTest, FrameShowsTitleIconMenusTipsAndFourStatusZones) {
    run_main([](int n, rt::WindowHandle frame) {
        // Everything is checked at the first wait; a later wait, while the frame is closing, has
        // nothing to do.
        if (n > 0)
            return;
        QMainWindow* w = main_window(frame);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Relation Test"));
        EXPECT_FALSE(w->windowIcon().pixmap(32, 32).isNull());
        for (const MenuRow& row : frame_menu_table()) {
            if (row.text == nullptr)
                continue;
            SCOPED_TRACE(row.text);
            QAction* action = menu_action(frame, row.menu, row.text);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->statusTip(), QString::fromLatin1(row.tip));
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
        // Only direct children are counted, so a label nested inside another widget would not pass
        // for a zone.
        QList<QLabel*> zones = w->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(zones.size(), 4);
        // The description gives widths in dialog units, which depend on the font, so the expected
        // pixels are worked out from the frame's own font.
        auto units = rt::ui::DialogUnits::of(w->font());
        EXPECT_EQ(zones[1]->width(), units.px(80));
        EXPECT_EQ(zones[2]->width(), units.px(120));
        EXPECT_EQ(zones[3]->width(), units.px(45));
        int rest = zones[0]->width();
        // Widening the frame by 200 must widen only the first zone. The layout is brought up to
        // date by processEvents before the widths are read again.
        w->resize(w->width() + 200, w->height());
        QApplication::processEvents();
        EXPECT_NEAR(zones[0]->width(), rest + 200, 2) << "the first zone takes the remaining width";
        EXPECT_EQ(zones[2]->width(), units.px(120));
        close_frame(frame);
    });
}

TEST_F(MainFrameTest, HighlightedItemShowsItsTipInTheStatusBar) {
    std::vector<std::pair<const MenuRow*, QString>> shown;
    run_main([&](int n, rt::WindowHandle frame) {
        if (n > 0)
            return;
        QMainWindow* w = main_window(frame);
        for (const MenuRow& row : frame_menu_table()) {
            if (row.text == nullptr || *row.tip == '\0')
                continue;
            // The bar is cleared first, so that the tip of the row before cannot pass for this
            // row's.
            w->statusBar()->clearMessage();
            if (row.menu == nullptr) {  // a menu-bar entry, hovered
                QAction* entry = menu_action(frame, nullptr, row.text);
                QPoint at = w->menuBar()->actionGeometry(entry).center();
                // A move event to the middle of the entry highlights it without a click, so no
                // menu opens and nothing is chosen.
                QMouseEvent move(QEvent::MouseMove, at, w->menuBar()->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w->menuBar(), &move);
            } else {
                QMenu* menu = menu_action(frame, nullptr, row.menu)->menu();
                // The menu is opened from the bar before its item is made active, as a user would
                // reach it. The message is read while the menu is still open, since closing it
                // ends the highlight.
                w->menuBar()->setActiveAction(menu->menuAction());
                menu->setActiveAction(menu_action(frame, row.menu, row.text));
                shown.emplace_back(&row, w->statusBar()->currentMessage());
                menu->close();
                continue;
            }
            shown.emplace_back(&row, w->statusBar()->currentMessage());
        }
        close_frame(frame);
    });
    // The count keeps the loop below from passing on too few rows, or on none.
    ASSERT_EQ(shown.size(), 9u);
    for (const auto& [row, message] : shown) {
        SCOPED_TRACE(row->text);
        EXPECT_EQ(message, QString::fromLatin1(row->tip));
    }
}

TEST_F(MainFrameTest, ChoosingAnItemReportsItsId) {
    // The frame's own loop, so that every choice can be seen as it arrives.
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    rt_window_open(frame);
    // Every item that can be chosen, Exit last because it ends the loop.
    std::vector<const MenuRow*> items;
    const MenuRow* exit = nullptr;
    for (const MenuRow& row : frame_menu_table()) {
        // An item under a menu can be chosen, and so can Help, which is an entry of the bar
        // itself; the other bar entries only open their menus. The null check has to come first,
        // because a separator has no text to compare.
        bool chosen =
            row.text != nullptr && (row.menu != nullptr || row.text == std::string("&Help"));
        if (!chosen)
            continue;
        if (row.id == -6) {
            exit = &row;
        } else {
            items.push_back(&row);
        }
    }
    ASSERT_NE(exit, nullptr);
    items.push_back(exit);
    const testing_support::MessageRecorder answered;
    std::size_t next = 0;
    rt::set_idle_hook([&] {
        // Once every item has been used, a close request ends the loop in case Exit did not, so a
        // failure shows as a wrong list of ids and not as a test that hangs.
        if (next == items.size())
            return rt_post_event(rt::EVENT_CLOSE_WINDOW);
        const MenuRow& row = *items[next++];
        if (row.id == -5) {  // the printer set-up dialog is modal: dismiss it
            // The timer is set before the item is triggered, because trigger() does not return
            // while the modal dialog is open. The dialog's own event loop runs the timer, which
            // rejects it.
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    dialog->reject();
                }
            });
        }
        menu_action(frame, row.menu, row.text)->trigger();
    });
    std::vector<int> ids;
    rt_accept_start();
    while (rt_next_event() == 0) {
        if (rt_event() == rt::EVENT_ACCEPTED)
            ids.push_back(rt_accepted());
    }
    rt_window_close(frame);
    rt_accept_end();
    // The ids come in the order of the table, except that -6 was held back to the end. Each
    // appears once, so an item reported twice or not at all fails here.
    EXPECT_EQ(ids, (std::vector<int>{-2, -3, -5, -8, -9, -10, -11, -12, -13, -14, -6}));
}

TEST_F(MainFrameTest, ExitAndTheFramesCloseEndMainAndCloseTheFrameOnce) {
    struct Case {
        const char* name;
        std::function<void(rt::WindowHandle)> request;
    };
    const Case cases[] = {
        {"Exit", [](rt::WindowHandle f) { menu_action(f, "&File", "E&xit")->trigger(); }},
        {"frame's close", close_frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int waits = 0;
        rt::WindowHandle frame = run_main([&](int n, rt::WindowHandle f) {
            // The last value stays in waits: a request made at n = 0 that ends MAIN leaves 1,
            // while one more wait would make it 2.
            waits = n + 1;
            if (n == 0)
                c.request(f);
        });
        EXPECT_EQ(waits, 1) << "MAIN returned after the request without waiting again";
        // A count of one also rules out a second close, for instance by the widget's close and
        // again by MAIN on its way out.
        EXPECT_EQ(rt::ui::times_closed(frame), 1);
        EXPECT_FALSE(rt::ui::window_widget(frame)->isVisible());
        EXPECT_EQ(rt::ui::current_window_handle(), 0);
    }
}

// Which events refresh the frame: the first open-window, every gain-focus
// while the frame may be refreshed, and the return of each of the program's
// two procedures; a later open-window, a standard action and a gain-focus of
// a minimised frame do not.
TEST_F(MainFrameTest, TheFirstOpenWindowEveryGainFocusAndEachProcedureRefreshTheFrame) {
    struct Case {
        const char* name;
        std::function<void(rt::WindowHandle)> act;
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {"gain-focus", [](rt::WindowHandle) { rt_post_event(rt::EVENT_GAIN_FOCUS); }, true},
        {"a second open-window", [](rt::WindowHandle) { rt_post_event(rt::EVENT_OPEN_WINDOW); },
         false},
        {"Browse All, closed again",
         [](rt::WindowHandle f) { menu_action(f, "&File", "Browse All")->trigger(); }, true},
        {"Generate Data",
         [](rt::WindowHandle f) { menu_action(f, "&File", "Generate Data")->trigger(); }, true},
        {"Window, Tile: a standard action",
         [](rt::WindowHandle f) { menu_action(f, "&Window", "T&ile")->trigger(); }, false},
        {"gain-focus of a minimised frame",
         [](rt::WindowHandle f) {
             // This case must stay last: the frame remains minimised after it, so a later
             // gain-focus would not refresh it either.
             rt::ui::window_widget(f)->showMinimized();
             rt_post_event(rt::EVENT_GAIN_FOCUS);
         },
         false},
    };
    rt::WindowHandle frame = 0;
    std::size_t next = 0;
    int before = 0;
    run_main([&](int n, rt::WindowHandle current) {
        if (n == 0) {
            frame = current;
            EXPECT_EQ(rt::ui::times_displayed(frame), 1) << "the first open-window";
        } else if (current != frame) {
            // The browse window, waiting: it closes as its title bar would close it.
            rt::ui::window_widget(current)->close();
            return;
        } else {
            // Each case is judged at the frame's next wait, when its events have been handled. At
            // n = 0 the first act runs and next becomes 1; the following wait of the frame looks
            // at cases[0] and then starts cases[1].
            const Case& done = cases[next - 1];
            EXPECT_EQ(rt::ui::times_displayed(frame) > before, done.refreshes) << done.name;
        }
        // The check above has already judged the last case when this closes the frame.
        if (next == cases.size())
            return close_frame(frame);
        // The count is taken just before the act, so a rise at the next wait belongs to this case
        // alone.
        before = rt::ui::times_displayed(frame);
        cases[next++].act(frame);
    });
    // If MAIN ended early, the remaining cases would never be acted on, and only this would show
    // it.
    EXPECT_EQ(next, cases.size());
    // Files that the two procedures may have left open are closed, so that they do not stay open
    // into the next test.
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
}

TEST_F(MainFrameTest, RightMouseKeyCodeIsClearedAtStartAndOthersAreKept) {
    const std::pair<int, int> cases[] = {
        {rt::KEY_MOUSE_RIGHT, 0},
        {rt::KEY_NONE, rt::KEY_NONE},
        {rt::KEY_MOUSE_LEFT_DOUBLE, rt::KEY_MOUSE_LEFT_DOUBLE},
        {rt::KEY_CTRL_LEFT, rt::KEY_CTRL_LEFT},
        {rt::KEY_CHAR_BASE + '3', rt::KEY_CHAR_BASE + '3'},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        // The code must be set before MAIN starts, since the clearing happens during its start;
        // the first wait then reads what is left.
        rt_set_keycode(before);
        int seen = -1;
        run_main([&](int, rt::WindowHandle frame) {
            seen = rt_keycode();
            close_frame(frame);
        });
        EXPECT_EQ(seen, after);
    }
}

TEST_F(MainFrameTest, HelpWithTheNamedFileMissingShowsTheGuideAndSaysWhereItLooked) {
    const std::string user = (std::filesystem::current_path() / "xdg").string();
    // This moves the user's data folder into the test's working directory, where no help file has
    // been put. It has to last through run_main, because the path is looked up when Help is
    // chosen.
    const testing_support::ScopedEnv xdg("XDG_DATA_HOME", user);
    const testing_support::MessageRecorder recorder;
    QString note;
    bool guide_shown = false;
    // PROGRAM runs here in place of the default MAIN. The file name expected in the note is not
    // set by this test, so it has to come from the procedure.
    run_main(
        [&](int n, rt::WindowHandle frame) {
            // Help does not block the loop, so the first wait chooses it and the next one finds
            // the window open.
            if (n == 0)
                return menu_action(frame, nullptr, "&Help")->trigger();
            auto* window =
                main_window(frame)->findChild<QDialog*>(QStringLiteral("rt_help_window"));
            // When there is no window, guide_shown stays false and the note stays empty, and the
            // checks after the run fail without a null pointer being used.
            if (window != nullptr) {
                guide_shown = window->isVisible();
                note = window->findChild<QLabel*>(QStringLiteral("note"))->text();
            }
            close_frame(frame);
        },
        PROGRAM);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(guide_shown);
    const QString path = QString::fromStdString(user + "/relation-test/QX27EXAM.HLP");
    EXPECT_EQ(note, QStringLiteral("The program looks for its help file at %1, and there is none. "
                                   "If you have that file, put it at %1 and choose Help again. "
                                   "Meanwhile, this is the guide built into the program.")
                        .arg(path));
}

// Qt's warnings while a test runs, kept instead of written to stderr.
class QtWarnings {
  public:
    // The message handler is one for the whole process, so the earlier one is kept and put back by
    // the destructor. Objects of this class must therefore end in the reverse order of their
    // start.
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::keep); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    // Qt calls a plain function with no object attached, so the list has to be static. It outlives
    // each QtWarnings object, which is why a test clears it before it starts.
    static QStringList& kept() {
        static QStringList messages;
        return messages;
    }

  private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // The headless platform's own notes on what it cannot do are no
        // warning of the program's.
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !message.startsWith(QStringLiteral("This plugin does not support")))
            kept().push_back(message);
    }
    QtMessageHandler previous_;
};

// The printer set-up is the print dialog's choice of printer and its
// settings: a list of printers, which holds a file to print to where the
// system has no printer; nothing is printed and Qt warns of nothing.
TEST_F(MainFrameTest, PrintSetupChoosesThePrinterAndWarnsOfNothing) {
    const QtWarnings warnings;
    QtWarnings::kept().clear();
    bool shown = false;
    QStringList printers, buttons;
    run_main([&](int n, rt::WindowHandle frame) {
        if (n > 0)
            return close_frame(frame);
        // The timer is queued before the item is triggered and runs inside the dialog's own loop.
        // It must end by rejecting the dialog, or trigger() would not return and the frame would
        // never reach the second wait that closes it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            // If some other window, or none, is modal at this point, shown stays false and both
            // lists stay empty, so the checks below fail.
            shown = dialog != nullptr;
            if (dialog == nullptr)
                return;
            for (auto* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
            if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
                for (int i = 0; i < list->count(); ++i) printers << list->itemText(i);
            }
            dialog->reject();
        });
        menu_action(frame, "&File", "P&rint Setup...")->trigger();
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(printers.isEmpty()) << "a printer to choose, or a file";
    // The button texts tell the two uses of the dialog apart: a set-up only accepts settings and
    // so offers OK, where a print dialog would offer &Print.
    EXPECT_TRUE(buttons.contains(QStringLiteral("OK"))) << buttons.join(", ").toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("&Print"))) << "nothing is printed";
    // The warnings are joined into one string so that a failure prints their text and not just a
    // count.
    EXPECT_EQ(QtWarnings::kept().join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
