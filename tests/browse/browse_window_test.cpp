// The browse window as a whole: how it gives back its files whichever way it
// closes and read errors of the parent list. The trees inside the window are
// tests/trees/browse_keys_test.cpp.
#include <gtest/gtest.h>

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "runtime/ui/test_hooks.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/stored_files.h"

namespace browse_test {
using namespace testing_support;
namespace {

// Makes the STRING of one parent longer than its field, as a foreign program could.
void spoil_parent(int32_t id) {
    run_sql(PARENT, "UPDATE records SET STRING = 'far longer than ten' WHERE PARENTID = " +
                        std::to_string(id));
}

void expect_retrieval_warnings(const std::vector<rt::MessageRequest>& messages) {
    ASSERT_FALSE(messages.empty());
    for (const rt::MessageRequest& m : messages) {
        EXPECT_EQ(m.caption, "Record Retrieval Error");
        EXPECT_EQ(m.icon, rt::ICON_EXCLAMATION);
        EXPECT_EQ(m.buttons, rt::BUTTON_OK);
        EXPECT_EQ(m.text.rfind("Error: (", 0), 0u) << m.text;
        const std::string end =
            ") attempting to access a record from the Parent file.  Returning to previous window.";
        ASSERT_GE(m.text.size(), end.size());
        EXPECT_EQ(m.text.substr(m.text.size() - end.size()), end) << m.text;
    }
}

class BrowseWindow : public BrowseTest {};

TEST_F(BrowseWindow, GivesBackEveryFileWhicheverWayItCloses) {
    struct Ending {
        const char* name;
        std::vector<Step> steps;
        bool read_error;
    };
    const std::vector<Ending> endings = {
        {"the Close button", {[](BigBrowse&) { press_close(); }}, false},
        {"the window's own close",
         {[](BigBrowse&) { rt::ui::window_widget(rt::ui::current_window_handle())->close(); }},
         false},
        {"a read error", {}, true},
    };
    for (const Ending& ending : endings) {
        struct Before {
            const char* name;
            bool open;
            int32_t uses;
        };
        // Open with no users is how the generator leaves the files: the
        // browse closes them when its own use ends.
        for (const Before& b :
             {Before{"files closed", false, 0}, Before{"files open, no users", true, 0},
              Before{"files held by another user", true, 1}}) {
            const int32_t before = b.uses;
            SCOPED_TRACE(std::string(ending.name) + ", " + b.name);
            ASSERT_EQ(write_family(), "");
            if (ending.read_error)
                spoil_parent(1);
            for (const CountedFile& f : counted_files()) {
                *f.uses = before;
                if (b.open) {
                    ASSERT_EQ(rt_file_open(*f.file, ENSUREOPEN_ACCESS_MODE), 0);
                }
            }
            messages.clear();
            waiting_at_message.clear();
            quickscan_at_message.clear();
            std::vector<Step> steps = ending.steps;
            steps.push_back([](BigBrowse&) { ADD_FAILURE() << "the window stayed open"; });
            EXPECT_EQ(run(steps), static_cast<int>(ending.steps.size()));
            for (const CountedFile& f : counted_files()) {
                EXPECT_EQ(*f.uses, before) << f.file->label;
                EXPECT_EQ(f.file->state != nullptr, before != 0) << f.file->label;
            }
            if (ending.read_error) {
                expect_retrieval_warnings(messages);
                EXPECT_EQ(messages.size(), 1u);
                // The error came while the first page was built, under the
                // wait cursor, which is gone once the page is done.
                EXPECT_EQ(waiting_at_message, std::vector<bool>(messages.size(), true));
                // A page is read streaming; on the error path it is not switched off.
                EXPECT_EQ(quickscan_at_message, std::vector<bool>(messages.size(), true));
                EXPECT_FALSE(wait_cursor_showing());
            } else {
                EXPECT_TRUE(messages.empty());
            }
            for (const CountedFile& f : counted_files()) rt_file_close(*f.file);
        }
    }
}

TEST_F(BrowseWindow, OnlyTheCloseButtonReadsTheSelectedParentAgain) {
    struct Case {
        const char* name;
        Step close;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"the Close button", [](BigBrowse&) { press_close(); }, "changed"},
        {"the window's own close",
         [](BigBrowse&) { rt::ui::window_widget(rt::ui::current_window_handle())->close(); }, "P2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write_family(), "");
        run({[](BigBrowse&) { click_row(PARENT_LIST, 2); },
             [](BigBrowse&) {
                 run_sql(PARENT, "UPDATE records SET STRING = 'changed' WHERE PARENTID = 2");
             },
             c.close});
        EXPECT_EQ(PAR.PARENTID, 2);
        EXPECT_EQ(PAR.STRING.clipped(), c.expected);
    }
}

TEST_F(BrowseWindow, AReadErrorWhileScrollingWarnsAndCloses) {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 30; ++id) ids.push_back(id);
    ASSERT_EQ(write_parents(ids), "");
    spoil_parent(12);
    const int ran = run({[](BigBrowse& b) {
                             ASSERT_LT(visible_rows(b), 12);
                             for (int n = 0; n < 20; ++n) press(PARENT_LIST, Qt::Key_Down);
                         },
                         [](BigBrowse&) { ADD_FAILURE() << "the window stayed open"; }});
    EXPECT_EQ(ran, 1);
    expect_retrieval_warnings(messages);
    // Scrolling by a row rebuilds no page: no wait cursor.
    EXPECT_EQ(waiting_at_message, std::vector<bool>(messages.size(), false));
    // One record is read with single seeks.
    EXPECT_EQ(quickscan_at_message, std::vector<bool>(messages.size(), false));
    for (const CountedFile& f : counted_files()) {
        EXPECT_EQ(*f.uses, 0) << f.file->label;
        EXPECT_EQ(f.file->state, nullptr) << f.file->label;
    }
}

// Counts how often a queue is emptied: each reload of a tree empties its
// queue first.
class ResetCounter : public rt::QueueObserver {
  public:
    int resets = 0;
    void before_insert(int) override {}
    void after_insert() override {}
    void before_remove(int, int) override {}
    void after_remove() override {}
    void changed(int) override {}
    void before_reset() override { ++resets; }
    void after_reset() override {}
    void detached() override {}
};

// Browse All loads each tree for the parent it shows once: before the window
// shows, for the parent in the record buffer, and again only when the first
// page shows another parent. Regaining the focus reloads nothing, as no other
// program can have changed the files the browse holds; choosing another
// parent does.
TEST_F(BrowseWindow, TreesAreLoadedOnlyWhenTheirParentChanges) {
    struct Case {
        const char* name;
        int32_t parent_before;  // in the record buffer when Browse All starts
        int reloads_at_start;
    };
    const Case cases[] = {
        {"the first Browse All", 0, 1},
        {"a later Browse All, on the parent shown last", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write_family(), "");
        PAR.PARENTID = c.parent_before;
        BigBrowse browse;
        std::array<ResetCounter, 2> counters;
        browse.TEST_tree1_queue().add_observer(&counters[0]);
        browse.TEST_tree2_queue().add_observer(&counters[1]);
        std::vector<std::array<int, 2>> reloads;
        auto note = [&](BigBrowse&) {
            reloads.push_back({counters[0].resets, counters[1].resets});
        };
        const std::vector<Step> steps = {
            note, [](BigBrowse&) { rt_post_event(rt::EVENT_GAIN_FOCUS); },
            note, [](BigBrowse&) { click_row(PARENT_LIST, 2); },
            note,
        };
        EXPECT_EQ(run_steps(browse, steps), static_cast<int>(steps.size()));
        const int start = c.reloads_at_start;
        EXPECT_EQ(reloads, (std::vector<std::array<int, 2>>{
                               {start, start}, {start, start}, {start + 1, start + 1}}));
        browse.TEST_tree1_queue().remove_observer(&counters[0]);
        browse.TEST_tree2_queue().remove_observer(&counters[1]);
        EXPECT_TRUE(messages.empty());
    }
}

}  // namespace
}  // namespace browse_test
