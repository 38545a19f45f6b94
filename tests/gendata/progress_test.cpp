// What the progress window shows while the data generator runs: watched at
// every refresh of the display, as the user would see it on screen.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gendata/gendata.h"
#include "runtime/ui/test_hooks.h"
#include "tests/gendata/gendata_fixture.h"

namespace gendata_test {
namespace {

// The four progress lines, the count display and the cursor at one refresh.
struct Shown {
    std::array<std::string, 4> lines;
    std::string count;     // as control 5 shows it: the number right-aligned in six places
    bool waiting = false;  // the wait cursor is up

    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << '[' << shown.lines[0] << '|' << shown.lines[1] << '|' << shown.lines[2] << '|'
               << shown.lines[3] << "] " << '[' << shown.count << ']'
               << (shown.waiting ? " waiting" : "");
}

std::string six_places(int value) {
    std::string digits = std::to_string(value);
    return std::string(6 - digits.size(), ' ') + digits;
}

// A run that takes down what the window shows each time it is refreshed.
class WatchedGenData : public GenData {
  public:
    void refresh() override {
        GenData::refresh();
        Shown shown;
        for (int control = 1; control <= 4; ++control) {
            shown.lines[control - 1] = label_text(control);
        }
        shown.count = label_text(COUNT_DISPLAY);
        shown.waiting = wait_cursor_showing();
        seen.push_back(shown);
    }
    std::vector<Shown> seen;

  private:
    // The text a control's label widget shows now.
    std::string label_text(int control) const {
        auto* label = qobject_cast<QLabel*>(rt::ui::control_widget(WINDOW, control));
        return label != nullptr ? label->text().toStdString() : "<no label>";
    }
};

// What the window must show, refresh by refresh: the start, one refresh after
// each great-grandchild record, and the final display.
std::vector<Shown> expected_progress() {
    std::vector<Shown> expected;
    // The wait cursor goes up after the first refresh and down before the last.
    Shown now{{"Creating Files...", "", "", ""}, six_places(0), false};
    expected.push_back(now);
    now.waiting = true;
    int count = 0;
    for (int p = 1; p <= 4; ++p) {
        ++count;
        now.lines[0] = "Parent:  " + std::to_string(p);
        for (int child_file = 1; child_file <= 2; ++child_file) {
            for (int c = 1; c <= 4; ++c) {
                ++count;
                now.lines[1] = "Child" + std::to_string(child_file) + ":  " + std::to_string(c);
                for (int grand_file = 2 * child_file - 1; grand_file <= 2 * child_file;
                     ++grand_file) {
                    for (int g = 1; g <= 4; ++g) {
                        ++count;
                        now.lines[2] =
                            "Grand" + std::to_string(grand_file) + ":  " + std::to_string(g);
                        for (int t = 1; t <= 4; ++t) {
                            ++count;
                            now.lines[3] =
                                "Great" + std::to_string(grand_file) + ":  " + std::to_string(t);
                            now.count = six_places(count);
                            expected.push_back(now);
                        }
                    }
                }
            }
        }
    }
    now.waiting = false;
    expected.push_back(now);
    return expected;
}

using Progress = GenDataTest;

TEST_F(Progress, WindowShowsEveryStepOfTheGeneration) {
    WatchedGenData procedure;
    procedure.run();

    const std::vector<Shown>& seen = procedure.seen;
    ASSERT_EQ(seen.size(), 1u + 1024u + 1u);
    EXPECT_EQ(seen[1].count, six_places(4)) << "the first count shown inside the loops";
    const Shown last{
        {"Parent:  4", "Child2:  4", "Grand4:  4", "Great4:  4"}, six_places(1316), false};
    EXPECT_EQ(seen.back(), last);
    std::vector<Shown> expected = expected_progress();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], expected[i]) << "refresh " << i;
    }
    EXPECT_EQ(procedure.WINDOW, 0);
}

// What the user saw last: the text of each watched control as it was when the
// control was last painted.
class PaintWatcher : public QObject {
  public:
    PaintWatcher(rt::WindowHandle window, const std::vector<int>& controls) {
        for (int control : controls) {
            QWidget* widget = rt::ui::control_widget(window, control);
            widget->installEventFilter(this);
            controls_[widget] = control;
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted[controls_.at(watched)] = qobject_cast<QLabel*>(watched)->text().toStdString();
        return false;
    }
    std::map<int, std::string> painted;  // by control number

  private:
    std::map<QObject*, int> controls_;
};

// Displays may share a paint, but the last values displayed are on screen
// before the window closes: after a whole run, and when the last displays
// come closer together than a frame.
TEST_F(Progress, LastValuesDisplayedArePaintedBeforeTheWindowCloses) {
    struct Case {
        const char* name;
        std::function<void(GenData&)> work;  // between opening and closing the window
    };
    const Case cases[] = {
        {"a whole run",
         [](GenData& p) {
             p.recreate_files();
             p.begin_batches();
             p.generate();
             p.rebuild_keys();
             p.end_batches();
         }},
        {"displays within one frame",
         [](GenData& p) {
             p.RECORDSCREATED = 1316;
             p.show_progress(GREAT_PROGRESS, "Great4", 4);
             p.refresh();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenData procedure;
        procedure.open_window();
        PaintWatcher watcher(procedure.WINDOW, {GREAT_PROGRESS, COUNT_DISPLAY});
        c.work(procedure);
        procedure.close_window();
        EXPECT_EQ(watcher.painted[COUNT_DISPLAY], six_places(1316));
        EXPECT_EQ(watcher.painted[GREAT_PROGRESS], "Great4:  4");
    }
}

// The window as its description gives it: title, and every control's place,
// size and stored text in dialog units, measured against the client area
// (118 x 88 units), so each unit is the same number of pixels everywhere.
TEST_F(Progress, WindowIsBuiltAsDescribed) {
    struct Placed {
        int control, x, y, width, height;
        const char* text;
    };
    const Placed controls[] = {
        {1, 3, 3, 113, 10, "Creating Files..."},
        {2, 3, 18, 113, 10, ""},
        {3, 3, 33, 113, 10, ""},
        {4, 3, 48, 113, 10, ""},
        {5, 93, 63, 24, 10, "     0"},
        {6, 3, 77, 114, 10, "Creating 4 records for each relation"},
        {7, 27, 63, 63, 10, "Records Created:"},
    };
    GenData procedure;
    procedure.open_window();
    QWidget* window = rt::ui::window_widget(procedure.WINDOW);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Creating...");
    EXPECT_TRUE(window->isVisible());
    QWidget* client = rt::ui::control_widget(procedure.WINDOW, PARENT_PROGRESS)->parentWidget();
    const double per_x = client->width() / 118.0;
    const double per_y = client->height() / 88.0;
    ASSERT_GT(per_x, 0.5);
    ASSERT_GT(per_y, 0.5);
    for (const Placed& c : controls) {
        SCOPED_TRACE("control " + std::to_string(c.control));
        auto* label = qobject_cast<QLabel*>(rt::ui::control_widget(procedure.WINDOW, c.control));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), client);
        EXPECT_EQ(label->text().toStdString(), c.text);
        const QRect place = label->geometry();
        EXPECT_NEAR(place.x(), c.x * per_x, 1.0);
        EXPECT_NEAR(place.y(), c.y * per_y, 1.0);
        EXPECT_NEAR(place.width(), c.width * per_x, 1.0);
        EXPECT_NEAR(place.height(), c.height * per_y, 1.0);
    }
    EXPECT_EQ(rt::ui::control_widget(procedure.WINDOW, 8), nullptr);
    procedure.close_window();
    EXPECT_EQ(rt::ui::window_widget(procedure.WINDOW), nullptr);
}

}  // namespace
}  // namespace gendata_test
