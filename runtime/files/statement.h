// A prepared SQLite statement owned by one object.
//
// After prepare() succeeds the statement is ready to bind and step; after
// reset() it is ready to run again from the start with new bindings. The
// destructor finalizes it. Values are always bound as parameters.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::files {

class Statement {
  public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares sql on db, replacing any statement held. Returns the SQLite code.
    [[nodiscard]] int prepare(sqlite3* db, const std::string& sql);
    bool ready() const { return stmt_ != nullptr; }
    const std::string& sql() const { return sql_; }

    // REQUIRES: ready(); index counts from 1.
    void bind(int index, int64_t value);
    void bind(int index, std::string_view text);
    // Gives SQLITE_ROW, SQLITE_DONE or an error code.
    [[nodiscard]] int step();
    // Ends a run: the statement releases what it reads and forgets its bindings.
    void reset();
    // After: not ready(); what the statement held is given back.
    void finalize();

    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
};

// A text column of the current row; the empty text for NULL.
std::string column_text(const Statement& stmt, int column);

// Runs sql (no parameters, results ignored) on db; gives the SQLite code.
[[nodiscard]] int execute(sqlite3* db, const char* sql);

}  // namespace rt::files
