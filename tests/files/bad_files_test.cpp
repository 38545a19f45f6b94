// Files that are not data files of this declaration, or whose keys or values
// are damaged: each gives its code, and a failed open writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/result.h"
#include "tests/files/sample_file.h"
#include "tests/support/foreign_files.h"
#include "tests/support/planted_journals.h"
#include "tests/support/scoped_env.h"

namespace files_test {
namespace {

using testing_support::crash_journal;
using testing_support::page_size_of;
using testing_support::rollback_journal;

// A relative name, so each test needs a working directory of its own. It is the name a default
// SampleFile gives its file: a SampleFile labelled "OTHER" makes OTHER.db instead.
const char* PATH = "SAMPLE.db";

void make_sample() {
    SampleFile sample;
    write_sample(sample, SAMPLE_ROWS);
}

// The SQL goes straight to the finished database, past the runtime's own calls, which is how a
// test gets a state that differs from a sound file in one point. Several statements may be given,
// parted by semicolons, and they run in order.
void make_sample_then(const std::string& sql) {
    make_sample();
    run_sql(PATH, sql);
}

// make runs with no SAMPLE.db in the folder and must leave that file and nothing else there,
// because the test counts the folder's entries. open_code also picks the second half of the test:
// RT_KEY_INVALID means a rebuild must mend the file, another code means the rebuild must refuse
// with that same code.
struct BadFile {
    const char* title;
    std::function<void()> make;
    int open_code;
};

// The rows that damage only IDKEY expect RT_KEY_INVALID. The others expect RT_FILE_INVALID, even
// where the damage is an index, as long as that index is not the declared key. A new row needs the
// code that matches this split.
const std::vector<BadFile> BAD_FILES = {
    {"not a database", [] { write_bytes(PATH, std::string(300, 'x') + "not a database\n"); },
     rt::RT_FILE_INVALID},
    {"random bytes",
     [] {
         // The fixed seed gives the same bytes on each run, since the standard fixes the output of
         // mt19937, so a failure can be repeated. The cast keeps the low eight bits of each number
         // drawn.
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         write_bytes(PATH, bytes);
     },
     rt::RT_FILE_INVALID},
    {"random bytes after a database header",
     [] {
         std::mt19937 random(11);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         // The length is given because the NUL after the 3 belongs to SQLite's 16-byte header
         // string. Without it the string would end at 15 characters and the header would not
         // match. The file is then 16 + 8192 = 8208 bytes long, with noise from the 17th byte on.
         write_bytes(PATH, std::string("SQLite format 3\0", 16) + bytes);
     },
     rt::RT_FILE_INVALID},
    {"truncated",
     [] {
         make_sample();
         std::string bytes = file_bytes(PATH);
         // Half the size plus 100 cuts inside a page whatever the page size. A file of 16384
         // bytes, for instance, keeps 8292, which is no whole number of pages.
         write_bytes(PATH, bytes.substr(0, bytes.size() / 2 + 100));
     },
     rt::RT_FILE_INVALID},
    {"header only",
     [] {
         make_sample();
         // An SQLite database header is 100 bytes long, so the header stays whole here while the
         // rest of the first page, with the schema in it, is gone.
         write_bytes(PATH, file_bytes(PATH).substr(0, 100));
     },
     rt::RT_FILE_INVALID},
    {"empty file", [] { write_bytes(PATH, ""); }, rt::RT_FILE_INVALID},
    {"another application's database",
     [] { run_sql(PATH, "CREATE TABLE t(x); INSERT INTO t VALUES (1)"); }, rt::RT_FILE_INVALID},
    {"our header on another application's tables",
     [] {
         run_sql(PATH,
                 "PRAGMA application_id = 1381254214; PRAGMA user_version = 1; CREATE TABLE t(x)");
     },
     rt::RT_FILE_INVALID},
    {"a write-ahead-log database", [] { make_sample_then("PRAGMA journal_mode = WAL"); },
     rt::RT_FILE_INVALID},
    {"another layout version", [] { make_sample_then("PRAGMA user_version = 2"); },
     rt::RT_FILE_INVALID},
    {"a different layout under the same label",
     [] {
         // The label is the default one, so the file lands under PATH without a rename, and only
         // its layout can give it away.
         SampleFile wider("SAMPLE", true);
         write_sample(wider, SAMPLE_ROWS);
     },
     rt::RT_FILE_INVALID},
    {"another file of the same layout",
     [] {
         // The file is renamed, not copied, so the folder still holds a single entry. Name and
         // layout now both match the declaration, so the refusal has to come from something stored
         // inside the file.
         SampleFile other("OTHER");
         write_sample(other, SAMPLE_ROWS);
         std::filesystem::rename("OTHER.db", PATH);
     },
     rt::RT_FILE_INVALID},
    {"a declaration row changed",
     [] { make_sample_then("UPDATE declaration SET detail = 'TEXT 9' WHERE name = 'NAME'"); },
     rt::RT_FILE_INVALID},
    {"an extra trigger",
     [] {
         // If the file were accepted with this trigger, the first record appended would empty the
         // whole table.
         make_sample_then(
             "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END");
     },
     rt::RT_FILE_INVALID},
    {"an extra view", [] { make_sample_then("CREATE VIEW v AS SELECT * FROM records"); },
     rt::RT_FILE_INVALID},
    {"an extra table", [] { make_sample_then("CREATE TABLE extra(x)"); }, rt::RT_FILE_INVALID},
    {"an extra index on an expression",
     [] { make_sample_then("CREATE INDEX e ON records(abs(ID))"); }, rt::RT_FILE_INVALID},
    {"the key index dropped", [] { make_sample_then("DROP INDEX IDKEY"); }, rt::RT_KEY_INVALID},
    {"the key index over other columns",
     [] { make_sample_then("DROP INDEX IDKEY; CREATE INDEX IDKEY ON records(SUB, ID)"); },
     rt::RT_KEY_INVALID},
    {"the key index on an expression",
     [] { make_sample_then("DROP INDEX IDKEY; CREATE INDEX IDKEY ON records(ID + 0, SUB)"); },
     rt::RT_KEY_INVALID},
    {"the key index on a condition",
     [] {
         // A partial index has no entries for rows whose SUB is 1 or less, so reading in key order
         // through it would silently pass over those records.
         make_sample_then("DROP INDEX IDKEY; CREATE INDEX IDKEY ON records(ID, SUB) WHERE SUB > 1");
     },
     rt::RT_KEY_INVALID},
    {"the key index with a collation nobody has",
     [] {
         // SQLite refuses to create an index with an unknown collation. The index is therefore
         // made with a valid definition first, and its text in the schema table is rewritten
         // afterwards, which writable_schema allows.
         make_sample_then(
             "DROP INDEX IDKEY; CREATE INDEX IDKEY ON records(ID, SUB); PRAGMA writable_schema = "
             "ON; UPDATE sqlite_schema SET sql = 'CREATE INDEX \"IDKEY\" ON \"records\"(\"ID\" "
             "COLLATE nosuch, \"SUB\")' WHERE name = 'IDKEY'");
     },
     rt::RT_KEY_INVALID},
    {"an extra index with a collation nobody has",
     [] {
         // The same rewriting as for the key index, but on an index that the declaration does not
         // have. Rebuilding the key would not remove it, so the file as a whole is invalid.
         make_sample_then(
             "CREATE INDEX extra ON records(NAME); PRAGMA writable_schema = ON; UPDATE "
             "sqlite_schema SET sql = 'CREATE INDEX extra ON records(NAME COLLATE nosuch)' WHERE "
             "name = 'extra'");
     },
     rt::RT_FILE_INVALID},
};

// The tests count and list the entries of ".", so they rely on the base class for a working
// directory that is empty when a test begins.
class BadFileTest : public testing_support::TempDirTest {};

// The working directory's entries by name, each with its kind and, for a
// regular file, its bytes: what must stay as it was.
std::vector<std::string> folder_listing() {
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // Links are asked about first because is_regular_file follows them: a link to a file would
        // otherwise be listed with its target's bytes, as if it were the file itself.
        if (entry.is_symlink()) {
            listing.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
        } else if (entry.is_regular_file()) {
            listing.push_back(name + ": " + file_bytes(entry.path().string()));
        } else {
            // A folder is listed by name only. A change inside it does not show, so callers that
            // plant files in "elsewhere" compare those files themselves.
            listing.push_back(name + " (other)");
        }
    }
    // A directory is read in no particular order, so two listings of an unchanged folder compare
    // equal only once sorted.
    std::sort(listing.begin(), listing.end());
    return listing;
}

TEST_F(BadFileTest, EachGivesItsCodeAndStaysUnchanged) {
    for (const BadFile& bad : BAD_FILES) {
        SCOPED_TRACE(bad.title);
        std::filesystem::remove(PATH);
        bad.make();
        // A fatal assertion inside a helper returns from that helper only. Without this check the
        // loop would go on to judge a file that was never properly made.
        if (HasFatalFailure())
            return;
        const std::string before = file_bytes(PATH);
        SampleFile sample;
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), bad.open_code);
        EXPECT_EQ(rt_error_code(), bad.open_code);
        // A failed open must not keep a state in the declaration, and the rebuild below needs it
        // closed.
        EXPECT_FALSE(sample.file.state);
        EXPECT_EQ(file_bytes(PATH), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}),
                  1);  // nothing beside it
        // A file refused as a whole must be refused by the rebuild too, with the same code and
        // unchanged bytes, so that a rebuild never turns a foreign file into a data file.
        if (bad.open_code != rt::RT_KEY_INVALID) {
            EXPECT_EQ(rt_file_rebuild_keys(sample.file), bad.open_code);
            EXPECT_EQ(file_bytes(PATH), before);
            continue;
        }
        // A damaged key is mended by a rebuild on the closed file; the records stay.
        EXPECT_EQ(rt_file_rebuild_keys(sample.file), 0) << rt_driver_error_text();
        EXPECT_FALSE(sample.file.state);
        ASSERT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), 0);
        // Reading in key order checks two things at once: the records outlived the rebuild, and
        // the new index leads to them in the right order.
        EXPECT_EQ(read_all(sample), SAMPLE_KEY_ORDER);
        EXPECT_EQ(rt_file_close(sample.file), 0);
    }
}

// A crash's journal beside a file whose key alone is damaged: the key index's
// entries out of step with its records under the right definition (found by
// the full check only), or the key index missing. The journal is played back
// (the records are sound and the file's own) and the open asks for the
// rebuild, which mends the key.
TEST_F(BadFileTest, CrashJournalBesideADamagedKeyIsPlayedBackAndTheKeyRebuilt) {
    // In the first damage SQLite fills the index while its definition is (SUB, NAME), and
    // rewriting the schema text leaves those entries as they are. A reader that trusts the text
    // then finds a SUB where it expects an ID. Comparing definitions alone cannot show this.
    const char* const damages[] = {
        "DROP INDEX IDKEY; CREATE INDEX IDKEY ON records(SUB, NAME); PRAGMA writable_schema = ON; "
        "UPDATE sqlite_schema SET sql = 'CREATE INDEX \"IDKEY\" ON \"records\"(\"ID\", \"SUB\")' "
        "WHERE name = 'IDKEY'",
        "DROP INDEX IDKEY",
    };
    const std::string journal = std::string(PATH) + "-journal";
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        std::filesystem::remove(PATH);
        make_sample_then(damage);
        // The journal is made from the bytes of the damaged file, so playing it back does not
        // bring a sound key with it and the open still has a damaged key to report.
        write_bytes(journal, crash_journal(file_bytes(PATH)));
        SampleFile sample;
        // Unlike the rows of BAD_FILES, this failed open does change the folder: the journal is
        // gone afterwards although the code is not RT_OK.
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), rt::RT_KEY_INVALID);
        EXPECT_FALSE(std::filesystem::exists(journal));  // played back
        EXPECT_FALSE(sample.file.state);
        EXPECT_EQ(rt_file_rebuild_keys(sample.file), 0) << rt_driver_error_text();
        ASSERT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), 0);
        EXPECT_EQ(read_all(sample), SAMPLE_KEY_ORDER);
        EXPECT_EQ(rt_file_close(sample.file), 0);
    }
}

// What lies beside the file is part of it. Only a crash's own journal is
// played back; anything else makes the file invalid before SQLite sees it:
// nothing is played back, removed or made, the file a super-journal names
// stays where it is.
TEST_F(BadFileTest, FilesBesideTheFileAreJudgedBeforeAnythingIsPlayedBack) {
    const std::string journal = std::string(PATH) + "-journal";
    const std::string wal = std::string(PATH) + "-wal";
    const std::string shm = std::string(PATH) + "-shm";
    // An absolute path, because it is written into a journal as the name of the super-journal. The
    // file there holds a known text, compared after each open.
    const std::string victim = std::filesystem::absolute("elsewhere/victim").string();
    // plant gets the bytes of the sound SAMPLE.db, from which it can make a journal that fits.
    // With RT_FILE_INVALID the whole folder must stay as planted; with RT_OK the records must read
    // as usual.
    struct Sidecar {
        const char* title;
        std::function<void(const std::string& database)> plant;
        int open_code;
    };
    auto first_page = [](const std::string& database) {
        return database.substr(0, page_size_of(database));
    };
    // The lambdas hold the paths and first_page by reference, so this table must not outlive the
    // test's local variables.
    const std::vector<Sidecar> cases = {
        {"a journal that names a super-journal elsewhere",
         [&](const std::string& db) {
             // The list of pages is empty: the journal would restore nothing, and the name of the
             // super-journal is the one thing it carries.
             write_bytes(journal, rollback_journal(page_size_of(db), 2, {}, victim));
         },
         rt::RT_FILE_INVALID},
        {"a crash's journal that also names a super-journal",
         [&](const std::string& db) {
             write_bytes(journal,
                         rollback_journal(page_size_of(db), 2, {{1, first_page(db)}}, victim));
         },
         rt::RT_FILE_INVALID},
        {"a journal that restores a write-ahead-log first page",
         [&](const std::string& db) {
             std::string page = first_page(db);
             // Bytes 18 and 19 of an SQLite header are the write and read versions, where 2 means
             // write-ahead logging. Played back, this page would turn a sound file into the kind
             // that BAD_FILES lists as invalid.
             page[18] = page[19] = 2;
             write_bytes(journal, rollback_journal(page_size_of(db), 2, {{1, page}}));
         },
         rt::RT_FILE_INVALID},
        {"a journal that restores another program's first page",
         [&](const std::string& db) {
             std::string page(page_size_of(db), 'x');
             write_bytes(journal, rollback_journal(page_size_of(db), 2, {{1, page}}));
         },
         rt::RT_FILE_INVALID},
        {"a journal of another page size",
         [&](const std::string& db) {
             // With database pages of 4096 bytes the journal claims 2048. Its page 2 would then
             // begin at byte 2048, in the middle of the database's first page.
             const uint32_t other = page_size_of(db) / 2;
             write_bytes(journal, rollback_journal(other, 2, {{2, std::string(other, '\0')}}));
         },
         rt::RT_FILE_INVALID},
        {"a hot journal that is no journal",
         [&](const std::string&) { write_bytes(journal, std::string(600, 'j')); },
         rt::RT_FILE_INVALID},
        {"a link to a crash's journal",
         [&](const std::string& db) {
             // The journal itself is of the kind accepted in the last row, so the link is the only
             // thing that can make the open refuse it.
             write_bytes("elsewhere/journal", crash_journal(db));
             std::filesystem::create_symlink("elsewhere/journal", journal);
         },
         rt::RT_FILE_INVALID},
        {"a folder as the journal",
         [&](const std::string&) { std::filesystem::create_directory(journal); },
         rt::RT_FILE_INVALID},
        {"a write-ahead log", [&](const std::string&) { write_bytes(wal, std::string(4152, 'w')); },
         rt::RT_FILE_INVALID},
        {"an empty write-ahead log", [&](const std::string&) { write_bytes(wal, ""); },
         rt::RT_FILE_INVALID},
        {"a write-ahead log that is a link to nothing",
         [&](const std::string&) { std::filesystem::create_symlink("elsewhere/none", wal); },
         rt::RT_FILE_INVALID},
        {"a shared-memory index",
         [&](const std::string&) { write_bytes(shm, std::string(32768, 's')); },
         rt::RT_FILE_INVALID},
        {"an empty journal", [&](const std::string&) { write_bytes(journal, ""); }, rt::RT_OK},
        {"a journal that was never made hot",
         [&](const std::string& db) {
             std::string bytes = crash_journal(db);
             // These 12 bytes are the journal's magic string (8) and its count of page records
             // (4). SQLite does not take a journal that starts with a zero byte as hot, so the
             // file opens as it stands.
             std::fill(bytes.begin(), bytes.begin() + 12, '\0');
             write_bytes(journal, bytes);
         },
         rt::RT_OK},
        {"a crash's journal",
         [&](const std::string& db) { write_bytes(journal, crash_journal(db)); }, rt::RT_OK},
    };
    // The copies a recovery plays back go to the temporary folder: here one of
    // the test's own, which every open must leave empty.
    const std::string private_folder = std::filesystem::absolute("private").string();
    std::filesystem::create_directory(private_folder);
    // Set before the first open and put in place for the whole loop. The folder lies in the
    // working directory but is not among the paths cleared for each case, so it is there for each
    // open.
    const testing_support::ScopedEnv temp("TMPDIR", private_folder);
    for (const Sidecar& c : cases) {
        SCOPED_TRACE(c.title);
        // remove_all rather than remove, since a case may leave a folder with files in it. It does
        // not mind a missing path, and it removes a link without touching what the link leads to.
        for (const char* planted : {PATH, "elsewhere"}) std::filesystem::remove_all(planted);
        for (const std::string& sidecar : {journal, wal, shm}) std::filesystem::remove_all(sidecar);
        std::filesystem::create_directory("elsewhere");
        write_bytes(victim, "not to be removed");
        make_sample();
        const std::string before = file_bytes(PATH);
        c.plant(before);
        // Listed after the planting, so that the comparison below covers the planted files too: a
        // refusal may neither remove nor change them.
        const std::vector<std::string> beside = folder_listing();

        SampleFile sample;
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), c.open_code);
        EXPECT_TRUE(std::filesystem::is_empty(private_folder)) << "a copy was left behind";
        EXPECT_EQ(file_bytes(victim), "not to be removed");
        // This holds for the played-back journal as well, because it was made from these very
        // bytes.
        EXPECT_EQ(file_bytes(PATH), before);
        // The folder is compared only after a refusal. An accepted open may clear away the journal
        // it found.
        if (c.open_code != rt::RT_OK) {
            EXPECT_EQ(folder_listing(), beside);
            EXPECT_EQ(rt_file_rebuild_keys(sample.file), c.open_code);
            continue;
        }
        EXPECT_EQ(read_all(sample), SAMPLE_KEY_ORDER);
        EXPECT_EQ(rt_file_close(sample.file), 0);
    }
}

// A refusal names its cause, and a file of a newer layout says so.
TEST_F(BadFileTest, MessagesNameTheCause) {
    struct Cause {
        const char* title;
        std::function<void()> make;
        int code;
        const char* text;
        const char* driver_text;
    };
    // Not const, because one more cause is added below when the test does not run as the
    // superuser.
    std::vector<Cause> causes = {
        {"a link to itself",
         [] { testing_support::make_foreign(testing_support::Foreign::SELF_LINK, PATH); },
         rt::RT_ACCESS_DENIED, "Access denied: the file is not a regular file", ""},
        {"a newer layout version", [] { make_sample_then("PRAGMA user_version = 2"); },
         rt::RT_FILE_INVALID, "Invalid file: made by a newer version of this program",
         "the file was made by a newer version of the program"},
        {"an older layout version", [] { make_sample_then("PRAGMA user_version = 0"); },
         rt::RT_FILE_INVALID, "Invalid file", ""},
    };
    if (geteuid() != 0) {  // the superuser reads files of any mode
        causes.push_back({"a file nobody may read",
                          [] {
                              make_sample();
                              // The permissions are taken away last, after the sample has been
                              // written.
                              std::filesystem::permissions(PATH, std::filesystem::perms::none);
                          },
                          rt::RT_ACCESS_DENIED,
                          "Access denied: permission to the file or its folder is refused", ""});
    }
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(PATH);
        c.make();
        SampleFile sample;
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), c.code);
        EXPECT_EQ(rt_error_text(), c.text);
        EXPECT_EQ(rt_driver_error_text(), c.driver_text);
        std::error_code not_a_file;  // the link has no permissions of its own
        // Gives the file its owner's permissions back after the case that took them all. For the
        // link to itself, following it would never reach a file, hence nofollow, and the error
        // code argument keeps a refusal from being thrown as an exception.
        std::filesystem::permissions(
            PATH, std::filesystem::perms::owner_all,
            std::filesystem::perm_options::replace | std::filesystem::perm_options::nofollow,
            not_a_file);
    }
}

// The error state as a caller reads it after a call: code, text, driver text
// and driver code.
std::string error_state() {
    // An empty part leaves its place between the bars, so "5 | Access denied: the file is not a
    // regular file |  | " has neither a driver text nor a driver code. The expected strings must
    // keep those blanks.
    return std::to_string(rt_error_code()) + " | " + rt_error_text() + " | " +
           rt_driver_error_text() + " | " + rt_driver_error_code();
}

// A call that fails in a step below it, with the clean-up after that step
// run, leaves the error state as that step set it, the same each time it
// fails; the next call's outcome replaces all of it: a success reads "No
// error" with no driver text, and a failure whose code says everything
// keeps none of the texts before it.
TEST_F(BadFileTest, AFailureLeavesItsTextsAndTheNextCallReplacesThem) {
    // call runs twice on the same SampleFile and must fail alike both times, so it may not depend
    // on anything its first run changed. Without an open_mode the file is left closed and call
    // makes its own attempt.
    struct Failure {
        const char* title;
        std::function<void()> make;
        std::optional<int> open_mode;  // the file is opened so before the call
        std::function<int(SampleFile&)> call;
        std::string state;
    };
    const auto open_it = [](SampleFile& sample) {
        return rt_file_open(sample.file, SAMPLE_OPEN_MODE);
    };
    const std::vector<Failure> failures = {
        {"an open of a file of a newer layout", [] { make_sample_then("PRAGMA user_version = 2"); },
         std::nullopt, open_it,
         "47 | Invalid file: made by a newer version of this program | the file was made by a "
         "newer version of the program | layout 2"},
        {"an open of a link to itself",
         [] { testing_support::make_foreign(testing_support::Foreign::SELF_LINK, PATH); },
         std::nullopt, open_it, "5 | Access denied: the file is not a regular file |  | "},
        {"a create under a name too long for the folder", [] {}, std::nullopt,
         [](SampleFile& sample) {
             // Common Linux file systems allow 255 bytes in a file name, so 300 letters fail in
             // the system call itself. That makes this the row whose driver text and errno come
             // from the operating system.
             sample.file.label = std::string(300, 'L');
             return rt_file_create(sample.file);
         },
         "90 | File driver error | File name too long | errno 36"},
        {"an append to a file opened for reading", make_sample, rt::ACCESS_READ | rt::DENY_NONE,
         [](SampleFile& sample) {
             sample.compose({9, 9, "new"});
             return rt_file_append(sample.file);
         },
         "5 | Access denied: permission to the file or its folder is refused |  | "},
        {"a read of a position with no record", make_sample, SAMPLE_OPEN_MODE,
         [](SampleFile& sample) { return rt_file_reget(sample.file, "99"); },
         "35 | Record not found |  | "},
    };
    // A second file supplies the success between the two failures, so the failing sample is not
    // touched in between. It is written once and only opened and closed in the loop.
    SampleFile good("GOOD");
    write_sample(good, SAMPLE_ROWS);
    SampleFile never_opened("NEVER");
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.title);
        std::filesystem::remove(PATH);
        f.make();
        SampleFile sample;
        if (f.open_mode) {
            ASSERT_EQ(rt_file_open(sample.file, *f.open_mode), rt::RT_OK);
        }
        EXPECT_NE(f.call(sample), rt::RT_OK);
        EXPECT_EQ(error_state(), f.state);

        EXPECT_EQ(rt_file_open(good.file, SAMPLE_OPEN_MODE), rt::RT_OK);
        EXPECT_EQ(error_state(), "0 | No error |  | ");
        EXPECT_EQ(rt_file_close(good.file), rt::RT_OK);

        EXPECT_NE(f.call(sample), rt::RT_OK);
        EXPECT_EQ(error_state(), f.state);
        // Here a failure follows a failure directly. Code 37 brings no driver text, so anything
        // left of the call before, such as "layout 2", would show in the state.
        EXPECT_EQ(rt_file_next(never_opened.file), rt::RT_NOT_OPEN);
        EXPECT_EQ(error_state(), "37 | File not open |  | ");
        if (f.open_mode) {
            EXPECT_EQ(rt_file_close(sample.file), rt::RT_OK);
        }
    }
}

// Opens of files of ever newer layouts, as a long session may meet them,
// each naming its own layout: the texts kept for the failures stay a bounded
// set, and the failure a replaced family keeps for its switch, older than all
// of them, still reads as it did.
TEST_F(BadFileTest, FailuresNamingTheirOwnValuesKeepABoundedSetOfTexts) {
    make_sample();
    SampleFile member("MEMBER");
    rt::FileDecl* const family[] = {&member.file};
    rt::FileDecl* failed = nullptr;
    rt::FileReplacement replacement;
    // The replacement begins before MEMBER is created, so that the create, the open and the
    // refused append below all fall within it and switch_in has a failure to report.
    ASSERT_EQ(replacement.begin(family, failed), rt::RT_OK);
    ASSERT_EQ(rt_file_create(member.file), rt::RT_OK);
    // Opened for reading only, which is what makes the append below fail with RT_ACCESS_DENIED.
    ASSERT_EQ(rt_file_open(member.file, rt::ACCESS_READ | rt::DENY_NONE), rt::RT_OK);
    member.compose({9, 9, "new"});
    EXPECT_EQ(rt_file_append(member.file), rt::RT_ACCESS_DENIED);
    // Kept as a string of its own, because the opens in the loop replace the error state many
    // times before it is compared again.
    const std::string refused = error_state();
    EXPECT_EQ(refused, "5 | Access denied: permission to the file or its folder is refused |  | ");
    EXPECT_EQ(rt_file_close(member.file), rt::RT_OK);

    // Starts at 2 because layout 1 is the one that opens. The loop meets twice as many layouts as
    // texts may be kept: were the limit 4, it would run from 2 to 9 and make eight different
    // texts, so older ones have to give way.
    for (std::size_t layout = 2; layout < 2 + 2 * rt::files::KEPT_TEXTS; ++layout) {
        run_sql(PATH, "PRAGMA user_version = " + std::to_string(layout));
        SampleFile sample;
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), rt::RT_FILE_INVALID);
        EXPECT_EQ(rt_driver_error_code(), "layout " + std::to_string(layout));
        EXPECT_LE(rt::files::kept_texts(), rt::files::KEPT_TEXTS);
    }
    // The switch is refused with the code of the append made before the loop, names the file that
    // failed, and brings back the texts of that failure rather than those of the last open.
    EXPECT_EQ(replacement.switch_in(failed), rt::RT_ACCESS_DENIED);
    EXPECT_EQ(failed, &member.file);
    EXPECT_EQ(error_state(), refused);
}

TEST_F(BadFileTest, MissingFileIsNotFound) {
    SampleFile sample;
    EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), rt::RT_FILE_NOT_FOUND);
    EXPECT_EQ(rt_file_rebuild_keys(sample.file), rt::RT_FILE_NOT_FOUND);
    // Neither the open nor the rebuild may make a file where there was none.
    EXPECT_FALSE(std::filesystem::exists(PATH));
}

// Only a regular file of the folder is a data file. Anything else under its
// name is refused before it is opened, whatever it leads to: a link to a
// sound data file elsewhere (with a crash's journal beside it) is neither
// played back, locked nor changed.
TEST_F(BadFileTest, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    using testing_support::Foreign;
    struct Case {
        std::string title;
        std::function<void()> make;
    };
    std::vector<Case> cases;
    for (Foreign kind :
         {Foreign::FOLDER, Foreign::NAMED_PIPE, Foreign::LINK_TO_DEVICE, Foreign::DANGLING_LINK}) {
        // kind is captured by value because the lambda runs in the later loop, when this loop's
        // variable no longer exists.
        cases.push_back({testing_support::foreign_title(kind),
                         [kind] { testing_support::make_foreign(kind, PATH); }});
    }
    cases.push_back({"a link to a data file with a crash's journal elsewhere", [] {
                         // Relies on the test having moved the sample to "elsewhere" before make
                         // runs. The journal fits that file, so following the link would find
                         // something to play back.
                         write_bytes("elsewhere/SAMPLE.db-journal",
                                     crash_journal(file_bytes("elsewhere/SAMPLE.db")));
                         std::filesystem::create_symlink("elsewhere/SAMPLE.db", PATH);
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        for (const char* planted : {PATH, "elsewhere"}) std::filesystem::remove_all(planted);
        std::filesystem::create_directory("elsewhere");
        make_sample();
        const std::string sample_bytes = file_bytes(PATH);
        // A sample is always written under its label, so it is made at PATH and then moved, which
        // frees the name for whatever the case puts there.
        std::filesystem::rename(PATH, "elsewhere/SAMPLE.db");
        c.make();
        const std::vector<std::string> beside = folder_listing();

        SampleFile sample;
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), rt::RT_ACCESS_DENIED);
        EXPECT_EQ(rt_error_text(), "Access denied: the file is not a regular file");
        EXPECT_EQ(rt_file_rebuild_keys(sample.file), rt::RT_ACCESS_DENIED);
        EXPECT_EQ(folder_listing(), beside);
        // The listing names "elsewhere" without looking inside, so the data file there and its
        // journal are compared on their own.
        EXPECT_EQ(file_bytes("elsewhere/SAMPLE.db"), sample_bytes);
        if (std::filesystem::exists("elsewhere/SAMPLE.db-journal")) {
            EXPECT_EQ(file_bytes("elsewhere/SAMPLE.db-journal"), crash_journal(sample_bytes));
        }
    }
}

// A stored value that does not fit its field: the file opens, the read of that
// record is a read error that leaves the buffer and the sequence alone.
TEST_F(BadFileTest, ValueThatDoesNotFitIsAReadError) {
    struct Unfit {
        const char* title;
        const char* sql;
    };
    // The two numbers lie just outside the range and would look valid if cut to 32 bits:
    // 4294967297 is 2^32 + 1 and would read as 1, and -2147483649 would read as 2147483647. The
    // check must therefore come before any narrowing.
    const std::vector<Unfit> unfit = {
        {"text longer than its width", "UPDATE records SET NAME = 'seven77' WHERE recno = 1"},
        {"number beyond 32 bits", "UPDATE records SET SUB = 4294967297 WHERE recno = 1"},
        {"number below 32 bits", "UPDATE records SET SUB = -2147483649 WHERE recno = 1"},
        {"text in a number field", "UPDATE records SET SUB = 'one' WHERE recno = 1"},
        {"real in a number field", "UPDATE records SET SUB = 1.5 WHERE recno = 1"},
        {"null in a number field", "UPDATE records SET SUB = NULL WHERE recno = 1"},
        {"blob in a text field", "UPDATE records SET NAME = x'00ff00' WHERE recno = 1"},
        {"null in a text field", "UPDATE records SET NAME = NULL WHERE recno = 1"},
    };
    for (const Unfit& u : unfit) {
        for (const ReadMode& mode : READ_MODES) {
            SCOPED_TRACE(std::string(u.title) + ", " + mode.name);
            std::filesystem::remove(PATH);
            make_sample_then(u.sql);
            const std::string before = file_bytes(PATH);
            SampleFile sample;
            ASSERT_EQ(open_in(sample, mode), 0);
            // b1 has record number 1: read it by position, then reach it in key order
            // (a changed key field may have moved it there).
            EXPECT_EQ(rt_file_reget(sample.file, "1"), rt::RT_BAD_RECORD);
            int code = 0;
            // read_all stops at the first error and hands its code back through the pointer. The
            // names read so far must be some but not all, so the bad record is neither passed over
            // nor the first one met.
            std::vector<std::string> names = read_all(sample, &code);
            EXPECT_EQ(code, rt::RT_BAD_RECORD);
            ASSERT_FALSE(names.empty());
            EXPECT_LT(names.size(), SAMPLE_KEY_ORDER.size());
            EXPECT_EQ(sample.SMP.NAME.clipped(), names.back());
            // Asking again gives the same error and not the record after it: the sequence stays in
            // front of the bad record.
            EXPECT_EQ(rt_file_next(sample.file), rt::RT_BAD_RECORD);
            EXPECT_EQ(sample.SMP.NAME.clipped(), names.back());
            // A view meets the same record with the same read error.
            ASSERT_EQ(rt_file_set(sample.file, sample.IDKEY), 0);
            ASSERT_EQ(rt_file_open(sample.view), 0);
            // The view must give the same good records in the same order before it meets the bad
            // one, and like the file it must then stay there, which the two equal calls below
            // check.
            for (const std::string& name : names) {
                ASSERT_EQ(rt_file_next(sample.view), 0);
                EXPECT_EQ(sample.SMP.NAME.clipped(), name);
            }
            EXPECT_EQ(rt_file_next(sample.view), rt::RT_BAD_RECORD);
            EXPECT_EQ(rt_file_next(sample.view), rt::RT_BAD_RECORD);
            EXPECT_EQ(sample.SMP.NAME.clipped(), names.back());
            ASSERT_EQ(rt_file_close(sample.file), 0);
            // Compared after the close, so that writes made only on closing would show as well.
            EXPECT_EQ(file_bytes(PATH), before);
        }
    }
}

// Declarations that cannot be stored are refused before anything is made.
TEST_F(BadFileTest, DeclarationsThatCannotBeStoredAreRefused) {
    struct Broken {
        const char* title;
        std::function<void(SampleFile&)> spoil;
    };
    // Names are matched without regard to case, as SQLite does: "RECNO" clashes with recno, "id"
    // with ID and "Records" with the table records. The label with a NUL is given its length, 7,
    // or it would end at "SAM" and be a valid label.
    const std::vector<Broken> broken = {
        {"empty label", [](SampleFile& s) { s.file.label = ""; }},
        {"label with a folder", [](SampleFile& s) { s.file.label = "../SAMPLE"; }},
        {"label with a NUL", [](SampleFile& s) { s.file.label = std::string("SAM\0PLE", 7); }},
        {"field named like the record number",
         [](SampleFile& s) { s.file.fields[1].name = "RECNO"; }},
        {"two fields of one name", [](SampleFile& s) { s.file.fields[1].name = "id"; }},
        {"field without a name", [](SampleFile& s) { s.file.fields[1].name = ""; }},
        {"field without a buffer", [](SampleFile& s) { s.file.fields[2].buffer = nullptr; }},
        {"Long of another width", [](SampleFile& s) { s.file.fields[0].width = 2; }},
        {"text of no width", [](SampleFile& s) { s.file.fields[2].width = 0; }},
        {"key over a missing field",
         [](SampleFile& s) {
             // Components are positions in the field list, counted from 0. The sample's fields are
             // 0 to 2, so 3 is the first position past the end.
             s.IDKEY.components = {0, 3};
         }},
        {"key over nothing", [](SampleFile& s) { s.IDKEY.components = {}; }},
        {"key named like a table", [](SampleFile& s) { s.IDKEY.name = "Records"; }},
        {"key of another file", [](SampleFile& s) { s.IDKEY.file = nullptr; }},
        {"no fields",
         [](SampleFile& s) {
             s.file.fields.clear();
             // The key goes too, so that the lack of fields is the fault under test and not a key
             // over fields that are gone.
             s.file.keys.clear();
         }},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.title);
        SampleFile sample;
        b.spoil(sample);
        EXPECT_EQ(rt_file_create(sample.file), rt::RT_BAD_REQUEST);
        // The folder is empty, yet the code is not RT_FILE_NOT_FOUND: the declaration is judged
        // before the file is looked for.
        EXPECT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), rt::RT_BAD_REQUEST);
        EXPECT_EQ(rt_file_rebuild_keys(sample.file), rt::RT_BAD_REQUEST);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 0);
    }
}

}  // namespace
}  // namespace files_test
