/*
 * Builds the SQL for positioned reads and appends, and keeps the prepared statements for reuse. On
 * a cache miss the text is built, compiled and stored in its slot; later calls return the same
 * statement. Key columns come before the record number in both the column and the parameter lists,
 * and callers must bind in that order.
 */
#include "runtime/files/seek.h"

#include "runtime/files/schema.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {
namespace {

// The suffix goes on each column because DESC applies to a single term. Ending with the record
// number gives records with equal keys a fixed order.
std::string order_columns(const FileDecl& file, const KeyDecl* order, const char* suffix) {
    std::string columns;
    if (order != nullptr) {
        for (int component : order->components) {
            columns += quote_identifier(file.fields[static_cast<std::size_t>(component)].name) +
                       suffix + ", ";
        }
    }
    return columns + quote_identifier(RECNO_COLUMN) + suffix;
}

// A key of two components gives "?, ?, ?", the last for the record number.
std::string parameters(const KeyDecl* order) {
    std::string marks = "?";
    if (order != nullptr) {
        for (std::size_t i = 0; i < order->components.size(); ++i) marks += ", ?";
    }
    return marks;
}

const char* comparison(Bound bound) {
    switch (bound) {
        case Bound::AT_OR_AFTER:
            return " >= ";
        case Bound::AFTER:
            return " > ";
        case Bound::BEFORE:
            return " < ";
        default:
            return " = ";
    }
}

}  // namespace

std::string seek_sql(const FileDecl& file, const SeekShape& shape) {
    std::string sql = "SELECT " + quote_identifier(RECNO_COLUMN);
    for (const FieldDecl& field : file.fields) sql += ", " + quote_identifier(field.name);
    sql += " FROM " + quote_identifier(RECORDS_TABLE);
    // Order, direction and single play no part here, since a record number matches at most one
    // row.
    if (shape.bound == Bound::RECORD_NUMBER)
        return sql + " WHERE " + quote_identifier(RECNO_COLUMN) + " = ?";
    if (shape.bound != Bound::NONE) {
        // Row values compare left to right, so ("b", 7) comes after ("b", 5).
        sql += " WHERE (" + order_columns(file, shape.order, "") + ")" + comparison(shape.bound) +
               "(" + parameters(shape.order) + ")";
    }
    sql += " ORDER BY " +
           order_columns(file, shape.order, shape.direction == Direction::BACKWARD ? " DESC" : "");
    return shape.single ? sql + " LIMIT 1" : sql;
}

Statement* StatementCache::prepared(std::unique_ptr<Statement>& slot, const std::string& sql) {
    auto stmt = std::make_unique<Statement>();
    int rc = stmt->prepare(db(), sql);
    if (rc != SQLITE_OK) {
        report_sqlite(db(), rc);
        return nullptr;
    }
    // The slot is filled only on success, so a failed prepare is tried again on the next call.
    slot = std::move(stmt);
    return slot.get();
}

Statement* StatementCache::seek(const SeekShape& shape) {
    std::unique_ptr<Statement>& slot = seeks_[shape];
    return slot ? slot.get() : prepared(slot, seek_sql(file_, shape));
}

Statement* StatementCache::insert() {
    if (insert_)
        return insert_.get();
    std::string columns = quote_identifier(RECNO_COLUMN);
    // NULL makes SQLite assign the record number, so parameter 1 is the first field.
    std::string marks = "NULL";
    for (const FieldDecl& field : file_.fields) {
        columns += ", " + quote_identifier(field.name);
        marks += ", ?";
    }
    return prepared(insert_, "INSERT INTO " + quote_identifier(RECORDS_TABLE) + "(" + columns +
                                 ") VALUES (" + marks + ")");
}

// Pointers handed out earlier dangle after this.
void StatementCache::clear() {
    seeks_.clear();
    insert_.reset();
}

}  // namespace rt::files
