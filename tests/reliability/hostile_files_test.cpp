// Data files made by someone else: a schema with a trigger, a view, an index
// on an expression or a key defined otherwise; files planted beside a data
// file; pages damaged at random. None of them runs anything, touches anything
// outside the data folder or crashes the program: it ends with "Invalid
// File", a key is rebuilt on the user's word, or the browse reports a read
// error and closes with every file given back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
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
#include "tests/support/foreign_files.h"
#include "tests/support/messages.h"
#include "tests/support/planted_journals.h"
#include "tests/support/program_test.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

using testing_support::ChildResult;
using testing_support::run_in_child;

// The key IDKEY defined otherwise than declared, on the stored entries of an
// index over PARENTID: any check of it or query through it would compute an
// expression of the file's for every record, for seconds each.
#define EXPENSIVE "length(hex(zeroblob(100000000 + PARENTID * 0)))"
#define REDEFINED_KEY(definition)                                                              \
    "DROP INDEX IDKEY; CREATE INDEX IDKEY ON records(PARENTID); PRAGMA writable_schema = ON; " \
    "UPDATE sqlite_schema SET sql = 'CREATE INDEX IDKEY ON records(" definition                \
    ")' WHERE name = 'IDKEY'"

// Each trick either sets up the table "tally", which its trigger would write
// to, or redefines the key.
struct SchemaTrick {
    const char* name;  // in the test's name
    const char* title;
    const char* sql;
    bool tally = true;         // false: no table "tally" can be read
    bool key_invalid = false;  // the key alone is at fault: rebuilt on the user's word
};

const SchemaTrick TRICKS[] = {
    {"TriggersOnRecords", "a trigger on every change of the records",
     "CREATE TABLE tally(n); "
     "CREATE TRIGGER on_insert AFTER INSERT ON records BEGIN INSERT INTO tally VALUES (1); END; "
     "CREATE TRIGGER on_delete BEFORE DELETE ON records BEGIN INSERT INTO tally VALUES (2); END; "
     "CREATE TRIGGER on_update AFTER UPDATE ON records BEGIN INSERT INTO tally VALUES (3); END"},
    {"TriggerAndDroppedKey", "a trigger, and the key index dropped as if it only needed a rebuild",
     "CREATE TABLE tally(n); DROP INDEX IDKEY; "
     "CREATE TRIGGER on_insert AFTER INSERT ON records BEGIN INSERT INTO tally VALUES (1); END"},
    {"TriggerOnDeclaration", "a trigger on the declaration",
     "CREATE TABLE tally(n); "
     "CREATE TRIGGER on_declaration AFTER UPDATE ON declaration BEGIN DELETE FROM records; END"},
    {"View", "a view", "CREATE TABLE tally(n); CREATE VIEW everything AS SELECT * FROM records"},
    {"ViewAndDroppedKey", "a view, and the key index dropped",
     "CREATE TABLE tally(n); DROP INDEX IDKEY; CREATE VIEW everything AS SELECT * FROM records"},
    {"RecordsAsView", "the records replaced by a view of them",
     "CREATE TABLE tally(n); ALTER TABLE records RENAME TO hidden; "
     "CREATE VIEW records AS SELECT * FROM hidden"},
    {"ExpressionIndex", "an index on an expression",
     "CREATE TABLE tally(n); CREATE INDEX odd ON records(abs(PARENTID) + 1)"},
    {"ExpressionIndexAndDroppedKey", "an index on an expression, and the key index dropped",
     "CREATE TABLE tally(n); DROP INDEX IDKEY; CREATE INDEX odd ON records(abs(PARENTID) + 1)"},
    {"EndlessView", "a view that never ends",
     "CREATE TABLE tally(n); CREATE VIEW forever AS WITH RECURSIVE c(x) AS "
     "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"},
    {"EndlessTrigger", "a trigger that never ends",
     "CREATE TABLE tally(n); CREATE TRIGGER forever AFTER INSERT ON records BEGIN "
     "INSERT INTO tally WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
     "SELECT x FROM c; END"},
    {"UnparsableEntry", "a schema entry that does not parse",
     "CREATE TABLE tally(n); PRAGMA writable_schema = ON; "
     "INSERT INTO sqlite_master VALUES ('table', 'broken', 'broken', 0, 'CREATE TABLE broken(')",
     false},
    {"KeyOnExpression", "the key on an expression that computes for seconds a record",
     REDEFINED_KEY(EXPENSIVE), false, true},
    {"KeyOnCondition", "the key on a condition that computes for seconds a record",
     REDEFINED_KEY("PARENTID) WHERE (" EXPENSIVE " > 0"), false, true},
    {"KeyWithUnknownCollation", "the key with a collation nobody has",
     REDEFINED_KEY("PARENTID COLLATE nosuch"), false, true},
};

// Names the trick in the test's list.
void PrintTo(const SchemaTrick& trick, std::ostream* out) {
    *out << trick.title;
}

// The browse opens CHILD1 first and PARENT last; GREAT1 is one of the rest.
rt::FileDecl* const TARGETS[] = {&CHILD1, &PARENT, &GREAT1};

class HostileSchema : public testing_support::ProgramTest,
                      public testing::WithParamInterface<std::tuple<rt::FileDecl*, SchemaTrick>> {};

// A file with a trick ends the program with "Invalid File" and runs nothing;
// a file whose key alone is redefined asks for the rebuild, which builds the
// declared key without computing the file's. The generator replaces either
// whole and never runs or computes anything of the old file.
TEST_P(HostileSchema, EndsWithItsWarningAndRunsNothing) {
    rt::FileDecl& target = *std::get<0>(GetParam());
    const SchemaTrick& trick = std::get<1>(GetParam());
    SCOPED_TRACE(target.label + ": " + trick.title);
    generate_family();
    testing_support::run_sql(target, trick.sql);
    const std::string path = rt_file_name(target);
    const FolderBytes before = data_file_bytes();

    const ChildResult browse = run_program(browse_and_close);
    if (trick.key_invalid) {
        EXPECT_EQ(browse.exit_status, 0) << browse.standard_error;
        EXPECT_EQ(told_captions(browse.standard_error), std::vector<std::string>{"Invalid Key"})
            << browse.standard_error;
        const Inspection mended = inspect(target);
        EXPECT_EQ(mended.open_code, rt::RT_OK) << describe(mended);
        EXPECT_EQ(mended.contents, Contents::COMPLETE) << describe(mended);
        testing_support::run_sql(target, trick.sql);  // again, for the generator
    } else {
        EXPECT_EQ(browse.exit_status, 1) << browse.standard_error;
        EXPECT_EQ(told_captions(browse.standard_error), std::vector<std::string>{"Invalid File"})
            << browse.standard_error;
        EXPECT_NE(browse.standard_error.find("Invalid File!"), std::string::npos);
        EXPECT_TRUE(data_file_bytes() == before);
    }
    if (trick.tally) {
        EXPECT_EQ(stored_rows(path, "tally"), 0);
    }

    // The generator replaces the file whole: the old one, kept here under
    // another name, is never written, so no trigger of it runs.
    const std::string kept = "kept-" + path;
    const FolderBytes planted = data_file_bytes();
    std::filesystem::create_hard_link(path, kept);
    const ChildResult generate = run_program(GENDATA);
    EXPECT_EQ(generate.exit_status, 0) << generate.standard_error;
    EXPECT_TRUE(told_captions(generate.standard_error).empty()) << generate.standard_error;
    std::ifstream old_file(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old_file), {}), planted.at(path));
    if (trick.tally) {
        EXPECT_EQ(stored_rows(kept, "tally"), 0);
    }
    std::filesystem::remove(kept);
    expect_complete_family();
}

INSTANTIATE_TEST_SUITE_P(Tricks, HostileSchema,
                         testing::Combine(testing::ValuesIn(TARGETS), testing::ValuesIn(TRICKS)),
                         [](const testing::TestParamInfo<HostileSchema::ParamType>& info) {
                             return std::get<0>(info.param)->label + "_" +
                                    std::get<1>(info.param).name;
                         });

class HostileFiles : public testing_support::ProgramTest {};

// Something else than a regular file under a data file's name: the browse
// opens CHILD1 first. Whatever it is, it is refused before it is opened, and
// nothing it leads to is read, played back, locked or removed: not a data file
// elsewhere, nor a crash's journal beside that file naming a file outside the
// folder as its super-journal.
TEST_F(HostileFiles, ForeignObjectsInPlaceOfAFileAreRefusedBeforeTheyAreOpened) {
    using testing_support::Foreign;
    const std::string victim = std::filesystem::absolute("elsewhere/victim").string();
    const std::string target = std::filesystem::absolute("elsewhere/CHILD1.db").string();
    auto link_to_a_data_file_elsewhere = [&](const std::string& path) {
        const std::string bytes = testing_support::file_bytes(target);
        const std::string first_page = bytes.substr(0, testing_support::page_size_of(bytes));
        testing_support::plant_file(target + "-journal", testing_support::rollback_journal(
                                                             testing_support::page_size_of(bytes),
                                                             2, {{1, first_page}}, victim));
        std::filesystem::create_symlink(target, path);
    };
    struct Case {
        const char* title;
        std::function<void(const std::string& path)> make;
    };
    std::vector<Case> cases;
    for (Foreign kind : {Foreign::NAMED_PIPE, Foreign::LINK_TO_DEVICE, Foreign::FOLDER,
                         Foreign::SELF_LINK, Foreign::DANGLING_LINK}) {
        cases.push_back({testing_support::foreign_title(kind), [kind](const std::string& path) {
                             testing_support::make_foreign(kind, path);
                         }});
    }
    cases.push_back({"a link to a data file elsewhere whose journal names a super-journal",
                     link_to_a_data_file_elsewhere});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove_all("elsewhere");
        std::filesystem::create_directory("elsewhere");
        testing_support::plant_file(victim, "not to be removed");
        generate_family();
        const std::string path = rt_file_name(CHILD1);
        std::filesystem::rename(path, target);
        c.make(path);
        auto outside = [] {
            std::map<std::string, std::string> bytes;
            for (const auto& entry : std::filesystem::directory_iterator("elsewhere"))
                bytes[entry.path().string()] = testing_support::file_bytes(entry.path().string());
            return bytes;
        };
        const std::map<std::string, std::string> outside_before = outside();
        const FolderBytes before = data_file_bytes();

        const ChildResult browse = run_program(browse_and_close);
        EXPECT_EQ(told_captions(browse.standard_error),
                  std::vector<std::string>{"File Access Error"})
            << browse.standard_error;
        EXPECT_NE(browse.standard_error.find("not a regular file"), std::string::npos)
            << browse.standard_error;
        EXPECT_EQ(browse.exit_status, 1) << browse.standard_error;
        EXPECT_TRUE(data_file_bytes() == before);
        EXPECT_FALSE(std::filesystem::exists(testing_support::DANGLING_LINK_TARGET));
        EXPECT_TRUE(outside() == outside_before) << "a file outside the folder was changed";
        std::filesystem::remove_all(path);
    }
}

// A write-ahead log that another SQLite program left beside PARENT.db when it
// was killed before its checkpoint: five more parents, in a log that SQLite
// would merge into whatever PARENT.db it finds.
void plant_stale_log() {
    std::filesystem::copy_file("PARENT.db", "other.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("other.db", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                           "INSERT INTO records(PARENTID, STRING) VALUES (5, 'P5'), (6, 'P6'), "
                           "(7, 'P7'), (8, 'P8'), (9, 'P9')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::filesystem::copy_file("other.db-wal", "PARENT.db-wal");
    sqlite3_close(db);
    std::filesystem::remove("other.db");
}

// Files beside PARENT.db, as a crash, another program or an attacker leaves
// them. The browse plays back only a crash's own journal, one whose result is
// a sound PARENT.db with the file's own identity; anything else ends it with
// "Invalid File" and leaves the file and everything beside it byte for byte,
// so the file a journal names as its super-journal (outside the data folder)
// stays. Generate Data then replaces PARENT.db together with what lies beside
// it and leaves exactly the family.
TEST_F(HostileFiles, FilesBesideADataFileArePartOfIt) {
    using testing_support::plant_file;
    const std::string victim = std::filesystem::absolute("elsewhere/victim").string();
    const std::string journal = "PARENT.db-journal";
    auto database = [] { return data_file_bytes().at("PARENT.db"); };
    auto first_page_in_log_mode = [&] {
        std::string page = database().substr(0, testing_support::page_size_of(database()));
        page[18] = page[19] = 2;
        return page;
    };
    struct Planted {
        const char* title;
        std::function<void()> plant;
        std::vector<std::string> boxes;  // what the browse shows
    };
    const std::vector<Planted> cases = {
        {"a journal that names a super-journal outside the folder",
         [&] {
             plant_file(journal, testing_support::rollback_journal(
                                     testing_support::page_size_of(database()), 2, {}, victim));
         },
         {"Invalid File"}},
        {"a journal that restores a write-ahead-log first page",
         [&] {
             plant_file(journal,
                        testing_support::rollback_journal(testing_support::page_size_of(database()),
                                                          2, {{1, first_page_in_log_mode()}}));
         },
         {"Invalid File"}},
        {"a link in place of a crash's journal",
         [&] {
             plant_file("elsewhere/journal", testing_support::crash_journal(database()));
             std::filesystem::create_symlink(std::filesystem::absolute("elsewhere/journal"),
                                             journal);
         },
         {"Invalid File"}},
        {"a stale write-ahead log of another program", plant_stale_log, {"Invalid File"}},
        {"a stale write-ahead log and no PARENT.db",
         [] {
             plant_stale_log();
             std::filesystem::remove("PARENT.db");
         },
         {}},
        {"a shared-memory index",
         [] { plant_file("PARENT.db-shm", std::string(32768, 's')); },
         {"Invalid File"}},
        {"a journal of its header alone, which says the file had one page",
         [&] {
             plant_file(journal, testing_support::rollback_journal(
                                     testing_support::page_size_of(database()), 1, {}));
         },
         {"Invalid File"}},
        {"a journal that holds the pages of GRAND1.db",
         [&] {
             plant_file(journal, testing_support::journal_restoring(
                                     testing_support::file_bytes(rt_file_name(GRAND1))));
         },
         {"Invalid File"}},
        {"a journal that holds the pages of a PARENT.db with the same records from another folder",
         [&] {
             std::filesystem::copy_file("PARENT.db", "elsewhere/PARENT.db");
             generate_family();
             plant_file(journal, testing_support::journal_restoring(
                                     testing_support::file_bytes("elsewhere/PARENT.db")));
         },
         {"Invalid File"}},
        {"a journal that restores record pages of this file but not its first page",
         [&] {
             plant_file(journal, testing_support::journal_of_pages(database(), {2, 3}));
         },
         {"Invalid File"}},
        {"a journal of another family's PARENT.db that restores its record pages alone",
         [&] {
             std::filesystem::copy_file("PARENT.db", "elsewhere/PARENT.db");
             generate_family();
             plant_file(journal, testing_support::journal_of_pages(
                                     testing_support::file_bytes("elsewhere/PARENT.db"), {2, 3}));
         },
         {"Invalid File"}},
        {"a journal of another family's PARENT.db that restores pages 1, 2, 3 and 5",
         [&] {
             std::filesystem::copy_file("PARENT.db", "elsewhere/PARENT.db");
             generate_family();
             plant_file(journal,
                        testing_support::journal_of_pages(
                            testing_support::file_bytes("elsewhere/PARENT.db"), {1, 2, 3, 5}));
         },
         {"Invalid File"}},
        {"a crash's journal of the file as it is today beside a backup of it put back",
         [&] {
             std::filesystem::copy_file("PARENT.db", "elsewhere/PARENT.db");
             testing_support::run_sql(PARENT, "UPDATE records SET STRING = 'TODAY'");
             testing_support::run_sql(PARENT, "UPDATE records SET STRING = 'TONIGHT'");
             const std::string today = testing_support::journal_restoring(database());
             std::filesystem::copy_file("elsewhere/PARENT.db", "PARENT.db",
                                        std::filesystem::copy_options::overwrite_existing);
             plant_file(journal, today);
         },
         {"Invalid File"}},
        {"a journal of a byte copy of the file that was changed after the copy",
         [&] {
             std::filesystem::copy_file("PARENT.db", "elsewhere/PARENT.db");
             testing_support::run_sql("elsewhere/PARENT.db", "UPDATE records SET STRING = 'COPY'");
             plant_file(journal, testing_support::journal_restoring(
                                     testing_support::file_bytes("elsewhere/PARENT.db")));
         },
         {"Invalid File"}},
        {"a crash's journal",
         [&] { plant_file(journal, testing_support::crash_journal(database())); },
         {}},
        {"a crash's journal whose pages were never synced, which plays nothing back",
         [&] { plant_file(journal, testing_support::journal_of_pages(database(), {})); },
         {}},
        {"a crash's journal that restores every page as it stands",
         [&] { plant_file(journal, testing_support::journal_restoring(database())); },
         {}},
        {"a crash's journal beside a file made before its first page carried its identity",
         [&] {
             testing_support::run_sql(
                 PARENT,
                 "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE "
                 "\"identity\"(\"value\" BLOB NOT NULL)' WHERE name = 'identity'");
             plant_file(journal, testing_support::crash_journal(database()));
         },
         {}},
        {"a crash's journal beside a file made before files had an identity",
         [&] {
             testing_support::run_sql(PARENT, "DROP TABLE identity");
             plant_file(journal, testing_support::crash_journal(database()));
         },
         {}},
        {"a journal that gives a file made before identities another file's identity",
         [&] {
             std::filesystem::copy_file("PARENT.db", "elsewhere/PARENT.db");
             testing_support::run_sql(PARENT, "DROP TABLE identity");
             plant_file(journal, testing_support::journal_restoring(
                                     testing_support::file_bytes("elsewhere/PARENT.db")));
         },
         {"Invalid File"}},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove_all("elsewhere");
        std::filesystem::create_directory("elsewhere");
        plant_file(victim, "not to be removed");
        generate_family();
        c.plant();
        const FolderBytes before = data_file_bytes();

        const ChildResult browse = run_program(browse_and_close);
        EXPECT_EQ(told_captions(browse.standard_error), c.boxes) << browse.standard_error;
        EXPECT_EQ(browse.exit_status, c.boxes.empty() ? 0 : 1) << browse.standard_error;
        EXPECT_TRUE(std::filesystem::exists(victim));
        if (!c.boxes.empty()) {
            EXPECT_TRUE(data_file_bytes() == before) << "a refused file or journal was written";
        } else {
            EXPECT_FALSE(std::filesystem::exists(journal)) << "a recovered journal stayed";
        }

        const ChildResult generate = run_program(GENDATA);
        EXPECT_EQ(generate.exit_status, 0) << generate.standard_error;
        EXPECT_TRUE(told_captions(generate.standard_error).empty()) << generate.standard_error;
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const std::string sidecar = std::string("PARENT.db") + suffix;
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sidecar)))
                << sidecar;
        }
        expect_complete_family();
        EXPECT_EQ(testing_support::file_bytes(victim), "not to be removed");
    }
}

// A crash's journal whose recovery cannot make its private copies: the
// temporary folder is missing or is a plain file. The browse ends with "File
// Access Error" naming the cause and the folder, and every file and journal
// stays byte for byte: a failure of the recovery's own is never taken for a
// missing file to be made anew. With one hot file and with six.
TEST_F(HostileFiles, ARecoveryWithoutItsTemporaryFolderChangesNothingAndSaysWhy) {
    using testing_support::plant_file;
    std::filesystem::create_directory("elsewhere");
    plant_file("elsewhere/plain", "a file, not a folder");
    struct Case {
        const char* title;
        std::string temporary;
        const char* cause;
        std::size_t hot_files;
    };
    const std::string missing = std::filesystem::absolute("elsewhere/missing").string();
    const std::string plain = std::filesystem::absolute("elsewhere/plain").string();
    const Case cases[] = {
        {"a missing temporary folder, one hot file", missing, "No such file or directory", 1},
        {"a missing temporary folder, six hot files", missing, "No such file or directory", 6},
        {"a plain file as the temporary folder", plain, "Not a directory", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        generate_family();
        for (std::size_t n = 0; n < c.hot_files; ++n) {
            const std::string name = rt_file_name(*ALL_FILES[n]);
            plant_file(name + "-journal",
                       testing_support::crash_journal(testing_support::file_bytes(name)));
        }
        const FolderBytes before = data_file_bytes();
        const testing_support::ScopedEnv temporary("TMPDIR", c.temporary);
        const ChildResult browse = run_program(browse_and_close);
        const testing_support::Told told = testing_support::told(browse.standard_error);
        ASSERT_EQ(told.boxes.size(), 1u) << browse.standard_error;
        EXPECT_EQ(told.boxes[0].caption, "File Access Error");
        EXPECT_NE(told.boxes[0].text.find(c.cause), std::string::npos) << told.boxes[0].text;
        EXPECT_NE(told.boxes[0].text.find(c.temporary), std::string::npos) << told.boxes[0].text;
        EXPECT_EQ(browse.exit_status, 1);
        EXPECT_TRUE(data_file_bytes() == before) << "a file or journal was changed";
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
                if (result.exit_status == 1) {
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
