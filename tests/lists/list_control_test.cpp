// The list control over a queue: columns, pictures and colours; what each
// user request on a paged list reports; expand boxes of tree lists; the
// selection across changes of the queue.
#include <QAbstractItemModelTester>
#include <QDeadlineTimer>
#include <QFocusFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "browse/browse_rows.h"
#include "runtime/core/queue.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/row_delegate.h"
#include "tests/lists/list_test_support.h"

namespace {

using lists_test::Event;
using lists_test::ListTest;
using rt::ui::ExpandBox;

constexpr const char* PARENT_FORMAT = "6L@n1@40C~Parent~@s10@";
// The single column is 800 dialog units, or 1200 pixels by default, so it is far wider than the
// lists these tests make. Code that measures a row must expect its rectangle to reach beyond the
// viewport.
constexpr const char* TREE1_FORMAT = "800L*IT@s200@";
constexpr const char* TREE2_FORMAT = "800LT@s200@";

// Fills the queue's own fields and appends them as a record. The ASSERT leaves only this helper
// when the append fails, so the calling test goes on with a recorded failure.
void add_parent(rt::Queue<ParentRow>& q, int32_t id) {
    q.PARENTID = id;
    q.STRING = "Parent " + std::to_string(id);
    q.POSITION = std::to_string(id);
    ASSERT_EQ(rt_queue_append(q), 0);
}

// The defaults give a row without an icon and with no colours of its own, since -1 leaves a colour
// to the list. Colours hold red in the lowest byte, so 0x000000FF is red and 0x00FF0000 is blue.
// The queue's fields keep these values after the append, and later inserts in a test reuse them.
void add_tree1(rt::Queue<Tree1Row>& q, const char* text, int32_t level, int32_t icon = 0,
               int32_t text_colour = -1, int32_t back = -1, int32_t sel_text = -1,
               int32_t sel_back = -1) {
    q.DISPLAY = text;
    q.LEVEL = level;
    q.ICON = icon;
    q.TEXTCOLOR = text_colour;
    q.BACKCOLOR = back;
    q.SELTEXTCOLOR = sel_text;
    q.SELBACKCOLOR = sel_back;
    ASSERT_EQ(rt_queue_append(q), 0);
}

// LEVEL is signed: its size is the depth and a minus sign marks a closed row. So -1 is a closed
// child and 1 is a child that is open or a leaf.
void add_tree2(rt::Queue<Tree2Row>& q, const char* text, int32_t level) {
    q.DISPLAY = text;
    q.LEVEL = level;
    ASSERT_EQ(rt_queue_append(q), 0);
}

class ListControlTest : public ListTest {};

// Qt's model tester watches the model's signals and checks them against its contents while the
// queue is appended to, rewritten, inserted into, deleted from and emptied. It reports through
// Qt's log, so the test catches the log messages and expects none.
TEST_F(ListControlTest, ModelPassesQtsModelTesterThroughEveryQueueChange) {
    rt::Queue<Tree1Row> q;
    auto control = make(TREE1_FORMAT, false, 300, 200);
    control->bind(&q);
    // A Qt message handler is a plain function pointer, so the lambda can capture nothing and
    // reaches the list only because it is static. Being static, it also outlives the test, hence
    // the clearing before use.
    static std::vector<std::string> complaints;
    complaints.clear();
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category && std::string(context.category) == "qt.modeltest")
                complaints.push_back(text.toStdString());
        });
    // Warning mode makes the tester log a broken rule instead of ending the program. The handler
    // has to be installed before this line, as the tester already checks the model while it is
    // being constructed.
    QAbstractItemModelTester tester(view_of(*control)->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    add_tree1(q, "title", 0);
    add_tree1(q, "a", -1);
    add_tree1(q, "b", 1);
    // The queue counts from 1. Record 2, "a", is opened by rewriting its level from -1 to 1, then
    // a copy with level 2 goes in as record 3. That copy is fetched and deleted again before the
    // whole queue is freed.
    rt_queue_get_at(q, 2);
    q.LEVEL = 1;
    rt_queue_put(q);
    q.LEVEL = 2;
    rt_queue_insert_at(q, rt_queue_pointer(q) + 1);
    rt_queue_get_at(q, 3);
    rt_queue_delete(q);
    rt_queue_free(q);
    add_tree1(q, "again", 0);
    add_tree1(q, "and", 1);
    QApplication::processEvents();  // the run of two inserts is told
    // The earlier handler is put back before the first expectation, so that a failure can't leave
    // this test's handler in place for later tests.
    qInstallMessageHandler(previous);
    EXPECT_EQ(view_of(*control)->model()->rowCount(), 2);
    // The message after << is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// Checks the model's cells and headings by index, then the widths in the header. Rows and columns
// count from 0 here, while the queue's records count from 1.
TEST_F(ListControlTest, ColumnsShowPicturesAlignmentsAndHeadings) {
    rt::Queue<ParentRow> q;
    auto control = make(PARENT_FORMAT, true, 120, 150);
    control->bind(&q);
    add_parent(q, 3);
    add_parent(q, 12);
    control->refresh();
    QAbstractItemView* view = view_of(*control);
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->columnCount(), 2);
    struct Cell {
        int row, column;
        QString text;
        Qt::Alignment align;
    };
    const Cell cells[] = {
        {0, 0, "3", Qt::AlignLeft},
        {1, 0, "12", Qt::AlignLeft},           // wider than "n1": in full
        {0, 1, "Parent 3", Qt::AlignHCenter},  // trailing blanks off: centred as read
        {1, 1, "Parent 12", Qt::AlignHCenter},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text.toStdString());
        QModelIndex i = m->index(c.row, c.column);
        EXPECT_EQ(i.data(Qt::DisplayRole).toString(), c.text);
        // The alignment is a set of flags and may hold a vertical part as well, so only the wanted
        // horizontal bit is tested.
        EXPECT_TRUE(i.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & c.align);
    }
    // Next to the rows and columns there is no cell.
    const std::pair<int, int> outside[] = {{2, 0}, {0, 2}, {-1, 0}, {0, -1}, {2, 2}};
    for (const auto& [row, column] : outside)
        EXPECT_FALSE(m->index(row, column).isValid()) << "row " << row << ", column " << column;
    auto* header = view->findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Parent");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "");
    // Widths in dialog units (1.5 pixels each by default), also after a reset.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "at first");
        if (reset) {
            rt_queue_free(q);
            add_parent(q, 1);
        }
        // 6 dialog units times 1.5 give 9 pixels, and 40 times 1.5 give 60. The second round
        // empties and refills the queue first, since a header can lose its section sizes when a
        // model is reset.
        EXPECT_EQ(header->sectionSize(0), 9);
        EXPECT_EQ(header->sectionSize(1), 60);
    }

    auto tree_control = make(TREE2_FORMAT, false, 120, 150);
    EXPECT_FALSE(view_of(*tree_control)->findChild<QHeaderView*>()->isVisible());
}

// For each number in the narrow first column, compares three things: the text the delegate would
// draw, the full text the model offers, and the tip shown on hovering.
TEST_F(ListControlTest, TextsWiderThanTheirColumnAreCutWithAMarkAndWholeInTheTip) {
    rt::Queue<ParentRow> q;
    auto control = make(PARENT_FORMAT, true, 120, 300);
    control->bind(&q);
    auto* view = view_of(*control);
    ASSERT_NE(view, nullptr);
    // The cast is unchecked, so this test depends on the list's view using a RowDelegate.
    // drawn_text is not part of Qt's delegate interface and can't be reached without the cast.
    auto* delegate = static_cast<rt::ui::RowDelegate*>(view->itemDelegate());
    struct Case {
        int32_t id;
        bool whole;  // the one-digit column shows it whole
    };
    const Case cases[] = {{1, true},       {9, true},           {12, false}, {99998, false},
                          {100000, false}, {2147483647, false}, {-5, false}};
    for (const Case& c : cases) add_parent(q, c.id);
    // Runs of inserts are told to the view from the event loop. The rows must have arrived there
    // before their rectangles are asked for below.
    QApplication::processEvents();
    const QString ellipsis(QChar(0x2026));
    for (int row = 0; row < q.records(); ++row) {
        const Case& c = cases[row];
        const QString whole = QString::number(c.id);
        SCOPED_TRACE(c.id);
        QModelIndex cell = view->model()->index(row, 0);
        // The delegate is called outside of any painting, so the option that a view would pass is
        // filled in by hand. The cell's rectangle matters most, because its width decides whether
        // the text is cut.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.widget = view;
        option.rect = view->visualRect(cell);
        QString drawn = delegate->drawn_text(option, cell);
        if (c.whole) {
            EXPECT_EQ(drawn, whole);
        } else {
            EXPECT_TRUE(drawn.endsWith(ellipsis)) << drawn.toStdString();
            // Without its last character, the mark, the drawn text must be the beginning of the
            // number. For 99998 both "9" and an empty string would pass, so the test does not
            // depend on the font's exact width.
            EXPECT_TRUE(whole.startsWith(drawn.chopped(1))) << drawn.toStdString();
        }
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), whole);
        EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), whole);
        // The tip shows on hovering only what is drawn cut.
        QToolTip::hideText();
        QHelpEvent tip(QEvent::ToolTip, option.rect.center(),
                       view->viewport()->mapToGlobal(option.rect.center()));
        QApplication::sendEvent(view->viewport(), &tip);
        // text() may still hold an earlier tip after it was hidden, so it counts only while a tip
        // is visible. For id 9 the expected text is empty, for id 12 it is "12".
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  c.whole ? QString() : whole);
    }
    // Tips belong to the whole application, so the last one is hidden before the next test starts.
    QToolTip::hideText();
}

// Each colour field feeds one role of the model. A field of -1 must give no value at all, so that
// the list's own colour is used, while 0 is a real colour, black.
TEST_F(ListControlTest, TreeRowsCarryColoursFromTheirFields) {
    rt::Queue<Tree1Row> q;
    auto control = make(TREE1_FORMAT, false, 300, 200);
    control->bind(&q);
    add_tree1(q, "title", 0, 0, -1, -1, -1, -1);
    add_tree1(q, "child", 1, 4, 0x0000FF00, 0, 0, 0x0000FFFF);
    // This row shows the byte order: 0x00123456 has red 0x56, green 0x34 and blue 0x12. Its last
    // field is -1 while the others are set, so each field is seen to be judged by itself.
    add_tree1(q, "grand", 2, 5, 0x00FF00FF, 0x000000FF, 0x00123456, -1);
    control->refresh();
    QAbstractItemModel* m = view_of(*control)->model();
    struct Case {
        int row, role;
        QColor colour;  // invalid: the list's default
    };
    const Case cases[] = {
        {0, Qt::ForegroundRole, {}},
        {0, Qt::BackgroundRole, {}},
        {0, rt::ui::SELECTED_TEXT_ROLE, {}},
        {0, rt::ui::SELECTED_BACKGROUND_ROLE, {}},
        {1, Qt::ForegroundRole, QColor(0, 255, 0)},
        {1, Qt::BackgroundRole, QColor(0, 0, 0)},
        {1, rt::ui::SELECTED_TEXT_ROLE, QColor(0, 0, 0)},
        {1, rt::ui::SELECTED_BACKGROUND_ROLE, QColor(255, 255, 0)},
        {2, Qt::ForegroundRole, QColor(255, 0, 255)},
        {2, Qt::BackgroundRole, QColor(255, 0, 0)},  // red in the lowest byte
        {2, rt::ui::SELECTED_TEXT_ROLE, QColor(0x56, 0x34, 0x12)},
        {2, rt::ui::SELECTED_BACKGROUND_ROLE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " role " + std::to_string(c.role));
        QVariant v = m->index(c.row, 0).data(c.role);
        // A role without a colour must return an invalid value. A valid but empty QColor would not
        // do, so validity is compared before the colour itself.
        EXPECT_EQ(v.isValid(), c.colour.isValid());
        if (c.colour.isValid()) {
            EXPECT_EQ(v.value<QColor>(), c.colour);
        }
    }
}

// The box of a row depends on its own level and on the row below. A negative level gives a closed
// box even at the end of the list; otherwise the box is open when the next row is deeper, and
// there is none when it isn't.
TEST_F(ListControlTest, ExpandBoxesFollowTheLevels) {
    rt::Queue<Tree2Row> q;
    auto control = make(TREE2_FORMAT, false, 300, 200);
    control->bind(&q);
    const std::pair<int32_t, ExpandBox> rows[] = {
        {0, ExpandBox::OPEN},     // title, children follow
        {-1, ExpandBox::CLOSED},  // closed child
        {1, ExpandBox::OPEN},     // open child with a grandchild below
        {2, ExpandBox::NONE},     // leaf grandchild
        {1, ExpandBox::NONE},     // leaf child
        {-1, ExpandBox::CLOSED},  // closed child at the end
    };
    for (const auto& [level, box] : rows) add_tree2(q, "row", level);
    control->refresh();
    QAbstractItemModel* m = view_of(*control)->model();
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        // The level role keeps its sign. The second row gives -1, not the depth 1, so whoever
        // reads the role has to take the sign off to get the depth.
        EXPECT_EQ(m->index(r, 0).data(rt::ui::LEVEL_ROLE).toInt(), rows[r].first);
        EXPECT_EQ(static_cast<ExpandBox>(m->index(r, 0).data(rt::ui::EXPAND_BOX_ROLE).toInt()),
                  rows[r].second);
    }
    // Removing the grandchild takes the open box off its parent.
    ASSERT_EQ(rt_queue_get_at(q, 4), 0);
    ASSERT_EQ(rt_queue_delete(q), 0);
    // Queue record 4 was model row 3, so its parent is row 2. The row now below the parent has
    // level 1 like the parent itself, and the box goes. Nothing was refreshed in between: the
    // model answers from the queue as it is.
    EXPECT_EQ(static_cast<ExpandBox>(m->index(2, 0).data(rt::ui::EXPAND_BOX_ROLE).toInt()),
              ExpandBox::NONE);
}

// Where one part of a scroll bar is, as its style draws it.
QRect bar_part(QScrollBar* bar, QStyle::SubControl part) {
    // A style works out the parts of a scroll bar from an option, not from the widget. Range, page
    // step, position and orientation all have to be copied, as they decide the place and length of
    // the thumb.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    // Styles may read the direction from this state flag as well as from the orientation, so the
    // two have to agree.
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

// Clicks a list's own scroll bar on one of its parts.
void click_bar(QScrollBar* bar, QStyle::SubControl part) {
    QRect r = bar_part(bar, part);
    // A style may leave a part out, and a trough has no length when the thumb is at that end.
    // Clicking the centre of an empty rectangle would hit some other part, so the helper stops
    // here.
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

// Drags the thumb of a list's own scroll bar beyond one end and lets go.
void drag_thumb(QScrollBar* bar, bool to_bottom) {
    QPoint from = bar_part(bar, QStyle::SC_ScrollBarSlider).center();
    // The target lies 40 pixels beyond the bar's end, far enough for the thumb to come to its stop
    // wherever it was taken hold of.
    QPoint to(from.x(), to_bottom ? bar->height() + 40 : -40);
    // The events are built by hand so that each one says which buttons are held. A move has no
    // button of its own but must carry the left one as held, or it would not count as a drag.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The thumb goes by way of a point halfway, then past the end, then 5 pixels further still.
    // The last move finds the thumb at its stop already, so a list that reported each move would
    // be caught reporting too often.
    send(QEvent::MouseMove, QPoint(from.x(), (from.y() + to.y()) / 2), Qt::NoButton,
         Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(to.x(), to.y() + (to_bottom ? 5 : -5)), Qt::NoButton,
         Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Qt measures wheel turns in eighths of a degree, and 120 is one notch of a common wheel. A
// positive angle turns away from the user, which scrolls up.
void wheel(QWidget* target, int angle) {
    QPoint at = target->rect().center();
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// A paged list holds one page of a longer set, so it can't scroll by itself. Each key, wheel turn
// or use of the bar must become exactly one event for the program, and the selection, the rows and
// the thumb must stay as they were.
TEST_F(ListControlTest, PagedListReportsEachRequestAndDoesNotMoveByItself) {
    rt::Queue<ParentRow> q;
    auto control = make(PARENT_FORMAT, true, 120, 160);
    control->bind(&q);
    const int visible = control->visible_row_count();
    ASSERT_GE(visible, 2);
    // The queue gets exactly as many rows as fit. The view itself has nothing to scroll then, and
    // the bar being visible and enabled shows that it does not depend on the number of rows.
    for (int id = 1; id <= visible; ++id) add_parent(q, id);
    control->set_selected_row(2);
    QAbstractItemView* view = view_of(*control);
    QScrollBar* bar = page_bar_of(*control);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isEnabled());
    // Every row of the page fits.
    EXPECT_TRUE(view->visualRect(view->model()->index(visible - 1, 0)).bottom() <=
                view->viewport()->height());

    const std::string blank = " ";
    struct Case {
        const char* what;
        std::function<void()> act;
        Event expected;
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        // The key and the modifiers are copied because they are parameters of a call that is over
        // when the action runs. The view is taken by reference, which holds as long as the test's
        // own variables do.
        return [&, k, mods] { QTest::keyClick(view, k, mods); };
    };
    // Requests to scroll carry no key and a blank text. Typed characters carry both: for "3" the
    // key is KEY_CHAR_BASE plus the character's code and the text is "3".
    const Case cases[] = {
        {"Up", key(Qt::Key_Up), {rt::EVENT_SCROLL_UP, rt::KEY_NONE, blank}},
        {"Down", key(Qt::Key_Down), {rt::EVENT_SCROLL_DOWN, rt::KEY_NONE, blank}},
        {"Page Up", key(Qt::Key_PageUp), {rt::EVENT_PAGE_UP, rt::KEY_NONE, blank}},
        {"Page Down", key(Qt::Key_PageDown), {rt::EVENT_PAGE_DOWN, rt::KEY_NONE, blank}},
        {"Ctrl+Home",
         key(Qt::Key_Home, Qt::ControlModifier),
         {rt::EVENT_SCROLL_TOP, rt::KEY_NONE, blank}},
        {"Ctrl+End",
         key(Qt::Key_End, Qt::ControlModifier),
         {rt::EVENT_SCROLL_BOTTOM, rt::KEY_NONE, blank}},
        {"digit 3",
         [&] { QTest::keyClicks(view, "3"); },
         {rt::EVENT_ALERT_KEY, rt::KEY_CHAR_BASE + '3', "3"}},
        {"letter a",
         [&] { QTest::keyClicks(view, "a"); },
         {rt::EVENT_ALERT_KEY, rt::KEY_CHAR_BASE + 'a', "a"}},
        {"wheel up",
         [&] { wheel(view->viewport(), 120); },
         {rt::EVENT_SCROLL_UP, rt::KEY_NONE, blank}},
        {"wheel down",
         [&] { wheel(view->viewport(), -120); },
         {rt::EVENT_SCROLL_DOWN, rt::KEY_NONE, blank}},
        {"wheel on the bar",
         [&] { wheel(bar, -120); },
         {rt::EVENT_SCROLL_DOWN, rt::KEY_NONE, blank}},
        {"bar arrow up",
         [&] { click_bar(bar, QStyle::SC_ScrollBarSubLine); },
         {rt::EVENT_SCROLL_UP, rt::KEY_NONE, blank}},
        {"bar arrow down",
         [&] { click_bar(bar, QStyle::SC_ScrollBarAddLine); },
         {rt::EVENT_SCROLL_DOWN, rt::KEY_NONE, blank}},
        {"trough above",
         [&] { click_bar(bar, QStyle::SC_ScrollBarSubPage); },
         {rt::EVENT_PAGE_UP, rt::KEY_NONE, blank}},
        {"trough below",
         [&] { click_bar(bar, QStyle::SC_ScrollBarAddPage); },
         {rt::EVENT_PAGE_DOWN, rt::KEY_NONE, blank}},
        {"thumb to the top",
         [&] { drag_thumb(bar, false); },
         {rt::EVENT_SCROLL_TOP, rt::KEY_NONE, blank}},
        {"thumb to the bottom",
         [&] { drag_thumb(bar, true); },
         {rt::EVENT_SCROLL_BOTTOM, rt::KEY_NONE, blank}},
    };
    // Taken once before all cases. A case that left the thumb displaced therefore fails itself,
    // and so do the cases after it until the thumb is back.
    const int bar_value = bar->value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.act();
        QApplication::processEvents();
        // This has to stop the test, because events[0] below would be read from an empty list. The
        // exact count also catches a request that is reported twice, such as by both the view and
        // the bar.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.expected);
        EXPECT_EQ(control->selected_row(), 2);
        EXPECT_EQ(view->indexAt(QPoint(2, 2)).row(), 0);  // the first row stays on top
        EXPECT_EQ(bar->value(), bar_value);               // the thumb goes back to its place
        EXPECT_EQ(rt_queue_records(q), visible);          // the list changes nothing itself
    }
}

// A left press selects and reports, a right click reports without selecting, and a middle click
// does neither. The parts build on each other: row 3 stays selected from the first click until the
// drag selects row 1.
TEST_F(ListControlTest, ClicksOnAPagedListSelectOrReport) {
    rt::Queue<ParentRow> q;
    auto control = make(PARENT_FORMAT, true, 120, 160);
    control->bind(&q);
    for (int id = 1; id <= 3; ++id) add_parent(q, id);
    control->set_selected_row(1);
    control->add_alert_key(rt::KEY_MOUSE_LEFT_DOUBLE);
    QAbstractItemView* view = view_of(*control);
    QPoint row3 = view->visualRect(view->model()->index(2, 1)).center();
    QPoint row2 = view->visualRect(view->model()->index(1, 1)).center();

    events.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row3);
    EXPECT_EQ(control->selected_row(), 3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (Event{rt::EVENT_NEW_SELECTION, rt::KEY_MOUSE_LEFT, " "}));

    events.clear();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row2);
    EXPECT_EQ(control->selected_row(), 3);
    ASSERT_EQ(events.size(), 1u);
    // The event is NEW_SELECTION although the selected row is still 3. Only the key tells the
    // program that it was the right button.
    EXPECT_EQ(events[0], (Event{rt::EVENT_NEW_SELECTION, rt::KEY_MOUSE_RIGHT, " "}));

    events.clear();
    QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, row2);
    EXPECT_EQ(control->selected_row(), 3);
    EXPECT_TRUE(events.empty());

    // Dragging from a row selects only the row pressed.
    events.clear();
    QPoint row1 = view->visualRect(view->model()->index(0, 1)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, row1);
    // The move carries the left button as held, which makes it a drag from row 1 to row 3. Qt's
    // item views can extend or move a selection in that case, and the list must not.
    QMouseEvent drag(QEvent::MouseMove, row3, view->viewport()->mapToGlobal(row3), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drag);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, row3);
    EXPECT_EQ(control->selected_row(), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (Event{rt::EVENT_NEW_SELECTION, rt::KEY_MOUSE_LEFT, " "}));

    events.clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row2);
    ASSERT_FALSE(events.empty());
    // A double click begins with an ordinary click, which may raise an event of its own. Only the
    // last event is therefore compared with the alerted key.
    EXPECT_EQ(events.back(), (Event{rt::EVENT_ALERT_KEY, rt::KEY_MOUSE_LEFT_DOUBLE, " "}));
}

// A click on an expand box reports which row should open or close but neither selects the row nor
// changes the queue. Adding and removing the child rows is left to the program that gets the
// event.
TEST_F(ListControlTest, TreeExpandBoxClicksRaiseExpandedOrContracted) {
    rt::Queue<Tree1Row> q;
    auto control = make(TREE1_FORMAT, false, 300, 200);
    control->bind(&q);
    add_tree1(q, "Child 1 Lineage Tree", 0);
    add_tree1(q, "open child", 1);
    add_tree1(q, "grandchild", 2);
    add_tree1(q, "closed child", -1);
    add_tree1(q, "leaf child", 1);
    control->set_selected_row(1);
    QAbstractItemView* view = view_of(*control);
    // Takes a row number from 1, as the control counts, and gives the middle of its box. The box's
    // place depends on the level, so that is read from the model and passed on with its sign.
    auto box_of = [&](int row) {
        QModelIndex i = view->model()->index(row - 1, 0);
        return rt::ui::RowDelegate::box_rect(view->visualRect(i),
                                             i.data(rt::ui::LEVEL_ROLE).toInt(), view)
            .center();
    };
    struct Case {
        int row;
        Event expected;
        int expand_row;
        int selected;
    };
    // The order of the cases matters for the last one. A click on a leaf leaves the expand row
    // alone, so 1 is still there from the case before, while the selection moves from 1 to 5.
    const Case cases[] = {
        {4, {rt::EVENT_EXPANDED, rt::KEY_MOUSE_LEFT, " "}, 4, 1},
        {2, {rt::EVENT_CONTRACTED, rt::KEY_MOUSE_LEFT, " "}, 2, 1},
        {1, {rt::EVENT_CONTRACTED, rt::KEY_MOUSE_LEFT, " "}, 1, 1},
        // No box where a leaf's box would be: a plain click on the row.
        {5, {rt::EVENT_NEW_SELECTION, rt::KEY_MOUSE_LEFT, " "}, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        events.clear();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box_of(c.row));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.expected);
        EXPECT_EQ(control->expand_row(), c.expand_row);
        EXPECT_EQ(control->selected_row(), c.selected);
        EXPECT_EQ(rt_queue_records(q), 5);  // the list inserts and removes nothing
    }
}

// Plain letters are reported by a paged list, but not together with Alt or Ctrl. Left and Right
// scroll a tree sideways without an event, and only when one of its rows is too long to be seen
// whole.
TEST_F(ListControlTest, KeysWithCommandModifiersAreNoCharactersAndArrowsScrollATreeByAStep) {
    rt::Queue<ParentRow> parents;
    auto paged = make(PARENT_FORMAT, true, 120, 160);
    paged->bind(&parents);
    add_parent(parents, 1);
    add_parent(parents, 2);
    paged->set_selected_row(1);
    // Both trees are narrower than their column (800 dialog units of 1.5
    // pixels); the rows of one reach beyond it, those of the other fit.
    rt::Queue<Tree2Row> long_rows, short_rows;
    auto narrow = make(TREE2_FORMAT, false, 300, 200);
    auto wide = make(TREE2_FORMAT, false, 300, 200);
    narrow->bind(&long_rows);
    wide->bind(&short_rows);
    add_tree2(long_rows, "title", 0);
    // A text of 120 wide letters makes this row longer than the 300 pixels of the list. The column
    // has the same width in both trees, so only the length of the rows can explain a difference
    // between them.
    add_tree2(long_rows, std::string(120, 'W').c_str(), 1);
    add_tree2(short_rows, "title", 0);
    add_tree2(short_rows, "a", 1);
    narrow->set_selected_row(2);
    wide->set_selected_row(2);
    // One arrow key moves the list by the indent of one tree level. It is asked of the delegate
    // because it may depend on the style and the font.
    const int step = rt::ui::RowDelegate::indent(view_of(*narrow));
    struct Case {
        const char* what;
        rt::ui::ListControl* list;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Event> expected;
        int scrolled;  // sideways, in pixels from where it was
    };
    // An empty list of events means the key must raise nothing. The cases on the long tree follow
    // one another: Right, Right and Left leave it one step from where it began.
    const Case cases[] = {
        {"f", paged.get(), Qt::Key_F, {}, {{rt::EVENT_ALERT_KEY, rt::KEY_CHAR_BASE + 'f', "f"}}, 0},
        {"Alt+F", paged.get(), Qt::Key_F, Qt::AltModifier, {}, 0},
        {"Ctrl+F", paged.get(), Qt::Key_F, Qt::ControlModifier, {}, 0},
        {"Alt+3", paged.get(), Qt::Key_3, Qt::AltModifier, {}, 0},
        {"Right on a paged list", paged.get(), Qt::Key_Right, {}, {}, 0},
        {"Right", narrow.get(), Qt::Key_Right, {}, {}, step},
        {"Right again", narrow.get(), Qt::Key_Right, {}, {}, step},
        {"Left", narrow.get(), Qt::Key_Left, {}, {}, -step},
        {"Right where the rows fit", wide.get(), Qt::Key_Right, {}, {}, 0},
        {"Left where the rows fit", wide.get(), Qt::Key_Left, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* view = view_of(*c.list);
        ASSERT_NE(view, nullptr);
        const int selected = c.list->selected_row();
        // Read anew for each case, so the expected distance is the movement of this one key and
        // not the position reached so far.
        const int before = view->horizontalScrollBar()->value();
        events.clear();
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(c.list->selected_row(), selected);
        EXPECT_EQ(view->horizontalScrollBar()->value() - before, c.scrolled);
    }
}

// Compares pictures of the list with and without the keyboard focus. The rows must look the same
// in both, and the ring of 2 pixels around the list must differ.
TEST_F(ListControlTest, AFocusFrameSurroundsTheFocusedListAndLeavesItsRowsAlone) {
    QWidget window;
    window.resize(400, 300);
    rt::Queue<Tree1Row> q;
    rt::ui::ListOptions options;
    std::string error;
    ASSERT_TRUE(rt::ui::parse_list_format(TREE1_FORMAT, options.format, error)) << error;
    // The window owns the list and is declared before the queue, so the queue is destroyed first.
    // The list outlives its queue here and has to let go of it.
    auto* list = new rt::ui::ListControl(options, &window);
    list->setGeometry(20, 20, 300, 200);
    list->bind(&q);
    add_tree1(q, "title", 0, 0, 0x00FF00, 0, 0x000000, 0x00FFFF);
    add_tree1(q, "row", 1, 0, 0x00FF00, 0, 0x000000, 0x00FFFF);
    list->set_selected_row(1);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, and activation comes from the
    // window system some time later. Without this wait the focus checks would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAbstractItemView* view = view_of(*list);
    // The frame is looked up at each call since it need not exist before the first focus. No frame
    // counts as not shown, and a visible one must enclose the whole list.
    auto frame_shown = [&] {
        auto* frame = window.findChild<QFocusFrame*>();
        return frame != nullptr && frame->isVisible() &&
               frame->geometry().contains(list->geometry());
    };
    // A ring just outside the list, in the window's own pixels.
    auto ring = [&] { return window.grab(list->geometry().adjusted(-2, -2, 2, 2)).toImage(); };
    view->clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(frame_shown());
    const QImage rows_unfocused = view->viewport()->grab().toImage();
    const QImage ring_unfocused = ring();
    view->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(frame_shown());
    // Both pictures come from the viewport, which holds only the rows. A focus mark drawn on the
    // selected row would show up here as a difference.
    EXPECT_EQ(view->viewport()->grab().toImage(), rows_unfocused);
    EXPECT_NE(ring(), ring_unfocused);
    view->clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(frame_shown());
}

// A key the program has asked to be alerted for is reported as ALERT_KEY and loses its usual
// effect. The last case uses a key without an alert to show that others still work as before.
TEST_F(ListControlTest, AlertedKeysOnATreeAreReportedInsteadOfActedOn) {
    rt::Queue<Tree2Row> q;
    auto control = make(TREE2_FORMAT, false, 300, 200);
    control->bind(&q);
    add_tree2(q, "title", 0);
    add_tree2(q, "a", -1);
    add_tree2(q, "b", -1);
    control->set_selected_row(1);
    for (int k : {rt::KEY_CTRL_RIGHT, rt::KEY_CTRL_LEFT, rt::KEY_MOUSE_RIGHT})
        control->add_alert_key(k);
    QAbstractItemView* view = view_of(*control);
    struct Case {
        const char* what;
        std::function<void()> act;
        Event expected;
        int selected;
    };
    // The right click goes to row 3 while row 1 is selected, so a click that selected the row
    // under it would be noticed.
    QPoint row3 = view->visualRect(view->model()->index(2, 0)).center();
    const Case cases[] = {
        {"Ctrl+Right",
         [&] { QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier); },
         {rt::EVENT_ALERT_KEY, rt::KEY_CTRL_RIGHT, " "},
         1},
        {"Ctrl+Left",
         [&] { QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier); },
         {rt::EVENT_ALERT_KEY, rt::KEY_CTRL_LEFT, " "},
         1},
        {"right click",
         [&] { QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row3); },
         {rt::EVENT_ALERT_KEY, rt::KEY_MOUSE_RIGHT, " "},
         1},
        {"Down moves the selection",
         [&] { QTest::keyClick(view, Qt::Key_Down); },
         {rt::EVENT_NEW_SELECTION, rt::KEY_NONE, " "},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.act();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.expected);
        EXPECT_EQ(control->selected_row(), c.selected);
    }
}

// Each change signals only the rows it touches, also in a long list, and a
// repaint of the list signals none.
TEST_F(ListControlTest, ChangesSignalOnlyTheRowsTheyTouch) {
    // Holds ranges as first and last row, both included. Each signal is one entry, so a change
    // told row by row is not equal to the same change told as one range.
    struct Signals {
        std::vector<std::pair<int, int>> changed, inserted, removed;  // rows from 0
        bool operator==(const Signals&) const = default;
    };
    struct Case {
        const char* what;
        const char* format;
        std::function<void(rt::Queue<Tree2Row>&, rt::ui::ListControl&)> act;
        Signals expected;
    };
    // The number counts from 1 and the signals from 0, so put_at(500) rewrites model row 499. In a
    // tree the range also takes in row 498, because the box of a row depends on the row below it.
    auto put_at = [](int n) {
        return [n](rt::Queue<Tree2Row>& q, rt::ui::ListControl&) {
            rt_queue_get_at(q, n);
            q.DISPLAY = "changed";
            rt_queue_put(q);
        };
    };
    const Case cases[] = {
        {"a repaint", TREE2_FORMAT, [](auto&, rt::ui::ListControl& c) { c.refresh(); }, {}},
        {"a row rewritten in a tree: it and the row above",
         TREE2_FORMAT,
         put_at(500),
         {{{498, 499}}, {}, {}}},
        {"a row rewritten in a plain list: that row",
         "40L@s10@",
         put_at(500),
         {{{499, 499}}, {}, {}}},
        {"a deeper row inserted: it, and the row above, whose box opens",
         TREE2_FORMAT,
         [](rt::Queue<Tree2Row>& q, rt::ui::ListControl&) {
             // Record 4 is a leaf of level 1. A record of level 2 inserted as number 5 becomes its
             // child, so model row 3 has to be drawn again with an open box while row 4 is the new
             // one.
             q.LEVEL = 2;
             rt_queue_insert_at(q, 5);
         },
         {{{3, 3}}, {{4, 4}}, {}}},
        {"a sibling inserted: it alone",
         TREE2_FORMAT,
         [](rt::Queue<Tree2Row>& q, rt::ui::ListControl&) {
             // Another level 1 below record 4 leaves that record a leaf, so no box changes and no
             // row needs a change signal.
             q.LEVEL = 1;
             rt_queue_insert_at(q, 5);
         },
         {{}, {{4, 4}}, {}}},
        {"the deeper rows under a row removed: the row above, whose box closes",
         TREE2_FORMAT,
         [](rt::Queue<Tree2Row>& q, rt::ui::ListControl&) {
             // Row 3 is signalled twice, once when its box opens at the first insert and once when
             // it closes after the removal. The two inserts must still be told before the removal,
             // as the one range 4 to 5.
             q.LEVEL = 2;
             rt_queue_insert_at(q, 5);
             rt_queue_insert_at(q, 6);
             rt_queue_delete_range(q, 5, 6);
         },
         {{{3, 3}, {3, 3}}, {{4, 5}}, {{4, 5}}}},
        {"a run of rows deleted under a closed row: one removal",
         TREE2_FORMAT,
         [](rt::Queue<Tree2Row>& q, rt::ui::ListControl&) { rt_queue_delete_range(q, 10, 900); },
         {{}, {}, {{9, 899}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Queue<Tree2Row> q;
        // Odd records are closed rows of level -1 and even ones are leaves of level 1. Record 9 is
        // therefore closed, and deleting 10 to 900 can't change its box: the only signal is the
        // removal of rows 9 to 899.
        for (int n = 1; n <= 1000; ++n) add_tree2(q, "row", n % 2 == 0 ? 1 : -1);
        auto control = make(c.format, false, 300, 200);
        control->bind(&q);
        QAbstractItemModel* model = view_of(*control)->model();
        // The list is bound to the filled queue before the signals are connected, so loading the
        // 1000 rows is not recorded and only the case's own action counts.
        Signals got;
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& a, const QModelIndex& b) {
                             got.changed.emplace_back(a.row(), b.row());
                         });
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted,
            [&](const QModelIndex&, int a, int b) { got.inserted.emplace_back(a, b); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int a, int b) { got.removed.emplace_back(a, b); });
        c.act(q, *control);
        QApplication::processEvents();  // a run of inserts is told as one range
        EXPECT_EQ(got.changed, c.expected.changed);
        EXPECT_EQ(got.inserted, c.expected.inserted);
        EXPECT_EQ(got.removed, c.expected.removed);
    }
}

// The selection belongs to an entry, not to a row number. As rows come and go above "two", its
// number changes and the selection moves along with it.
TEST_F(ListControlTest, SelectionStaysOnItsEntryWhenRowsChangeAbove) {
    rt::Queue<Tree2Row> q;
    auto control = make(TREE2_FORMAT, false, 300, 300);
    control->bind(&q);
    for (const char* t : {"title", "one", "two", "three"}) add_tree2(q, t, 1);
    control->set_selected_row(3);  // "two"
    // The selected row counts from 1 and the model from 0. The text is trimmed because
    // fixed-length strings in a queue may come with blanks at their end.
    auto selected_text = [&] {
        QAbstractItemModel* m = view_of(*control)->model();
        return m->index(control->selected_row() - 1, 0).data().toString().trimmed();
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        int selected;
    };
    // The cases run on one queue, each starting from the result of the one before. "two" starts at
    // row 3, moves to 5 with two rows inserted above, stays there when one is added below, and
    // goes to 4 when row 2 is removed.
    const Case cases[] = {
        {"two inserted under the title",
         [&] {
             rt_queue_get_at(q, 1);
             for (const char* t : {"new a", "new b"}) {
                 q.DISPLAY = t;
                 rt_queue_insert_at(q, rt_queue_pointer(q) + 1);
             }
         },
         5},
        {"one inserted below",
         [&] {
             q.DISPLAY = "last";
             rt_queue_append(q);
         },
         5},
        {"one removed above",
         [&] {
             rt_queue_get_at(q, 2);
             rt_queue_delete(q);
         },
         4},
        {"its own entry rewritten",
         [&] {
             rt_queue_get_at(q, 4);
             rt_queue_put(q);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(control->selected_row(), c.selected);
        EXPECT_EQ(selected_text(), "two");
    }
    EXPECT_TRUE(events.empty());  // changes by the program raise nothing
}

// When the queue is emptied the list reports no selection but remembers the row number. It takes
// effect again once there are enough rows: not yet with 2 of them, but with 5 row 3 is selected
// again.
TEST_F(ListControlTest, RefilledQueueKeepsTheSelectedRowNumber) {
    rt::Queue<Tree2Row> q;
    auto control = make(TREE2_FORMAT, false, 300, 300);
    control->bind(&q);
    for (int i = 0; i < 4; ++i) add_tree2(q, "row", 1);
    control->set_selected_row(3);
    rt_queue_free(q);
    EXPECT_EQ(control->selected_row(), 0);
    for (int i = 0; i < 2; ++i) add_tree2(q, "row", 1);
    EXPECT_EQ(control->selected_row(), 0);
    for (int i = 0; i < 3; ++i) add_tree2(q, "row", 1);
    EXPECT_EQ(control->selected_row(), 3);
    // A row number beyond the 5 rows clears the selection. It is not moved to the nearest row.
    control->set_selected_row(9);
    EXPECT_EQ(control->selected_row(), 0);
}

// The bar must be there exactly when the rows don't fit, also when the queue is emptied and
// refilled before the event loop has run and the view sees both changes together.
TEST_F(ListControlTest, TheVerticalBarComesAndGoesWithTheRows) {
    rt::Queue<Tree2Row> q;
    auto control = make(TREE2_FORMAT, false, 300, 200);
    control->bind(&q);
    const QScrollBar* bar = view_of(*control)->verticalScrollBar();
    const auto fill = [&](int rows) {
        for (int n = 0; n < rows; ++n) add_tree2(q, "row", 1);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    // The steps work on the same queue. Deleting records 3 to 100 therefore leaves 2 of the 100
    // rows that the step before filled in.
    const Step steps[] = {
        {"a few rows", [&] { fill(2); }, false},
        {"more rows than fit", [&] { fill(100); }, true},
        {"emptied and refilled at once",
         [&] {
             rt_queue_free(q);
             fill(100);
         },
         true},
        {"all but a few removed", [&] { EXPECT_EQ(rt_queue_delete_range(q, 3, 100), 0); }, false},
        {"emptied and refilled with a few",
         [&] {
             rt_queue_free(q);
             fill(2);
         },
         false},
        {"emptied and refilled with more than fit",
         [&] {
             rt_queue_free(q);
             fill(50);
         },
         true},
        {"emptied", [&] { rt_queue_free(q); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The rows are told, then the bars laid out, each once back in the
        // event loop.
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
        // Visibility is asked relative to the control, so the result does not depend on whether
        // the window above it is shown.
        EXPECT_EQ(bar->isVisibleTo(control.get()), step.shown);
        // A range above 0 means there is something to scroll to. It has to agree with the bar's
        // visibility, as a bar left over from earlier rows would otherwise go unnoticed.
        EXPECT_EQ(bar->maximum() > 0, step.shown);
    }
}

TEST_F(ListControlTest, AQueueThatGoesFirstLeavesAnEmptyList) {
    // The queue is held by a pointer so that it can be destroyed while the list is still bound to
    // it. As a plain local declared before the control it would go last.
    auto q = std::make_unique<rt::Queue<Tree2Row>>();
    auto control = make(TREE2_FORMAT, false, 300, 300);
    control->bind(q.get());
    add_tree2(*q, "row", 1);
    control->set_selected_row(1);
    q.reset();
    EXPECT_EQ(view_of(*control)->model()->rowCount(), 0);
    EXPECT_EQ(control->selected_row(), 0);
    // Refreshing and laying out after the queue has gone must not reach for its records. A list
    // that kept using the old pointer would fail here.
    control->refresh();
    QApplication::processEvents();
}

}  // namespace

namespace {

TEST_F(ListControlTest, RemovingTheSelectedEntrySelectsTheRowInItsPlace) {
    struct Case {
        int selected;
        int removed;
        int now_selected;
    };
    // Removing 2 of 3 brings "three" up to row 2, which is then selected. After removing the last
    // row there is no row 3 any more, so the selection falls back to row 2.
    const Case cases[] = {{2, 2, 2}, {3, 3, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected));
        rt::Queue<Tree2Row> q;
        auto control = make(TREE2_FORMAT, false, 300, 300);
        control->bind(&q);
        for (const char* t : {"one", "two", "three"}) add_tree2(q, t, 1);
        control->set_selected_row(c.selected);
        ASSERT_EQ(rt_queue_get_at(q, c.removed), 0);
        ASSERT_EQ(rt_queue_delete(q), 0);
        EXPECT_EQ(control->selected_row(), c.now_selected);
        QAbstractItemView* view = view_of(*control);
        // The control keeps a row number and the view has a selection model of its own. Both are
        // checked, so that the highlighted row can't differ from the number the program is given.
        EXPECT_TRUE(view->selectionModel()->isRowSelected(c.now_selected - 1, {}));
    }
}

// A program may need the number of rows to load its first page before the list is on screen. The
// count must then already be the one that holds after showing.
TEST_F(ListControlTest, VisibleRowCountIsKnownBeforeTheListIsShown) {
    rt::ui::ListOptions options;
    std::string error;
    ASSERT_TRUE(rt::ui::parse_list_format(PARENT_FORMAT, options.format, error));
    options.paged = true;
    // The control is built directly and only given a size, so that nothing shows it before the
    // first count is taken.
    rt::ui::ListControl control(options);
    control.resize(120, 160);
    const int before = control.visible_row_count();
    control.show();
    QApplication::processEvents();
    EXPECT_EQ(before, control.visible_row_count());
    // Equality alone would also hold for two counts of 0, so a lower bound goes with it.
    EXPECT_GE(before, 2);
}

}  // namespace

namespace {

// Pixels of a picture's rectangle whose colour passes a test.
int pixels_where(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    // The bottom and right of a QRect are its last row and column inside, hence the <=. The area
    // must lie within the picture, since QImage has no pixel to give beyond its edge.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                ++n;
    return n;
}

// How many pixels of a picture's rectangle have this colour.
int pixels_of(const QImage& image, const QRect& area, QColor colour) {
    // The match is exact. Pixels blended with their surroundings, as at the edges of letters, are
    // not counted.
    return pixels_where(image, area, [&](QColor c) { return c == colour; });
}

// Paints the rows into a picture and counts colours in the places where the background, the box
// and the icon should be. The exact shapes are not compared, so the test holds for different
// styles and fonts.
TEST_F(ListControlTest, TreeRowsAreDrawnWithTheirColoursBoxAndIcon) {
    rt::Queue<Tree1Row> q;
    auto control = make(TREE1_FORMAT, false, 300, 200);
    control->bind(&q);
    control->set_icon(1, "..\\video\\star1.ico");  // no file: the built-in picture
    // The first row has green text on black and icon 1, the second has magenta text on blue and no
    // icon. With such different colours, anything drawn in the wrong row shows in the counts.
    add_tree1(q, "closed", -1, 1, 0x0000FF00, 0, 0, 0x0000FFFF);
    add_tree1(q, "leaf", 1, 0, 0x00FF00FF, 0x00FF0000, 0, 0x0000FFFF);
    control->refresh();
    QAbstractItemView* view = view_of(*control);
    const QImage picture = view->viewport()->grab().toImage();
    // A grabbed picture is in device pixels while the view's rectangles are in logical ones. At a
    // ratio of 2, a box 10 pixels wide covers 20 in the picture, so the rectangles are scaled
    // before use.
    const qreal scale = picture.devicePixelRatio();
    auto cell = [&](int row) {
        QRect r = view->visualRect(view->model()->index(row, 0));
        return QRect(r.topLeft() * scale, r.size() * scale) & picture.rect();  // the part shown
    };
    auto box = [&](int row, int level) {
        QRect r = rt::ui::RowDelegate::box_rect(view->visualRect(view->model()->index(row, 0)),
                                                level, view);
        return QRect(r.topLeft() * scale, r.size() * scale);
    };
    const QRect closed = cell(0), leaf = cell(1);
    // Backgrounds from BACKCOLOR: black, and blue (0x00FF0000 is blue).
    EXPECT_GT(pixels_of(picture, closed, Qt::black), closed.width() * closed.height() / 2);
    // More than half of the row is enough, since text, box and icon cover some of the background.
    EXPECT_GT(pixels_of(picture, leaf, QColor(0, 0, 255)), leaf.width() * leaf.height() / 2);
    // The closed row's box is drawn, in its text colour so it shows on black;
    // the leaf has none.
    EXPECT_GT(pixels_where(picture, box(0, -1),
                           [](QColor c) { return c.green() > 128 && c.red() < 100; }),
              0);
    // All pixels of the place where a box would be must be plain background, so even a single
    // pixel of a box on the leaf fails the test.
    EXPECT_EQ(pixels_of(picture, box(1, 1), QColor(0, 0, 255)),
              box(1, 1).width() * box(1, 1).height());
    // The icon's yellow is in the closed row, not in the leaf row.
    const QColor star = QImage(":/icons/star1.xpm").pixelColor(7, 5);
    // The colour is taken from the built-in picture itself, so the test needs no fixed value of
    // its own.
    EXPECT_GT(pixels_of(picture, closed, star), 0);
    EXPECT_EQ(pixels_of(picture, leaf, star), 0);
}

}  // namespace

namespace {

// Rows of the same kind but of different text colours each need a box in their own ink. A box
// picture kept from another row, or from before a change of colour, would show the wrong one.
TEST_F(ListControlTest, EachExpandBoxTakesItsOwnRowsInkAsItChanges) {
    enum Ink { GREEN, MAGENTA, RED };
    // The order follows Ink, as the enum is the index. No colour passes two of the tests: magenta
    // needs blue above 128 while the others need it below 100, and green and red exclude each
    // other. The black background passes none.
    const std::function<bool(QColor)> inks[] = {
        [](QColor c) { return c.green() > 128 && c.red() < 100 && c.blue() < 100; },
        [](QColor c) { return c.red() > 128 && c.blue() > 128 && c.green() < 100; },
        [](QColor c) { return c.red() > 128 && c.green() < 100 && c.blue() < 100; },
    };
    rt::Queue<Tree1Row> q;
    auto control = make(TREE1_FORMAT, false, 300, 200);
    control->bind(&q);
    add_tree1(q, "first", -1, 0, 0x0000FF00, 0);
    add_tree1(q, "second", -1, 0, 0x00FF00FF, 0);
    add_tree1(q, "third", -1, 0, 0x0000FF00, 0);
    QAbstractItemView* view = view_of(*control);
    // Rewrites only the first record. The other two rows must keep their inks, so a change that
    // reached all the boxes would fail as well.
    const auto recolour_first = [&](int32_t colour) {
        ASSERT_EQ(rt_queue_get_at(q, 1), 0);
        q.TEXTCOLOR = colour;
        ASSERT_EQ(rt_queue_put(q), 0);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Ink> boxes;  // each row's ink
    };
    const Step steps[] = {
        {"as loaded", [] {}, {GREEN, MAGENTA, GREEN}},
        {"the first row's text colour changed",
         [&] { recolour_first(0x000000FF); },
         {RED, MAGENTA, GREEN}},
        {"and back", [&] { recolour_first(0x0000FF00); }, {GREEN, MAGENTA, GREEN}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        control->refresh();
        const QImage picture = view->viewport()->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            const QRect r = rt::ui::RowDelegate::box_rect(
                view->visualRect(view->model()->index(row, 0)), -1, view);
            const QRect box(r.topLeft() * scale, r.size() * scale);
            // Looks for all three inks in each box. The row's own must be there and the other two
            // must be missing altogether, which also catches a new box painted over the remains of
            // an old one.
            for (Ink ink : {GREEN, MAGENTA, RED}) {
                const int drawn = pixels_where(picture, box, inks[ink]);
                if (ink == step.boxes[static_cast<std::size_t>(row)])
                    EXPECT_GT(drawn, 0) << "ink " << ink;
                else
                    EXPECT_EQ(drawn, 0) << "ink " << ink;
            }
        }
    }
}

TEST_F(ListControlTest, RowsInTheirOwnColoursFollowTheListBeingDisabled) {
    // Rows whose selected colours are their own, painted once while the
    // list is enabled, then again disabled: as a list disabled from the
    // start paints them.
    const auto disabled_picture = [&](bool painted_enabled_first) {
        // Each run has its own queue and list, so nothing painted in one can be reused in the
        // other. The two runs differ only in whether the list was painted while enabled.
        rt::Queue<Tree1Row> q;
        auto control = make(TREE1_FORMAT, false, 300, 200);
        control->bind(&q);
        add_tree1(q, "closed", -1, 0, -1, -1, 0x000000FF, 0x0000FFFF);
        add_tree1(q, "leaf", 1, 0, -1, -1, 0x000000FF, 0x0000FFFF);
        control->refresh();
        QAbstractItemView* view = view_of(*control);
        QImage enabled;
        if (painted_enabled_first)
            enabled = view->viewport()->grab().toImage();
        control->setEnabled(false);
        QImage disabled = view->viewport()->grab().toImage();
        if (painted_enabled_first) {
            // If both states looked alike, the comparison of the two disabled pictures at the end
            // would prove nothing.
            EXPECT_FALSE(enabled == disabled);  // the two states look apart
        }
        return disabled;
    };
    EXPECT_TRUE(disabled_picture(true) == disabled_picture(false));
}
}  // namespace

namespace {

// The paint events a widget gets, by the area they cover.
class PaintWatch : public QObject {
  public:
    std::vector<int> areas;
    // Returning false passes the event on, so the watched widget still paints as usual. The
    // rectangles of a region don't overlap, so adding up their sizes gives the painted area
    // without counting a pixel twice.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            int area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += r.width() * r.height();
            areas.push_back(area);
        }
        return false;
    }
};

// After each change the bar on the screen must look exactly like one painted from scratch. This
// guards the partial repaints: a band left out would leave old pixels behind.
TEST_F(ListControlTest, TheVerticalBarShowsWhatAWholeRepaintShowsAfterEachChange) {
    rt::Queue<Tree2Row> q;
    const auto fill = [&](int rows) {
        for (int n = 0; n < rows; ++n) add_tree2(q, "row", 1);
    };
    fill(200);
    auto control = make(TREE2_FORMAT, false, 300, 200);
    control->bind(&q);
    QAbstractItemView* view = view_of(*control);
    QScrollBar* bar = view->verticalScrollBar();
    // Declared after the control, so it is destroyed before it. Qt takes an event filter away when
    // the filtering object goes, and the bar is not left with a dangling one.
    PaintWatch watch;
    bar->installEventFilter(&watch);
    const auto key = [&](Qt::Key k) { return [=] { QTest::keyClick(view, k); }; };
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // Each step starts from the state the last one left. The 200 rows grow to 600, deleting 20 to
    // 560 leaves 59, and the refill makes them 300, so the thumb both shrinks and grows on the
    // way.
    const Step steps[] = {
        {"shown", [] {}},
        {"End", key(Qt::Key_End)},
        {"Home", key(Qt::Key_Home)},
        {"Page Down", key(Qt::Key_PageDown)},
        {"Page Down again", key(Qt::Key_PageDown)},
        {"one row down from the bottom of sight", [&] { bar->setValue(bar->value() + 1); }},
        {"rows added: the thumb shrinks", [&] { fill(400); }},
        {"End among more rows", key(Qt::Key_End)},
        {"rows removed: the thumb grows", [&] { EXPECT_EQ(rt_queue_delete_range(q, 20, 560), 0); }},
        {"emptied and refilled at once",
         [&] {
             rt_queue_free(q);
             fill(300);
         }},
        {"Home again", key(Qt::Key_Home)},
        {"the down arrow clicked", [&] { click_bar(bar, QStyle::SC_ScrollBarAddLine); }},
        {"the trough below the thumb clicked",
         [&] { click_bar(bar, QStyle::SC_ScrollBarAddPage); }},
        {"the thumb dragged to the bottom",
         [&] {
             drag_thumb(bar, true);
             EXPECT_EQ(bar->value(), bar->maximum());
         }},
        {"the thumb dragged to the top",
         [&] {
             drag_thumb(bar, false);
             EXPECT_EQ(bar->value(), 0);
         }},
    };
    // On a display the window server shows what was painted only some time
    // after the paint: the window is first waited for, and each picture is
    // taken again until it matches or a second has passed. Stale pixels stay
    // stale however long one waits, so they still fail the comparison.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
    // Reads the pixels from the screen and not from the widget, because painting the widget again
    // would hide what a partial repaint left out. RGB32 on both sides leaves transparency out of
    // the comparison.
    const auto shown_on_screen = [bar] {
        const QPoint at = bar->mapTo(bar->window(), QPoint(0, 0));
        return bar->screen()
            ->grabWindow(bar->window()->winId(), at.x(), at.y(), bar->width(), bar->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    int smaller = 0;  // repaints of less than the whole bar
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        watch.areas.clear();
        step.act();
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
        const int whole = bar->width() * bar->height();
        // Counts the partial repaints of all steps together. The areas were cleared before the
        // step, so paints from the comparison of the step before are not among them.
        for (int area : watch.areas)
            if (area < whole)
                ++smaller;
        // What the window holds of the bar, against the bar painted anew.
        const QImage whole_paint = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage shown = shown_on_screen();
        QDeadlineTimer deadline(1000);
        while (shown != whole_paint && !deadline.hasExpired()) {
            QTest::qWait(20);
            shown = shown_on_screen();
        }
        // Compared first because pictures of different sizes can never match, and a failure here
        // names the two sizes instead of only saying that the pixels differ.
        ASSERT_EQ(shown.size(), whole_paint.size());
        EXPECT_TRUE(shown == whole_paint);
    }
    // Where only the thumb moves, only its bands were painted again.
    if (bar->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        // One partial repaint in all the steps is enough. This is asked for only with Fusion;
        // under other styles the pictures are still compared but the painted area is not.
        EXPECT_GT(smaller, 0);
    }
}

// A list whose rows are replaced (a tree reloaded) paints the rows in sight
// once, not once for the change and once more when the item view lays its
// items out again afterwards.
TEST_F(ListControlTest, ReplacedRowsArePaintedOnce) {
    rt::Queue<Tree2Row> q;
    for (int n = 0; n < 50; ++n) add_tree2(q, "row", 1);
    auto control = make(TREE2_FORMAT, false, 300, 200);
    control->bind(&q);
    QWidget* rows = view_of(*control)->viewport();
    // Lets the list finish its first layout and painting before the watch is installed, so that
    // only paints caused by a reload are counted.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    PaintWatch watch;
    rows->installEventFilter(&watch);
    for (int reload = 0; reload < 3; ++reload) {
        SCOPED_TRACE(reload);
        watch.areas.clear();
        rt_queue_free(q);
        // The text alternates between "other" and "row", starting with the one not yet shown. The
        // rows thus really change at each reload, and a list that skipped the painting would be
        // wrong.
        for (int n = 0; n < 50; ++n) add_tree2(q, reload % 2 == 0 ? "other" : "row", 1);
        control->refresh();
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
        // Exactly one paint: none would mean old rows on the screen, and two would mean that the
        // layout painted the rows a second time.
        EXPECT_EQ(watch.areas.size(), 1u);
    }
}

// The list's own bars, which paint themselves in pieces, show what a plain
// scroll bar of the same size and state paints in one go: at their ends and
// inside, long and short, and while an arrow is held.
TEST_F(ListControlTest, TheBarsPaintWhatAPlainScrollBarPaints) {
    rt::Queue<Tree2Row> q;
    for (int n = 0; n < 300; ++n) add_tree2(q, "row", 1);
    struct Case {
        const char* what;
        Qt::Orientation orientation;
        int width, height;  // of the list, in pixels
        // A share is used because the range depends on the size of the list. 0.0 and 1.0 put the
        // thumb at the two ends, where the trough on one side disappears.
        double at;          // the value, as a share of the bar's range
        bool pressed;
    };
    const Case cases[] = {
        {"vertical, at the top", Qt::Vertical, 300, 400, 0.0, false},
        {"vertical, inside", Qt::Vertical, 300, 400, 0.5, false},
        {"vertical, at the bottom", Qt::Vertical, 300, 400, 1.0, false},
        {"vertical, short", Qt::Vertical, 300, 90, 0.3, false},
        {"vertical, arrow held", Qt::Vertical, 300, 400, 0.5, true},
        {"horizontal, at the start", Qt::Horizontal, 400, 200, 0.0, false},
        {"horizontal, inside", Qt::Horizontal, 400, 200, 0.4, false},
        {"horizontal, at the end", Qt::Horizontal, 400, 200, 1.0, false},
        {"horizontal, short", Qt::Horizontal, 120, 200, 0.5, false},
        {"horizontal, arrow held", Qt::Horizontal, 400, 200, 0.4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = make(TREE2_FORMAT, false, c.width, c.height);
        control->bind(&q);
        QAbstractItemView* view = view_of(*control);
        QScrollBar* bar =
            c.orientation == Qt::Vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
        QApplication::processEvents();
        ASSERT_TRUE(bar->isVisible());
        // The product is cut to a whole number, so with a maximum of 291 a share of 0.5 gives 145.
        // The plain bar later takes its value from this bar, so the rounding can't make them
        // differ.
        bar->setValue(static_cast<int>(c.at * bar->maximum()));
        // The reference bar gets the same state step by step. The range has to be set before the
        // value, since a scroll bar keeps its value within its range and a new one only goes up to
        // 99.
        QScrollBar plain(c.orientation);
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setSingleStep(bar->singleStep());
        plain.setValue(bar->value());
        plain.resize(bar->size());
        // Both bars have the same size and style, so one point hits the same arrow in both.
        const QPoint arrow = bar_part(bar, QStyle::SC_ScrollBarAddLine).center();
        // Pressing the arrow also moves the value by a step. Both bars are pressed after their
        // values were made equal, so they should move alike and be pictured with the arrow held
        // down.
        if (c.pressed) {
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, arrow);
            QTest::mousePress(&plain, Qt::LeftButton, Qt::NoModifier, arrow);
        }
        const QImage ours = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage theirs = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Released only after both pictures are taken, as the arrow would otherwise no longer be
        // drawn as held.
        if (c.pressed) {
            QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, arrow);
            QTest::mouseRelease(&plain, Qt::LeftButton, Qt::NoModifier, arrow);
        }
        // Shows that the two bars were compared at the same value. If the press had moved only one
        // of them, the pictures would differ for a reason that has nothing to do with painting.
        EXPECT_EQ(plain.value(), bar->value());
        EXPECT_TRUE(ours == theirs);
    }
}

}  // namespace
