// The SQL of every read and write the driver makes, and a cache of their
// prepared statements per open file.
//
// Key positioning is a keyset seek over the key's index:
//   SELECT "recno", <fields> FROM "records"
//   WHERE (<k1>, <k2>, .., "recno") >= (?, ?, .., ?)
//   ORDER BY <k1>, <k2>, .., "recno" [LIMIT 1]
// with > after a record read, < and DESC for backward reads, no WHERE from the
// start of the order, and the record number alone when there is no key order.
// No OFFSET, no counting: each read touches only the records it returns.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "runtime/files/connection.h"
#include "runtime/files/files.h"
#include "runtime/files/result.h"
#include "runtime/files/statement.h"

namespace rt::files {

enum class Direction { FORWARD, BACKWARD };
// How a read is bounded: not at all, at or after a bound, strictly after or
// before it, or one record by its number.
enum class Bound { NONE, AT_OR_AFTER, AFTER, BEFORE, RECORD_NUMBER };

struct SeekShape {
    const KeyDecl* order = nullptr;  // null: record-number order
    Bound bound = Bound::NONE;
    Direction direction = Direction::FORWARD;
    bool single = true;  // LIMIT 1; false for a stream
    // NOLINTNEXTLINE(modernize-use-nullptr): a false finding in the defaulted comparison
    auto operator<=>(const SeekShape&) const = default;
};

// The SELECT for a shape. Its parameters are the order's key values, then
// the record number (RecordNumber: the record number only).
std::string seek_sql(const FileDecl& file, const SeekShape& shape);

// Statements prepared once per open file and reused: reads by shape, and the
// append. Each returned statement is reset and ready to bind.
class StatementCache {
  public:
    StatementCache(const Connection& connection, const FileDecl& file)
        : connection_(connection), file_(file) {}

    // Sets stmt to the statement and gives RT_OK, or gives the failure to
    // prepare it with stmt null.
    [[nodiscard]] Result seek(const SeekShape& shape, Statement*& stmt);
    [[nodiscard]] Result insert(Statement*& stmt);
    // Finalizes every statement: needed before the schema changes.
    void clear();

    sqlite3* db() const { return connection_.db(); }

  private:
    // Prepares sql into the empty slot.
    [[nodiscard]] Result prepared(std::unique_ptr<Statement>& slot, const std::string& sql,
                                  Statement*& stmt);

    const Connection& connection_;
    const FileDecl& file_;
    std::map<SeekShape, std::unique_ptr<Statement>> seeks_;
    std::unique_ptr<Statement> insert_;
};

}  // namespace rt::files
