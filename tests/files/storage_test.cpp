// How records are stored, opened, created, batched and found: the columns
// users see in the sqlite3 shell, what the parts of an open mode allow, the
// replacing create, atomic batches, rebuilding keys inside a batch, and that
// key positioning is an index seek.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/connection.h"
#include "runtime/files/seek.h"
#include "tests/files/sample_file.h"
#include "tests/support/planted_journals.h"

namespace files_test {
namespace {

// Drives the file driver through its rt_file_ calls and then checks the outcome from outside it:
// with SQL on a second connection, by the file's raw bytes, or by listing the folder. No data file
// exists when a test starts; write_sample makes one and leaves it closed, so a test opens it
// before reading or appending. The record buffer of sample_ is shared by both directions: compose
// fills it, an append stores it, and a read overwrites it. A declaration that is still open
// refuses a create, so tests close it first.
class StorageTest : public testing_support::TempDirTest {
  protected:
    // Rows of a query on the database, each row's columns joined by '|'.
    std::vector<std::string> query(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        // This connection is separate from the driver's and sees committed records alone, which is
        // why the batch test can count 6 while an append is still pending.
        EXPECT_EQ(sqlite3_open_v2(sample_.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        // EXPECT_EQ does not end the function, so a failed prepare goes on with stmt still null;
        // the loop tests for that, and finalizing null does nothing.
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // SQLite turns numbers into text here and gives null for a NULL column. The text
                // belongs to the statement and is gone after the next step, so it is copied into
                // row at once.
                const unsigned char* text = sqlite3_column_text(stmt, i);
                // The bar depends on the column's place and not on its content, so a NULL keeps
                // its position: 1, NULL, 3 gives "1||3".
                if (i > 0)
                    row += '|';
                if (text != nullptr)
                    row += reinterpret_cast<const char*>(text);
            }
            rows.push_back(row);
        }
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }

    std::vector<std::string> folder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.push_back(entry.path().filename());
        // A directory iterator gives names in no fixed order; sorting lets tests compare the list
        // with a literal.
        std::sort(names.begin(), names.end());
        return names;
    }

    SampleFile sample_;
};

TEST_F(StorageTest, RecordsAreReadableColumnsWithBlankPaddedText) {
    write_sample(sample_, {{2, 1, "b1"}, {-7, 0, "minus"}});
    // The brackets make the padding visible: NAME is 6 wide, so "b1" is stored with four blanks
    // and "minus" with one.
    EXPECT_EQ(query("SELECT recno, typeof(ID), ID, typeof(SUB), SUB, typeof(NAME), '[' || NAME || "
                    "']' FROM records"),
              (std::vector<std::string>{"1|integer|2|integer|1|text|[b1    ]",
                                        "2|integer|-7|integer|0|text|[minus ]"}));
    EXPECT_EQ(query("PRAGMA application_id"), std::vector<std::string>{"1381254214"});
    // The key's detail "0 1" matches the places of ID and SUB counted from zero in the field list,
    // so reordering the fields of the declaration changes this row too.
    EXPECT_EQ(query("SELECT kind, name, detail FROM declaration ORDER BY position"),
              (std::vector<std::string>{"file|SAMPLE|SMP", "field|ID|LONG 4", "field|SUB|LONG 4",
                                        "field|NAME|TEXT 6", "key|IDKEY|0 1"}));
    // A journal left behind by the batch in write_sample would show up here as a second name.
    EXPECT_EQ(folder(), std::vector<std::string>{"SAMPLE.db"});
}

// Every create draws a new identity; writes and key rebuilds keep it. The
// file's first page carries it too, in the identity table's definition, where
// a journal's copy of that page shows whose it is.
TEST_F(StorageTest, EachNewFileHasAnIdentityOfItsOwnThatChangesKeep) {
    write_sample(sample_, SAMPLE_ROWS);
    const std::vector<std::string> identity = query("SELECT hex(value) FROM identity");
    ASSERT_EQ(identity.size(), 1u);
    // hex gives two digits a byte, so 32 characters are an identity of 16 bytes.
    EXPECT_EQ(identity[0].size(), 32u);
    const std::string bytes = file_bytes("SAMPLE.db");
    const std::string first_page = bytes.substr(0, testing_support::page_size_of(bytes));
    std::string mark = "/* file identity " + identity[0] + " */";
    // hex answers in capitals while the mark in the table's definition has small letters. The
    // lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(mark.begin(), mark.end(), mark.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(first_page.find(mark), std::string::npos);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    sample_.compose({50, 5, "added"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    // Runs with the file open and after an append, so the identity compared below has come through
    // both kinds of change.
    ASSERT_EQ(rt_file_rebuild_keys(sample_.file), 0);
    ASSERT_EQ(rt_file_close(sample_.file), 0);
    EXPECT_EQ(query("SELECT hex(value) FROM identity"), identity);
    ASSERT_EQ(rt_file_create(sample_.file), 0);
    const std::vector<std::string> renewed = query("SELECT hex(value) FROM identity");
    ASSERT_EQ(renewed.size(), 1u);
    EXPECT_NE(renewed, identity);
}

TEST_F(StorageTest, CreateReplacesTheFileWithAnEmptyOneAndLeavesNothingElse) {
    write_sample(sample_, SAMPLE_ROWS);
    // SQLite finds a journal by the database's name alone, so one that outlived the old file could
    // be taken for the new file's. The create has to remove it.
    write_bytes("SAMPLE.db-journal", "stale journal of the old file");
    ASSERT_EQ(rt_file_create(sample_.file), 0);
    EXPECT_EQ(folder(), std::vector<std::string>{"SAMPLE.db"});
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    int code = 0;
    // An empty list alone could also mean a failed read; the code tells them apart, as the end of
    // the file is RT_NO_RECORD.
    EXPECT_TRUE(read_all(sample_, &code).empty());
    EXPECT_EQ(code, rt::RT_NO_RECORD);
    EXPECT_EQ(rt_file_create(sample_.file), rt::RT_ALREADY_OPEN);
    ASSERT_EQ(rt_file_close(sample_.file), 0);
}

// Descriptors of this process that lead to removed files of the test's folder.
int removed_files_held(const std::filesystem::path& folder) {
    int held = 0;
    // On Linux this folder holds one link for each open descriptor, and the link of a file that
    // has been removed ends in " (deleted)".
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // The added slash keeps neighbours out: with the folder /tmp/a, a removed file /tmp/ab/x
        // does not count. Links that cannot be read are skipped through the error code instead of
        // throwing.
        if (!error && target.starts_with(folder.string() + "/") && target.ends_with(" (deleted)"))
            ++held;
    }
    return held;
}

// A create, and the switch of a replaced family, let go of the files they
// replaced at once: nothing keeps a removed file's space from the disk.
TEST_F(StorageTest, ReplacedFilesAreLetGoAtOnce) {
    // The link targets are absolute paths, so the folder is needed in that form as well.
    const std::filesystem::path folder = std::filesystem::current_path();
    write_sample(sample_, SAMPLE_ROWS);
    SampleFile other("OTHER");
    write_sample(other, {});
    ASSERT_EQ(rt_file_create(sample_.file), 0);
    EXPECT_EQ(removed_files_held(folder), 0);

    rt::FileDecl* const family[] = {&sample_.file, &other.file};
    rt::FileDecl* failed = nullptr;
    rt::FileReplacement replacement;
    ASSERT_EQ(replacement.begin(family, failed), 0);
    // Between begin and switch_in, create and open work on the replacement of a member. Both
    // members stay open across the switch and are closed only at the end of the test.
    for (rt::FileDecl* file : family) {
        ASSERT_EQ(rt_file_create(*file), 0);
        ASSERT_EQ(rt_file_open(*file, SAMPLE_OPEN_MODE), 0);
    }
    ASSERT_EQ(replacement.switch_in(failed), 0);
    // Counted before the declarations are closed, since closing them could let go of an old file
    // that the switch had kept.
    EXPECT_EQ(removed_files_held(folder), 0);
    for (rt::FileDecl* file : family) EXPECT_EQ(rt_file_close(*file), 0);
}

// A replacement is its owner's: one let go before its switch ends, leaving
// the old file as it was and nothing beside it, and the next one runs. While
// one runs, a file that is no member opens as ever.
TEST_F(StorageTest, AReplacementEndsWithItsOwner) {
    write_sample(sample_, SAMPLE_ROWS);
    SampleFile other("OTHER");
    write_sample(other, {});
    const std::string before = file_bytes(sample_.path());
    rt::FileDecl* const family[] = {&sample_.file};
    rt::FileDecl* failed = nullptr;
    {
        // The inner block is the test: its end destroys the replacement without a switch_in while
        // sample_ is still open on the new file.
        rt::FileReplacement cut_short;
        ASSERT_EQ(cut_short.begin(family, failed), 0);
        ASSERT_EQ(rt_file_create(sample_.file), 0);
        ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
        EXPECT_EQ(rt_file_open(other.file, SAMPLE_OPEN_MODE), 0);
        EXPECT_EQ(rt_file_close(other.file), 0);
    }
    // Nothing in the test closed sample_, so the end of the replacement must have done it;
    // otherwise the declaration would still point at a file that was dropped.
    EXPECT_FALSE(sample_.file.state);
    EXPECT_EQ(file_bytes(sample_.path()), before);
    EXPECT_FALSE(std::filesystem::exists(sample_.path() + ".new"));
    EXPECT_FALSE(std::filesystem::exists("files.switch"));

    rt::FileReplacement next;
    // Uses the same family and declaration again, which works only if the abandoned replacement
    // left no mark on them. This time the member is created but not opened before the switch.
    ASSERT_EQ(next.begin(family, failed), 0);
    ASSERT_EQ(rt_file_create(sample_.file), 0);
    ASSERT_EQ(next.switch_in(failed), 0);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    EXPECT_TRUE(read_all(sample_).empty());
    EXPECT_EQ(rt_file_close(sample_.file), 0);
}

TEST_F(StorageTest, SecondOpenInThisProcessIsAlreadyOpen) {
    write_sample(sample_, SAMPLE_ROWS);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    EXPECT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), rt::RT_ALREADY_OPEN);
    // The refused second open must not disturb the first: the declaration still reads the whole
    // file.
    EXPECT_EQ(read_all(sample_), SAMPLE_KEY_ORDER);
    // Another declaration of the same file meets the first one's lock.
    SampleFile twin;
    // The code differs from the one above: the same declaration opened twice is RT_ALREADY_OPEN,
    // while a second declaration is turned away by the lock.
    EXPECT_EQ(rt_file_open(twin.file, SAMPLE_OPEN_MODE), rt::RT_ACCESS_DENIED);
    EXPECT_EQ(rt_file_close(sample_.file), 0);
    EXPECT_EQ(rt_file_open(twin.file, SAMPLE_OPEN_MODE), 0);
}

// Two declarations of one file hold it together only when both deny nothing;
// every other sharing mode locks out the other opener.
TEST_F(StorageTest, OnlyOpenersThatBothDenyNothingShareTheFile) {
    write_sample(sample_, SAMPLE_ROWS);
    struct Case {
        const char* title;
        int first;
        int second;
        int code;  // of the second open
    };
    // The pairs are ordered, first opener then second, because either side's sharing mode can
    // cause the refusal: the second row is refused for what the newcomer asks, the rows after it
    // for what the holder denies.
    const Case cases[] = {
        {"both deny nothing", rt::ACCESS_READ | rt::DENY_NONE,
         rt::ACCESS_READ_WRITE | rt::DENY_NONE, rt::RT_OK},
        {"the second denies writing", rt::ACCESS_READ | rt::DENY_NONE,
         rt::ACCESS_READ_WRITE | rt::DENY_WRITE, rt::RT_ACCESS_DENIED},
        {"the first denies writing", rt::ACCESS_READ_WRITE | rt::DENY_WRITE,
         rt::ACCESS_READ | rt::DENY_NONE, rt::RT_ACCESS_DENIED},
        {"the first denies all", rt::ACCESS_READ_WRITE | rt::DENY_ALL,
         rt::ACCESS_READ | rt::DENY_NONE, rt::RT_ACCESS_DENIED},
        {"the first denies reading", rt::ACCESS_WRITE | rt::DENY_READ,
         rt::ACCESS_READ | rt::DENY_NONE, rt::RT_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SampleFile twin;
        ASSERT_EQ(rt_file_open(sample_.file, c.first), 0) << rt_error_text();
        EXPECT_EQ(rt_file_open(twin.file, c.second), c.code);
        if (c.code == rt::RT_OK) {
            EXPECT_EQ(read_all(twin), SAMPLE_KEY_ORDER);
        }
        // The result is not checked, as in all cases but the first this declaration was never
        // opened.
        rt_file_close(twin.file);
        EXPECT_EQ(rt_file_close(sample_.file), 0);
    }
}

// A read-only open reads and refuses writes; an access past read/write is
// refused and leaves the file closed.
TEST_F(StorageTest, AccessPartOfTheModeDecidesWhatTheOpenMayDo) {
    write_sample(sample_, SAMPLE_ROWS);
    const std::string before = file_bytes(sample_.path());
    ASSERT_EQ(rt_file_open(sample_.file, rt::ACCESS_READ | rt::DENY_NONE), 0);
    EXPECT_EQ(read_all(sample_), SAMPLE_KEY_ORDER);
    sample_.compose({9, 9, "new"});
    // compose changes the buffer alone, so the refusal comes from the append. The byte comparison
    // below shows that nothing reached the file.
    EXPECT_EQ(rt_file_append(sample_.file), rt::RT_ACCESS_DENIED);
    EXPECT_EQ(rt_file_close(sample_.file), 0);
    EXPECT_EQ(file_bytes(sample_.path()), before);

    EXPECT_EQ(rt_file_open(sample_.file, (rt::ACCESS_READ_WRITE + 1) | rt::DENY_NONE),
              rt::RT_BAD_REQUEST);
    // RT_NOT_OPEN shows that the refused open left no half-open state behind.
    EXPECT_EQ(rt_file_next(sample_.file), rt::RT_NOT_OPEN);
}

TEST_F(StorageTest, BatchIsWrittenWholeAtItsEndAndNotAtAllWithoutIt) {
    write_sample(sample_, SAMPLE_ROWS);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_EQ(rt_file_begin_batch(sample_.file), 0);
    sample_.compose({9, 9, "lost"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    EXPECT_EQ(query("SELECT count(*) FROM records"), std::vector<std::string>{"6"});
    ASSERT_EQ(rt_file_close(sample_.file), 0);  // closed inside the batch: nothing of it is kept
    EXPECT_EQ(query("SELECT count(*) FROM records"), std::vector<std::string>{"6"});

    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_EQ(rt_file_begin_batch(sample_.file), 0);
    sample_.compose({9, 9, "kept"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    ASSERT_EQ(rt_file_end_batch(sample_.file), 0);
    // Both appends used ID 9, so a surviving "lost" would appear here as a second row.
    EXPECT_EQ(query("SELECT NAME FROM records WHERE ID = 9"), std::vector<std::string>{"kept  "});
}

TEST_F(StorageTest, AppendOutsideABatchIsWrittenAtOnce) {
    write_sample(sample_, SAMPLE_ROWS);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_EQ(read_all(sample_), SAMPLE_KEY_ORDER);
    sample_.compose({9, 9, "now"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    // Another connection sees the record with no batch end and no close in between, so the append
    // was committed when it returned.
    EXPECT_EQ(query("SELECT NAME FROM records WHERE ID = 9"), std::vector<std::string>{"now   "});
    ASSERT_EQ(rt_file_rebuild_keys(sample_.file), 0);
    sample_.compose({9, 8, "again"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    // Six standard records and two appends. The second append follows a key rebuild, which must
    // not leave a transaction open that would hold it back.
    EXPECT_EQ(query("SELECT count(*) FROM records"), std::vector<std::string>{"8"});
    // An empty batch is the other case that could leave a transaction open; the append after it
    // must again show at once, as the ninth record.
    ASSERT_EQ(rt_file_begin_batch(sample_.file), 0);
    ASSERT_EQ(rt_file_end_batch(sample_.file), 0);
    sample_.compose({9, 7, "after"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    EXPECT_EQ(query("SELECT count(*) FROM records"), std::vector<std::string>{"9"});
    EXPECT_EQ(read_all(sample_).size(), 9u);
}

TEST_F(StorageTest, KeysRebuiltInsideABatchAreCommittedWithIt) {
    write_sample(sample_, {});
    // Removing the index from outside makes the open fail with RT_KEY_INVALID. The rebuild then
    // runs on the closed declaration, and the next open succeeds.
    run_sql(sample_.path(), "DROP INDEX IDKEY");
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), rt::RT_KEY_INVALID);
    ASSERT_EQ(rt_file_rebuild_keys(sample_.file), 0);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_EQ(rt_file_begin_batch(sample_.file), 0);
    for (const SampleRow& row : SAMPLE_ROWS) {
        sample_.compose(row);
        ASSERT_EQ(rt_file_append(sample_.file), 0);
    }
    // The six appends are still uncommitted here, so the rebuild has to work inside the running
    // transaction and cover them.
    ASSERT_EQ(rt_file_rebuild_keys(sample_.file), 0) << rt_driver_error_text();
    EXPECT_EQ(read_all(sample_), SAMPLE_KEY_ORDER);
    ASSERT_EQ(rt_file_end_batch(sample_.file), 0);
    ASSERT_EQ(rt_file_close(sample_.file), 0);
    // Opening again shows that the records and the rebuilt key were committed together; a missing
    // key would give RT_KEY_INVALID, as above.
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    EXPECT_EQ(read_all(sample_), SAMPLE_KEY_ORDER);
}

TEST_F(StorageTest, AppendsDuringAStreamedScanAreSeenByTheNextRead) {
    write_sample(sample_, SAMPLE_ROWS);
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_EQ(rt_file_send(sample_.file, "QUICKSCAN=on"), "QUICKSCAN=on");
    ASSERT_EQ(rt_file_set(sample_.file, sample_.IDKEY), 0);
    ASSERT_EQ(rt_file_next(sample_.file), 0);
    ASSERT_EQ(rt_file_next(sample_.file), 0);
    EXPECT_EQ(sample_.SMP.NAME.clipped(), "a2");
    // In key order (1,3) falls between a2 at (1,2) and b1 at (2,1), so it lands directly in front
    // of the scan, which stands on a2.
    sample_.compose({1, 3, "a3"});
    ASSERT_EQ(rt_file_append(sample_.file), 0);
    // Composing a3 overwrote the buffer, so a2's row is put back before the reget. Record number 5
    // is a2 in the standard contents.
    sample_.compose({1, 2, "a2"});
    ASSERT_EQ(rt_file_reget(sample_.file, "5"), 0);
    ASSERT_EQ(rt_file_next(sample_.file), 0);
    // A stream that went on with what it had before the append would give b1 here.
    EXPECT_EQ(sample_.SMP.NAME.clipped(), "a3");
}

TEST_F(StorageTest, KeyReadsSeekTheKeyIndex) {
    write_sample(sample_, SAMPLE_ROWS);
    using rt::files::Bound;
    using rt::files::Direction;
    const std::vector<rt::files::SeekShape> shapes = {
        {&sample_.IDKEY, Bound::NONE, Direction::FORWARD, true},
        {&sample_.IDKEY, Bound::NONE, Direction::BACKWARD, false},
        {&sample_.IDKEY, Bound::AT_OR_AFTER, Direction::FORWARD, true},
        {&sample_.IDKEY, Bound::AFTER, Direction::FORWARD, false},
        {&sample_.IDKEY, Bound::BEFORE, Direction::BACKWARD, true},
    };
    for (const rt::files::SeekShape& shape : shapes) {
        std::string sql = rt::files::seek_sql(sample_.file, shape);
        SCOPED_TRACE(sql);
        // OFFSET or a count would make SQLite walk over the records before the wanted one, so a
        // read would cost more the further it is into the file.
        EXPECT_EQ(sql.find("OFFSET"), std::string::npos);
        EXPECT_EQ(sql.find("count"), std::string::npos);
        std::string plan;
        // The plan comes from SQLite itself, run on the real file so that its indexes are known;
        // explaining a statement needs no values for its parameters.
        for (const std::string& row : query("EXPLAIN QUERY PLAN " + sql)) plan += row + "\n";
        EXPECT_NE(plan.find("INDEX IDKEY"), std::string::npos) << plan;
        // A temporary b-tree means that SQLite sorts the records itself instead of taking them in
        // index order.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        // With a bound the plan must say SEARCH, which enters the index at a key. Without one
        // there is no key to look for, and a scan along the index is right.
        if (shape.bound != Bound::NONE) {
            EXPECT_NE(plan.find("SEARCH"), std::string::npos) << plan;
        }
    }
}

TEST_F(StorageTest, ConnectionsUseTheSettingsForUntrustedFiles) {
    write_sample(sample_, SAMPLE_ROWS);
    // Opened directly and not through rt_file_open, because the checks need the sqlite3 handle
    // that db() gives.
    rt::files::Connection connection;
    ASSERT_EQ(connection.open(sample_.path(), SAMPLE_OPEN_MODE, sample_.file).code, 0);
    struct Setting {
        const char* title;
        int option;
        int expected;
    };
    const std::vector<Setting> settings = {{"defensive", SQLITE_DBCONFIG_DEFENSIVE, 1},
                                           {"trusted schema", SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                           {"triggers", SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                           {"views", SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.title);
        int value = -1;
        // The argument -1 leaves the setting as it is and only reports it. Starting value at -1 as
        // well keeps an unwritten result from passing as an expected 0.
        ASSERT_EQ(sqlite3_db_config(connection.db(), setting.option, -1, &value), SQLITE_OK);
        EXPECT_EQ(value, setting.expected);
    }
    for (const auto& [pragma, expected] :
         std::vector<std::pair<std::string, int>>{{"mmap_size", 0}, {"cell_size_check", 1}}) {
        SCOPED_TRACE(pragma);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(connection.db(), ("PRAGMA " + pragma).c_str(), -1, &stmt, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(stmt, 0), expected);
        sqlite3_finalize(stmt);
    }
}

}  // namespace
}  // namespace files_test
