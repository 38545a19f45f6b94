// Stored values that do not fit their fields, met while a user digs into
// both trees: each is a read error reported with the file's name, and the
// browse closes with every file given back. Values at the edges of their
// fields are no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "runtime/ui/test_hooks.h"
#include "tests/reliability/browse_scripts.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

class StoredValues : public testing_support::BrowseTest {};

TEST_F(StoredValues, ValuesOutsideTheirFieldsAreReadErrorsAndTheBrowseClosesCleanly) {
    struct Spoilt {
        rt::FileDecl* file;
        const char* name;  // as the browse reports the file; none: no read error
        std::string sql;
    };
    const std::string long_text = "SET STRING = 'far longer than ten'";
    const std::string blob = "SET STRING = x'00ff00ff'";
    const std::string null_text = "SET STRING = NULL";
    const std::string of_parent_1 = " WHERE PARENTID = 1";
    const std::vector<Spoilt> cases = {
        {&PARENT, nullptr, ""},
        {&PARENT, "Parent", "UPDATE records " + long_text + of_parent_1},
        {&PARENT, "Parent", "UPDATE records SET PARENTID = -4294967297" + of_parent_1},
        {&CHILD1, "Child1", "UPDATE records " + blob + of_parent_1},
        {&CHILD1, "Child1",
         "UPDATE records SET CHILDID = 4294967297 WHERE PARENTID = 1 AND CHILDID = 4"},
        {&CHILD2, "Child2", "UPDATE records " + null_text + of_parent_1},
        {&GRAND1, "Grand1", "UPDATE records " + long_text + of_parent_1},
        {&GRAND1, "Grand1",
         "UPDATE records SET GRANDCHILDID = 4294967297 "
         "WHERE PARENTID = 1 AND CHILDID = 1 AND GRANDCHILDID = 4"},
        {&GRAND3, "Grand3", "UPDATE records " + blob + of_parent_1},
        {&GREAT1, "Great1", "UPDATE records " + null_text + of_parent_1},
        {&GREAT3, "Great3", "UPDATE records " + long_text + of_parent_1},
        {&GREAT3, "Great3",
         "UPDATE records SET GREATGRANDCHILDID = 1.5 "
         "WHERE PARENTID = 1 AND CHILDID = 1 AND GRANDCHILDID = 1 AND GREATGRANDCHILDID = 4"},
        // Values at the edges of their fields are no error.
        {&PARENT, nullptr, "UPDATE records SET PARENTID = 2147483647 WHERE PARENTID = 4"},
        {&GRAND1, nullptr, "UPDATE records SET STRING = char(1, 127, 255, 9, 10)" + of_parent_1},
    };
    const std::vector<testing_support::Step> steps = dig_into_both_trees();
    for (const Spoilt& c : cases) {
        SCOPED_TRACE(c.file->label + ": " + (c.sql.empty() ? "as generated" : c.sql));
        messages.clear();
        ASSERT_EQ(testing_support::write_family(), "");
        if (!c.sql.empty())
            testing_support::run_sql(*c.file, c.sql);
        const int ran = run(steps);
        if (c.name == nullptr) {
            EXPECT_TRUE(messages.empty()) << messages.front().text;
            EXPECT_EQ(ran, static_cast<int>(steps.size()));
        } else {
            ASSERT_FALSE(messages.empty()) << "no read error";
            const std::string ending =
                "record from the " + std::string(c.name) + " file.  Returning to previous window.";
            for (const rt::MessageRequest& m : messages) {
                EXPECT_EQ(m.caption, "Record Retrieval Error");
                EXPECT_TRUE(m.text.ends_with(ending)) << m.text;
            }
        }
        EXPECT_EQ(rt::ui::current_window_handle(), 0);
        for (const testing_support::CountedFile& f : testing_support::counted_files()) {
            EXPECT_EQ(*f.uses, 0) << f.file->label;
            EXPECT_FALSE(f.file->state) << f.file->label;
        }
    }
}

// Another program cuts every file short or overwrites it while the browse
// shows it; the user then digs into both trees. Whatever the browse still
// reads, it reads whole; what it cannot read is a read error; it closes with
// every file given back.
TEST_F(StoredValues, FilesSpoiltUnderTheOpenBrowseAreReadErrorsNotCrashes) {
    struct Spoiling {
        const char* title;
        std::function<void(const std::string& path)> spoil;
        bool read_error;  // pages not read before are gone: reading them must fail
    };
    const std::vector<Spoiling> cases = {
        {"cut to its first page",
         [](const std::string& p) { std::filesystem::resize_file(p, 4096); }, true},
        {"cut to nothing", [](const std::string& p) { std::filesystem::resize_file(p, 0); }, true},
        {"overwritten after its first page",
         [](const std::string& p) {
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096);
             file << std::string(std::filesystem::file_size(p) - 4096, '\x7e');
         },
         false},
    };
    for (const Spoiling& c : cases) {
        SCOPED_TRACE(c.title);
        messages.clear();
        ASSERT_EQ(testing_support::write_family(), "");
        std::vector<testing_support::Step> steps = {[&](BigBrowse&) {
            for (const testing_support::CountedFile& f : testing_support::counted_files())
                c.spoil(rt_file_name(*f.file));
        }};
        for (const testing_support::Step& step : dig_into_both_trees()) steps.push_back(step);
        // A click on parent 2 reloads both trees from the spoilt files.
        steps.push_back([](BigBrowse&) { testing_support::click_row(PARENT_LIST, 2); });
        run(steps);
        if (c.read_error) {
            EXPECT_FALSE(messages.empty());
        }
        for (const rt::MessageRequest& m : messages) EXPECT_EQ(m.caption, "Record Retrieval Error");
        EXPECT_EQ(rt::ui::current_window_handle(), 0);
        for (const testing_support::CountedFile& f : testing_support::counted_files()) {
            EXPECT_EQ(*f.uses, 0) << f.file->label;
            EXPECT_FALSE(f.file->state) << f.file->label;
        }
    }
}

}  // namespace
}  // namespace reliability
