// Windows built from descriptions: sizes in dialog units, placement over the
// frame, bound values shown by rt_display, and window and control properties.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "runtime/core/queue.h"
#include "runtime/core/values.h"
#include "runtime/ui/dialog_units.h"
#include "tests/support/child_process.h"
#include "tests/support/messages.h"
#include "tests/support/window_fixture.h"

namespace {

// The fixture adds nothing to WindowTest; it gives these tests a suite name of their own.
class WindowPropertiesTest : public WindowTest {};

// A one-column row, enough to bind list controls. The tests never append one: they look at windows
// and not at list contents.
struct NumberRow {
    int32_t N = 0;
    static constexpr auto fields() { return std::make_tuple(&NumberRow::N); }
};

// Gives a marker text when the control is missing or is not a label, so that the caller's
// comparison fails with a readable message and no null pointer is followed.
QString label_text(rt::WindowHandle window, int control) {
    auto* label = qobject_cast<QLabel*>(rt::ui::control_widget(window, control));
    return label != nullptr ? label->text() : QStringLiteral("<no label>");
}

// Follows a bound variable to its label, then sets texts through the property calls. The variable
// is bound by address, so it must outlive the window.
TEST_F(WindowPropertiesTest, DisplayShowsTheBoundValueThroughItsPictureAndTextsAsSet) {
    int32_t count = 0;
    rt::WindowHandle progress = load("GENDATA$WINDOW", {&count});
    rt_window_open(progress);
    EXPECT_EQ(label_text(progress, 7), QStringLiteral("Records Created:"));
    // Takes in zero and a negative number. The expected text comes from rt_format_picture, so this
    // checks that the value reaches the label, not how the picture formats it.
    for (int32_t value : {0, 4, 1316, -12}) {
        SCOPED_TRACE(value);
        count = value;
        rt_display();
        EXPECT_EQ(label_text(progress, 5).toStdString(), rt_format_picture(value, "n6"));
    }
    rt_set_property(progress, 1, rt::PROP_TEXT, "Parent:  4");
    EXPECT_EQ(rt_get_property(progress, 1, rt::PROP_TEXT), "Parent:  4");
    // Control number 0 stands for the window itself, so its text is the window's title.
    rt_set_property(progress, 0, rt::PROP_TEXT, "Working");
    EXPECT_EQ(rt_get_property(progress, 0, rt::PROP_TEXT), "Working");
    rt_window_close(progress);
}

TEST_F(WindowPropertiesTest, ClientAreaIsSizedInDialogUnits) {
    int32_t count = 0;
    rt::WindowHandle progress = load("GENDATA$WINDOW", {&count});
    QWidget* widget = rt::ui::window_widget(progress);
    // Worked out from the widget's own font, as a measure independent of the units the window was
    // built with.
    auto font_units = rt::ui::DialogUnits::of(widget->font());
    auto units = rt::ui::dialog_units(progress);
    // The horizontal unit is the font's or wider, so that the texts fit; the
    // vertical one is the font's.
    EXPECT_GE(units.x, font_units.x);
    EXPECT_EQ(units.y, font_units.y);
    // The size is checked on the central widget, because the main window around it may also hold a
    // menu and a status bar. The cast relies on every loaded window being a QMainWindow.
    QWidget* client = static_cast<QMainWindow*>(widget)->centralWidget();
    EXPECT_EQ(client->size(), QSize(units.px(118), units.py(88)));
    QWidget* caption = rt::ui::control_widget(progress, 6);
    // The four numbers are x, y, width and height in dialog units. The control ends at 3 + 114 =
    // 117 across and 77 + 10 = 87 down, just inside the 118 by 88 client area.
    EXPECT_EQ(caption->geometry(), units.rect(3, 77, 114, 10));
}

// The frame has to be open before the others are loaded and opened; with an open frame they become
// sub-windows of its QMdiArea and not top-level windows.
TEST_F(WindowPropertiesTest, WindowsOpenedInAnOpenFrameAreDocumentWindowsCentredInItsArea) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    rt_window_open(frame);
    auto* area = static_cast<QMainWindow*>(rt::ui::window_widget(frame))->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    // Sub-windows are children of the viewport, so their geometry and this rectangle share one
    // coordinate system and can be compared directly.
    const QRect visible = area->viewport()->rect();
    int32_t count = 0;
    rt::Queue<NumberRow> parents, tree2, tree1;
    // Bindings are given in the order of the controls that take them. They hold addresses of the
    // variables above, which live until both windows are closed.
    const std::pair<const char*, std::vector<rt::Binding>> windows[] = {
        {"GENDATA$WINDOW", {&count}},
        {"BIGBROWSE$WINDOW", {&parents, &tree2, &tree1}},
    };
    for (const auto& [label, bindings] : windows) {
        SCOPED_TRACE(label);
        rt::WindowHandle window = load(label, bindings);
        rt_window_open(window);
        QWidget* widget = rt::ui::window_widget(window);
        // The parent is a QMdiSubWindow only when the window was placed in the area. For a
        // top-level window the cast gives null and the assertion stops the test.
        auto* document = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->mdiArea(), area);
        EXPECT_EQ(area->activeSubWindow(), document);
        EXPECT_EQ(document->windowTitle(), widget->windowTitle());
        const Qt::WindowFlags flags = document->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        // The frame was sized to hold its largest document window.
        const QRect placed = document->geometry();
        EXPECT_TRUE(visible.contains(placed))
            << "window " << placed.width() << "x" << placed.height() << ", frame's client area "
            << visible.width() << "x" << visible.height();
        // Centres are whole pixels, so odd and even sizes can differ by one in each direction. The
        // limit of 2 allows for that and no more.
        EXPECT_LE((placed.center() - visible.center()).manhattanLength(), 2);
        // The property is set on the inner window, but the user reads the title on the sub-window
        // around it, so the change has to reach both.
        rt_set_property(window, 0, rt::PROP_TEXT, "Renamed");
        EXPECT_EQ(document->windowTitle(), QStringLiteral("Renamed"));
        // The area must be empty again before the next pass, which expects its own window to be
        // the active one.
        rt_window_close(window);
        EXPECT_TRUE(area->subWindowList().isEmpty()) << "a closed window leaves the area";
        EXPECT_FALSE(widget->isVisible());
    }
    rt_window_close(frame);
}

// Takes a frame and a document window through hidden, shown, minimised and closed. The property is
// read again after each step, so it has to follow the present state and cannot be fixed at
// opening.
TEST_F(WindowPropertiesTest, NoRefreshIsSetOnlyWhileTheWindowIsHiddenOrMinimised) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    int32_t count = 0;
    rt::WindowHandle progress = load("GENDATA$WINDOW", {&count});
    auto no_refresh = [](rt::WindowHandle window) {
        return rt_get_property(window, 0, rt::PROP_NO_REFRESH);
    };
    EXPECT_EQ(no_refresh(frame), "1") << "built, not shown";
    rt_window_open(frame);
    rt_window_open(progress);
    EXPECT_EQ(no_refresh(frame), "0");
    EXPECT_EQ(no_refresh(progress), "0");
    // A document window is minimised through its sub-window; the inner widget is only its content.
    auto* document = qobject_cast<QMdiSubWindow*>(rt::ui::window_widget(progress)->parentWidget());
    ASSERT_NE(document, nullptr);
    document->showMinimized();
    EXPECT_EQ(no_refresh(progress), "1") << "a minimised document window";
    EXPECT_EQ(no_refresh(frame), "0");
    document->showNormal();
    EXPECT_EQ(no_refresh(progress), "0");
    // The document window's own state stays normal here, so its answer has to take the frame into
    // account as well.
    rt::ui::window_widget(frame)->showMinimized();
    EXPECT_EQ(no_refresh(frame), "1");
    EXPECT_EQ(no_refresh(progress), "1") << "a document window of a minimised frame";
    rt::ui::window_widget(frame)->showNormal();
    EXPECT_EQ(no_refresh(frame), "0");
    EXPECT_EQ(no_refresh(progress), "0");
    rt_window_close(progress);
    // The handle still answers property queries after its window is closed, and a closed window
    // counts as hidden.
    EXPECT_EQ(no_refresh(progress), "1");
    rt_window_close(frame);
    EXPECT_EQ(no_refresh(frame), "1");
}

TEST_F(WindowPropertiesTest, IconFromResourcesAndAMissingIconFileLeavesItAsItWas) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    QWidget* widget = rt::ui::window_widget(frame);
    // The leading "~" names an icon among the program's resources; without it the name is that of
    // a file.
    rt_set_property(frame, 0, rt::PROP_ICON, "~winpyr.ico");
    // QIcon may give a smaller pixmap than asked for, so the size check below shows that a full
    // 32x32 image was found.
    QImage icon = widget->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // Tries both ways an icon can be missing, as a file and as a resource. The comparison is made
    // on pixels, since QIcon has no equality operator.
    rt_set_property(frame, 0, rt::PROP_ICON, "no-such-icon.ico");
    rt_set_property(frame, 0, rt::PROP_ICON, "~nosuch.ico");
    EXPECT_EQ(widget->windowIcon().pixmap(32, 32).toImage(), icon);
}

TEST_F(WindowPropertiesTest, UnusableDescriptionOrBindingsAreReportedAndEndTheApplication) {
    // Each case holds the load call that must fail and the reason that goes into the middle of the
    // message box.
    struct Case {
        const char* name;
        std::function<void()> load;
        std::string reason;
    };
    const Case cases[] = {
        {"no such description", [] { rt_window_load("NOSUCH$WINDOW"); },
         "NOSUCH$WINDOW.json: (file): no window description of this label among the program's "
         "resources"},
        {"a queue for a value display",
         [] {
             rt::Queue<NumberRow> queue;
             rt_window_load("GENDATA$WINDOW", {&queue});
         },
         "GENDATA$WINDOW: binding 1 goes to control 5, a value display, which takes an int32_t "
         "variable"},
        {"more bindings than controls that take one",
         [] {
             // The first variable fits control 5, the one control that takes a binding, so the
             // second is left over and the count is reported.
             int32_t a = 0, b = 0;
             rt_window_load("GENDATA$WINDOW", {&a, &b});
         },
         "GENDATA$WINDOW: 2 bindings given, but only 1 controls take one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed load ends the process with status 1, so each one runs in a child, and the box
        // is read back from the child's standard error.
        auto result = testing_support::run_in_child([&] {
            testing_support::tell_messages();
            c.load();
        });
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(
            testing_support::told(result.standard_error).boxes,
            std::vector<rt::MessageRequest>{testing_support::exclamation_box(
                "This window cannot be shown: " + c.reason + ".  Press OK to end this application.",
                "Window Description")})
            << result.standard_error;
    }
}

TEST_F(WindowPropertiesTest, ListStatusTextShowsInTheFramesStatusBarWhileTheListHasTheFocus) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    rt_window_open(frame);
    rt::Queue<NumberRow> parents, tree2, tree1;
    rt::WindowHandle browse = load("BIGBROWSE$WINDOW", {&parents, &tree2, &tree1});
    rt_window_open(browse);
    // Runs the pending show and focus events first, so that they cannot change the status text
    // during the steps.
    QApplication::processEvents();
    auto* bar = static_cast<QMainWindow*>(rt::ui::window_widget(frame))->statusBar();
    // value(0) gives null for an empty list, which the assertion then catches; indexing an empty
    // list would not be allowed.
    QLabel* zone = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(zone, nullptr);
    // Control 1 is the list with a status text. The last step returns to it, to show that the text
    // comes back after it was cleared.
    const std::pair<int, const char*> steps[] = {
        {1, "Browsing Records"}, {6, ""}, {3, ""}, {1, "Browsing Records"}};
    for (const auto& [control, text] : steps) {
        SCOPED_TRACE(control);
        // rt_select is given no window, so the numbers are meant for the browse window, opened
        // last.
        rt_select(control);
        EXPECT_EQ(zone->text(), QString::fromLatin1(text));
    }
    rt_window_close(browse);
    // The last step left "Browsing Records" showing, so an empty zone here can only come from
    // closing the window.
    EXPECT_EQ(zone->text(), QString()) << "the text goes with the window";
    rt_window_close(frame);
}

// The whole text must be a number, blanks around it aside: "12a" gives 0, not 12. A number beyond
// int32_t also gives 0: 2147483647 is kept, while 2147483648 is neither wrapped nor held at the
// limit.
TEST_F(WindowPropertiesTest, PropertyNumbers) {
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0},          {"17", 17}, {" 42 ", 42}, {"-3", -3},
        {"", 0},           {"x1", 0},  {"12a", 0},   {"2147483647", 2147483647},
        {"2147483648", 0},
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rt_property_number(text), number);
    }
}

}  // namespace
