// Data files made by someone else: a schema with a trigger, a view or an
// index on an expression; stored values that do not fit their fields; pages
// damaged at random. None of them runs anything or crashes the program: it
// ends with "Invalid File", or the browse reports a read error and closes
// with every file given back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "gendata/gendata.h"
#include "runtime/ui/test_hooks.h"
#include "tests/reliability/browse_scripts.h"
#include "tests/reliability/family_files.h"
#include "tests/reliability/told_messages.h"
#include "tests/support/browse_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/program_test.h"
#include "tests/support/stored_files.h"
#include "warnings/warn_user.h"

namespace reliability {
namespace {

using testing_support::ChildResult;
using testing_support::run_in_child;

// Each trick sets up the table "tally", which its trigger would write to.
struct SchemaTrick {
    const char* title;
    const char* sql;
    bool readable = true;  // false: no SQLite connection can read the file's tables
};

const std::vector<SchemaTrick> kTricks = {
    {"a trigger on every change of the records",
     "CREATE TABLE tally(n); "
     "CREATE TRIGGER on_insert AFTER INSERT ON records BEGIN INSERT INTO tally VALUES (1); END; "
     "CREATE TRIGGER on_delete BEFORE DELETE ON records BEGIN INSERT INTO tally VALUES (2); END; "
     "CREATE TRIGGER on_update AFTER UPDATE ON records BEGIN INSERT INTO tally VALUES (3); END"},
    {"a trigger, and the key index dropped as if it only needed a rebuild",
     "CREATE TABLE tally(n); DROP INDEX IDKEY; "
     "CREATE TRIGGER on_insert AFTER INSERT ON records BEGIN INSERT INTO tally VALUES (1); END"},
    {"a trigger on the declaration",
     "CREATE TABLE tally(n); "
     "CREATE TRIGGER on_declaration AFTER UPDATE ON declaration BEGIN DELETE FROM records; END"},
    {"a view", "CREATE TABLE tally(n); CREATE VIEW everything AS SELECT * FROM records"},
    {"a view, and the key index dropped",
     "CREATE TABLE tally(n); DROP INDEX IDKEY; CREATE VIEW everything AS SELECT * FROM records"},
    {"the records replaced by a view of them",
     "CREATE TABLE tally(n); ALTER TABLE records RENAME TO hidden; "
     "CREATE VIEW records AS SELECT * FROM hidden"},
    {"an index on an expression",
     "CREATE TABLE tally(n); CREATE INDEX odd ON records(abs(PARENTID) + 1)"},
    {"an index on an expression, and the key index dropped",
     "CREATE TABLE tally(n); DROP INDEX IDKEY; CREATE INDEX odd ON records(abs(PARENTID) + 1)"},
    {"a view that never ends",
     "CREATE TABLE tally(n); CREATE VIEW forever AS WITH RECURSIVE c(x) AS "
     "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"},
    {"a trigger that never ends",
     "CREATE TABLE tally(n); CREATE TRIGGER forever AFTER INSERT ON records BEGIN "
     "INSERT INTO tally WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
     "SELECT x FROM c; END"},
    {"a schema entry that does not parse",
     "CREATE TABLE tally(n); PRAGMA writable_schema = ON; "
     "INSERT INTO sqlite_master VALUES ('table', 'broken', 'broken', 0, 'CREATE TABLE broken(')",
     false},
};

class HostileFiles : public testing_support::ProgramTest {};

TEST_F(HostileFiles, SchemaTricksEndWithInvalidFileAndRunNothing) {
    // The browse opens CHILD1 first and PARENT last; GREAT1 is one of the rest.
    for (rt::FileDecl* target : {&CHILD1, &PARENT, &GREAT1}) {
        for (const SchemaTrick& trick : kTricks) {
            SCOPED_TRACE(target->label + ": " + trick.title);
            generate_family();
            testing_support::run_sql(*target, trick.sql);
            const std::string path = rt_file_name(*target);
            const FolderBytes before = data_file_bytes();

            const ChildResult browse = run_program(browse_and_close);
            EXPECT_EQ(browse.exit_status, FATAL_EXIT_STATUS) << browse.standard_error;
            EXPECT_EQ(told_captions(browse.standard_error),
                      std::vector<std::string>{"Invalid File"})
                << browse.standard_error;
            EXPECT_NE(browse.standard_error.find("Invalid File!"), std::string::npos);
            EXPECT_TRUE(data_file_bytes() == before);
            if (trick.readable) {
                EXPECT_EQ(stored_rows(path, "tally"), 0);
            }

            // The generator replaces the file whole: the old one, kept here
            // under another name, is never written, so no trigger of it runs.
            const std::string kept = "kept-" + path;
            std::filesystem::create_hard_link(path, kept);
            const ChildResult generate = run_program(GENDATA);
            EXPECT_EQ(generate.exit_status, 0) << generate.standard_error;
            EXPECT_TRUE(told_captions(generate.standard_error).empty()) << generate.standard_error;
            std::ifstream old_file(kept, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old_file), {}), before.at(path));
            if (trick.readable) {
                EXPECT_EQ(stored_rows(kept, "tally"), 0);
            }
            std::filesystem::remove(kept);
            expect_complete_family();
            if (HasFailure())
                return;
        }
    }
}

// Something else than a data file under a data file's name: the browse opens
// CHILD1 first. A name that leads nowhere is a missing file, which the
// browse creates empty.
TEST_F(HostileFiles, ForeignObjectsInPlaceOfAFileEndTheProgramWithoutHanging) {
    struct Foreign {
        const char* title;
        std::function<void(const std::string& path)> make;
        std::vector<std::string> boxes;
    };
    const std::vector<Foreign> cases = {
        {"a named pipe",
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
         {"Invalid File"}},
        {"a link to an endless device",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         {"Invalid File"}},
        {"a folder",
         [](const std::string& p) { std::filesystem::create_directory(p); },
         {"Invalid File"}},
        {"a link to itself",
         [](const std::string& p) { std::filesystem::create_symlink(p, p); },
         {"File Access Error"}},
        {"a link to nothing",
         [](const std::string& p) { std::filesystem::create_symlink("nowhere.db", p); },
         {}},
    };
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.title);
        generate_family();
        const std::string path = rt_file_name(CHILD1);
        std::filesystem::remove(path);
        c.make(path);
        const ChildResult browse = run_program(browse_and_close);
        EXPECT_EQ(told_captions(browse.standard_error), c.boxes) << browse.standard_error;
        EXPECT_EQ(browse.exit_status, c.boxes.empty() ? 0 : FATAL_EXIT_STATUS)
            << browse.standard_error;
        std::filesystem::remove(path);
    }
}

class DamagedFiles : public testing_support::BrowseTest {};

// Overwrites `length` bytes at `offset` of the file with random bytes.
void damage(const std::string& path, std::size_t offset, std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    for (std::size_t i = 0; i < length; ++i) file.put(static_cast<char>(random()));
}

TEST_F(DamagedFiles, DamagedPagesAreReportedAndNeverCrashTheBrowse) {
    const std::set<std::string> ending_boxes = {"Invalid File", "Key Rebuild Error",
                                                "File Access Error"};
    const std::set<std::string> going_on_boxes = {"Record Retrieval Error", "Invalid Key"};
    const std::vector<testing_support::Step> steps = dig_into_both_trees();
    unsigned seed = 1;
    for (const testing_support::CountedFile& f : testing_support::counted_files()) {
        for (std::size_t offset : {100u, 1000u, 4096u, 4200u, 8192u, 9000u, 12288u, 16000u}) {
            for (std::size_t length : {1u, 16u, 600u}) {
                SCOPED_TRACE(f.file->label + ": " + std::to_string(length) + " bytes at " +
                             std::to_string(offset) + ", seed " + std::to_string(seed));
                ASSERT_EQ(testing_support::write_family(), "");
                const std::string path = rt_file_name(*f.file);
                if (offset + length > std::filesystem::file_size(path))
                    continue;
                damage(path, offset, length, seed++);
                const FolderBytes before = data_file_bytes();
                const ChildResult result = run_in_child([&] {
                    testing_support::tell_messages();
                    run(steps);
                });
                const std::vector<std::string> boxes = told_captions(result.standard_error);
                if (result.exit_status == FATAL_EXIT_STATUS) {
                    ASSERT_FALSE(boxes.empty()) << result.standard_error;
                    EXPECT_EQ(ending_boxes.count(boxes.back()), 1u) << result.standard_error;
                    if (boxes.back() == "Invalid File") {
                        EXPECT_TRUE(data_file_bytes() == before) << "a refused file was written";
                    }
                } else {
                    EXPECT_EQ(result.exit_status, 0) << "crashed: " << result.standard_error;
                    for (const std::string& box : boxes)
                        EXPECT_EQ(going_on_boxes.count(box), 1u) << result.standard_error;
                }
                if (HasFailure())
                    return;
            }
        }
    }
}

}  // namespace
}  // namespace reliability
