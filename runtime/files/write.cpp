// Writing records, batches, and rebuilding keys.
#include "runtime/core/errors.h"
#include "runtime/files/family_switch.h"
#include "runtime/files/file_open.h"
#include "runtime/files/integrity.h"
#include "runtime/files/schema.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"

namespace rt {

void FileState::stop_streams() {
    cursor.stop_stream();
    for (ViewDecl* view : views) view->state->cursor.stop_stream();
}

int FileState::start_hold() {
    return holds_reads ? files::execute(connection.db(), "BEGIN DEFERRED") : SQLITE_OK;
}

int FileState::finish_write(int code) {
    if (in_batch || !holds_reads)
        return code;
    sqlite3* db = connection.db();
    int rc = files::execute(db, "COMMIT");
    if (rc != SQLITE_OK) {
        if (code == RT_OK)
            code = files::report_sqlite(db, rc);
        (void)files::execute(db, "ROLLBACK");
    }
    rc = start_hold();
    return code == RT_OK && rc != SQLITE_OK ? files::report_sqlite(db, rc) : code;
}

}  // namespace rt

namespace {

using rt::FileDecl;
using rt::files::report_code;

// Runs sql and reports its outcome in the runtime error state.
int run(sqlite3* db, const char* sql) {
    return rt::files::report_sqlite(db, rt::files::execute(db, sql));
}

int rebuild_open(FileDecl& file) {
    rt::FileState& state = *file.state;
    // The create built the key and every append since kept it: rebuilding
    // would make the same index again.
    if (state.fresh)
        return report_code(rt::RT_OK);
    sqlite3* db = state.connection.db();
    state.stop_streams();
    // A savepoint nests inside a running batch, or inside the read hold.
    if (run(db, "SAVEPOINT rebuild_keys") != rt::RT_OK)
        return rt_error_code();
    int rc = rt::files::rebuild_key_indexes(db, file);
    // The new indexes and the records they were built from are checked whole:
    // a rebuild that ends well leaves a sound file.
    int code =
        rc == SQLITE_OK ? rt::files::full_check(db, file) : rt::files::report_storage(db, file, rc);
    if (code != rt::RT_OK) {
        // The undo leaves the runtime error state alone: it keeps the failure's report.
        (void)rt::files::execute(db, "ROLLBACK TO rebuild_keys; RELEASE rebuild_keys");
        return state.finish_write(code);
    }
    return state.finish_write(run(db, "RELEASE rebuild_keys"));
}

// Gives code; a failure of a write to a member of a replaced family is kept
// for its switch.
int kept(const FileDecl& file, int code) {
    if (code != rt::RT_OK && file.replacement != nullptr)
        file.replacement->note_failure(file);
    return code;
}

int append(FileDecl& file) {
    if (!file.state)
        return report_code(rt::RT_NOT_OPEN);
    rt::FileState& state = *file.state;
    state.stop_streams();
    rt::files::Statement* insert = state.cache.insert();
    if (insert == nullptr)
        return rt_error_code();
    rt::files::Value value;
    for (std::size_t i = 0; i < file.fields.size(); ++i) {
        rt::files::buffer_value(file.fields[i], value);
        rt::files::bind_value(*insert, static_cast<int>(i) + 1, value);
    }
    int rc = insert->step();
    insert->reset();
    return state.finish_write(rt::files::report_storage(state.connection.db(), file, rc));
}

int begin_batch(FileDecl& file) {
    if (!file.state)
        return report_code(rt::RT_NOT_OPEN);
    if (file.state->in_batch)
        return report_code(rt::RT_BAD_REQUEST);
    rt::FileState& state = *file.state;
    sqlite3* db = state.connection.db();
    state.stop_streams();
    if (state.holds_reads && run(db, "COMMIT") != rt::RT_OK)
        return rt_error_code();
    if (run(db, "BEGIN IMMEDIATE") != rt::RT_OK) {
        (void)state.start_hold();  // keeps the refusal's report
        return rt_error_code();
    }
    state.in_batch = true;
    return rt::RT_OK;
}

int end_batch(FileDecl& file) {
    if (!file.state)
        return report_code(rt::RT_NOT_OPEN);
    if (!file.state->in_batch)
        return report_code(rt::RT_BAD_REQUEST);
    rt::FileState& state = *file.state;
    sqlite3* db = state.connection.db();
    state.stop_streams();
    state.in_batch = false;
    int code = run(db, "COMMIT");
    if (code != rt::RT_OK && sqlite3_get_autocommit(db) == 0) {
        // The batch could not be written: undo it whole rather than leave it
        // pending. The undo leaves the commit's report in the error state.
        (void)rt::files::execute(db, "ROLLBACK");
    }
    int rc = state.start_hold();
    return code == rt::RT_OK && rc != SQLITE_OK ? rt::files::report_sqlite(db, rc) : code;
}

int rebuild_keys(FileDecl& file) {
    if (file.state)
        return rebuild_open(file);
    std::unique_ptr<rt::FileState> state;
    if (rt::files::open_state(file, rt::ACCESS_READ_WRITE | rt::DENY_WRITE, true, state) !=
        rt::RT_OK) {
        return rt_error_code();
    }
    file.state = std::move(state);
    int code = rebuild_open(file);
    file.state.reset();
    return code;
}

}  // namespace

int rt_file_append(FileDecl& file) {
    return kept(file, append(file));
}

int rt_file_begin_batch(FileDecl& file) {
    return kept(file, begin_batch(file));
}

int rt_file_end_batch(FileDecl& file) {
    return kept(file, end_batch(file));
}

int rt_file_rebuild_keys(FileDecl& file) {
    return kept(file, rebuild_keys(file));
}
