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

void FileState::finalize_statements() {
    cursor.finalize();
    for (ViewDecl* view : views) view->state->cursor.finalize();
    cache.clear();
}

int FileState::start_hold() {
    return holds_reads ? files::execute(connection.db(), "BEGIN DEFERRED") : SQLITE_OK;
}

files::Result FileState::finish_write(files::Result result) {
    if (in_batch || !holds_reads)
        return result;
    sqlite3* db = connection.db();
    int rc = files::execute(db, "COMMIT");
    if (rc != SQLITE_OK) {
        if (result.ok())
            result = files::sqlite_result(db, rc);
        (void)files::execute(db, "ROLLBACK");
    }
    rc = start_hold();
    return result.ok() && rc != SQLITE_OK ? files::sqlite_result(db, rc) : result;
}

}  // namespace rt

namespace {

using rt::FileDecl;
using rt::files::Result;
using rt::files::result_of;

// Runs sql and gives its outcome.
Result run(sqlite3* db, const char* sql) {
    return rt::files::sqlite_result(db, rt::files::execute(db, sql));
}

Result rebuild_open(FileDecl& file) {
    rt::FileState& state = *file.state;
    // The create built the key and every append since kept it: rebuilding
    // would make the same index again.
    if (state.fresh)
        return result_of(rt::RT_OK);
    sqlite3* db = state.connection.db();
    state.finalize_statements();
    // A savepoint nests inside a running batch, or inside the read hold.
    if (Result saved = run(db, "SAVEPOINT rebuild_keys"); !saved.ok())
        return saved;
    int rc = rt::files::rebuild_key_indexes(db, file);
    // The new indexes and the records they were built from are checked whole:
    // a rebuild that ends well leaves a sound file.
    Result result =
        rc == SQLITE_OK ? rt::files::full_check(db, file) : rt::files::storage_result(db, file, rc);
    if (!result.ok()) {
        (void)rt::files::execute(db, "ROLLBACK TO rebuild_keys; RELEASE rebuild_keys");
        return state.finish_write(result);
    }
    return state.finish_write(run(db, "RELEASE rebuild_keys"));
}

// Reports the result; a failure of a write to a member of a replaced family
// is kept for its switch.
int kept(const FileDecl& file, const Result& result) {
    if (!result.ok() && file.replacement != nullptr)
        file.replacement->note_failure(file, result);
    return rt::files::report(result);
}

Result append(FileDecl& file) {
    if (!file.state)
        return result_of(rt::RT_NOT_OPEN);
    rt::FileState& state = *file.state;
    state.stop_streams();
    rt::files::Statement* insert = nullptr;
    if (Result prepared = state.cache.insert(insert); !prepared.ok())
        return prepared;
    rt::files::Value value;
    for (std::size_t i = 0; i < file.fields.size(); ++i) {
        rt::files::buffer_value(file.fields[i], value);
        rt::files::bind_value(*insert, static_cast<int>(i) + 1, value);
    }
    int rc = insert->step();
    insert->reset();
    return state.finish_write(rt::files::storage_result(state.connection.db(), file, rc));
}

Result begin_batch(FileDecl& file) {
    if (!file.state)
        return result_of(rt::RT_NOT_OPEN);
    if (file.state->in_batch)
        return result_of(rt::RT_BAD_REQUEST);
    rt::FileState& state = *file.state;
    sqlite3* db = state.connection.db();
    state.stop_streams();
    if (state.holds_reads) {
        if (Result committed = run(db, "COMMIT"); !committed.ok())
            return committed;
    }
    if (Result begun = run(db, "BEGIN IMMEDIATE"); !begun.ok()) {
        (void)state.start_hold();
        return begun;
    }
    state.in_batch = true;
    return result_of(rt::RT_OK);
}

Result end_batch(FileDecl& file) {
    if (!file.state)
        return result_of(rt::RT_NOT_OPEN);
    if (!file.state->in_batch)
        return result_of(rt::RT_BAD_REQUEST);
    rt::FileState& state = *file.state;
    sqlite3* db = state.connection.db();
    state.stop_streams();
    state.in_batch = false;
    Result result = run(db, "COMMIT");
    if (!result.ok() && sqlite3_get_autocommit(db) == 0) {
        // The batch could not be written: undo it whole rather than leave it
        // pending.
        (void)rt::files::execute(db, "ROLLBACK");
    }
    int rc = state.start_hold();
    return result.ok() && rc != SQLITE_OK ? rt::files::sqlite_result(db, rc) : result;
}

Result rebuild_keys(FileDecl& file) {
    if (file.state)
        return rebuild_open(file);
    std::unique_ptr<rt::FileState> state;
    if (Result opened =
            rt::files::open_state(file, rt::ACCESS_READ_WRITE | rt::DENY_WRITE, true, state);
        !opened.ok())
        return opened;
    file.state = std::move(state);
    Result result = rebuild_open(file);
    file.state.reset();
    return result;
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
