/*
 * Keeps one compiled SQLite statement for repeated runs: prepare once, then bind, step and reset
 * for each run.
 */
#include "runtime/files/statement.h"

namespace rt::files {

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

int Statement::prepare(sqlite3* db, const std::string& sql) {
    finalize();
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    // On failure SQLite sets stmt_ to null and finalize() has emptied sql_, so nothing of the
    // former statement remains.
    if (rc == SQLITE_OK)
        sql_ = sql;
    return rc;
}

void Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text need not outlive this call.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int Statement::step() {
    return sqlite3_step(stmt_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps bound values; without this, a parameter not bound again would reuse the
    // last run's.
    sqlite3_clear_bindings(stmt_);
}

void Statement::finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    sql_.clear();
}

std::string column_text(const Statement& stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt.get(), column);
    // SQLite owns the text and may free it at the next step or reset, hence the copy.
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace rt::files
