/*
 * Reads data files through the driver, and reads or changes them beneath it with SQLite or plain
 * file streams. SQL text is run statement by statement on a connection the caller picks, and
 * failures are reported as failures of the current test. The folder snapshots map names to bytes,
 * and writing one back first empties the working directory, so they work on relative names and
 * need the same directory throughout.
 */
#include "tests/support/stored_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/errors.h"
#include "runtime/files/test_access.h"

namespace testing_support {
namespace {

// Binds the values and steps the statement to its end; "" or SQLite's message.
std::string step_all(sqlite3* db, sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
    // Parameters are numbered from 1, hence the increment before each use.
    int n = 0;
    for (const SqlValue& value : values) {
        if (const auto* number = std::get_if<int64_t>(&value)) {
            sqlite3_bind_int64(statement, ++n, *number);
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(statement, ++n, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
    }
    int rc;
    // Rows are stepped over and dropped; only the final code matters.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
}

// Runs every statement of sql on the connection, the values bound to the first.
void exec(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values) {
    const char* rest = sql.c_str();
    bool first = true;
    while (rest != nullptr && *rest != '\0') {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, rest, -1, &statement, &tail), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db);
        // A stretch of only blanks or comments prepares to no statement. The flag then stays set,
        // so the values still go to the first real statement.
        if (statement != nullptr) {
            const std::string error =
                step_all(db, statement, first ? values : std::vector<SqlValue>{});
            // Finalized before the assertion, which returns from this function on failure; a
            // statement left open would keep sqlite3_close from closing the connection.
            sqlite3_finalize(statement);
            ASSERT_EQ(error, "") << sql;
            first = false;
        }
        rest = tail;
    }
}

}  // namespace

std::vector<StoredRecord> read_file(rt::FileDecl& file) {
    std::vector<StoredRecord> records;
    // The file must be open and have at least one key; its first key sets the reading order.
    EXPECT_EQ(rt_file_set(file, *file.keys.front()), rt::RT_OK) << file.label;
    while (rt_file_next(file) == rt::RT_OK) {
        StoredRecord record;
        for (const rt::FieldDecl& field : file.fields) {
            if (field.type == rt::FieldType::LONG) {
                record.ids.push_back(*static_cast<const int32_t*>(field.buffer));
            } else {
                // The whole field width is copied, padding included. Each field that is not a LONG
                // overwrites the text, so the last one stays.
                record.text.assign(static_cast<const char*>(field.buffer), field.width);
            }
        }
        record.number = std::stoll(rt_file_position(file));
        records.push_back(record);
    }
    EXPECT_EQ(rt_error_code(), rt::RT_NO_RECORD) << file.label;
    return records;
}

std::vector<StoredRecord> expected_records(int generation) {
    std::vector<StoredRecord> records;
    // The record number stays 0 here, which does no harm as the comparison of records ignores it.
    for (const Record& r : family(generation)) records.push_back({r.ids, r.text});
    return records;
}

int run_sql(const std::string& path, const std::string& sql, const std::vector<SqlValue>& values) {
    sqlite3* db = nullptr;
    int changes = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        exec(db, sql, values);
        // SQLite counts only the latest INSERT, UPDATE or DELETE: an insert of 3 rows followed by
        // an update of 2 gives 2. A database that could not be opened gives -1.
        changes = sqlite3_changes(db);
    } else {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
    }
    // A failed open can still hand back a connection, which has to be closed as well.
    sqlite3_close(db);
    return changes;
}

void run_sql(rt::FileDecl& file, const std::string& sql) {
    if (sqlite3* db = rt::files::test_access::connection(file)) {
        exec(db, sql, {});
    } else {
        run_sql(rt_file_name(file), sql);
    }
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

FolderBytes data_file_bytes() {
    FolderBytes bytes;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // The extension starts at the last dot, so "a.db-journal" gives ".db-journal" and has to
        // be listed beside ".db".
        const std::string extension = entry.path().extension().string();
        // The status of the entry itself is asked for, so symbolic links are skipped rather than
        // followed.
        if (std::filesystem::is_regular_file(entry.symlink_status()) &&
            (extension == ".db" || extension == ".db-journal" || extension == ".db-wal" ||
             extension == ".db-shm"))
            bytes[name] = file_bytes(entry.path().string());
    }
    return bytes;
}

FolderBytes folder_bytes() {
    FolderBytes bytes;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (std::filesystem::is_regular_file(entry.symlink_status()))
            bytes[entry.path().filename().string()] = file_bytes(entry.path().string());
    }
    return bytes;
}

void put_back(const FolderBytes& folder) {
    // Subdirectories go too, and a snapshot does not hold them. After a snapshot of data files
    // alone, every other file in the directory is lost.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : folder) write_bytes(name, bytes);
}

int stored_rows(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    int count = -1;
    // Opening read-only keeps a missing file from being created, so it gives -1 instead of an
    // empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const std::string sql = "SELECT count(*) FROM \"" + table + "\"";
        // The query yields one row, so the callback runs once and writes through the pointer to
        // the count. If the table does not exist it never runs, and -1 remains.
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::stoi(values[0]);
                return 0;
            },
            &count, nullptr);
    }
    sqlite3_close(db);
    return count;
}

}  // namespace testing_support
