/*
 * Builds the SQL for reading and appending records and keeps the prepared statements for reuse. A
 * read is described by a SeekShape, which seek_sql turns into text; StatementCache prepares that
 * text on first use and hands back the same statement afterwards. The WHERE tuple, its parameter
 * list and the ORDER BY all follow the key's component order, so they must change together.
 */
#include "runtime/files/seek.h"

#include "runtime/core/errors.h"
#include "runtime/files/schema.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {
namespace {

// The record number comes last so that records with equal key values still have one definite
// order. The suffix goes on each column because DESC in SQL applies to a single term, not to the
// whole list.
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

// Starts with the mark for the record number, then adds one per key component: a key of two
// components gives "?, ?, ?", matching the three columns of order_columns.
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
    // The record number is the table's primary key, so at most one row matches and neither ORDER
    // BY nor LIMIT is needed.
    if (shape.bound == Bound::RECORD_NUMBER)
        return sql + " WHERE " + quote_identifier(RECNO_COLUMN) + " = ?";
    if (shape.bound != Bound::NONE) {
        sql += " WHERE (" + order_columns(file, shape.order, "") + ")" + comparison(shape.bound) +
               "(" + parameters(shape.order) + ")";
    }
    sql += " ORDER BY " +
           order_columns(file, shape.order, shape.direction == Direction::BACKWARD ? " DESC" : "");
    return shape.single ? sql + " LIMIT 1" : sql;
}

// The slot is filled only after a successful prepare, so a failed one leaves it empty and the next
// call tries again.
Result StatementCache::prepared(std::unique_ptr<Statement>& slot, const std::string& sql,
                                Statement*& stmt) {
    stmt = nullptr;
    auto made = std::make_unique<Statement>();
    if (int rc = made->prepare(db(), sql); rc != SQLITE_OK)
        return sqlite_result(db(), rc);
    slot = std::move(made);
    stmt = slot.get();
    return result_of(RT_OK);
}

Result StatementCache::seek(const SeekShape& shape, Statement*& stmt) {
    // A new shape gets an empty slot here. Shapes compare their order by address, so a statement
    // is found again only through the same KeyDecl object.
    std::unique_ptr<Statement>& slot = seeks_[shape];
    stmt = slot.get();
    return slot ? result_of(RT_OK) : prepared(slot, seek_sql(file_, shape), stmt);
}

Result StatementCache::insert(Statement*& stmt) {
    stmt = insert_.get();
    if (insert_)
        return result_of(RT_OK);
    std::string columns = quote_identifier(RECNO_COLUMN);
    // NULL for the primary key makes SQLite assign the record number, so parameter 1 is the first
    // field: two fields give VALUES (NULL, ?, ?).
    std::string marks = "NULL";
    for (const FieldDecl& field : file_.fields) {
        columns += ", " + quote_identifier(field.name);
        marks += ", ?";
    }
    return prepared(insert_,
                    "INSERT INTO " + quote_identifier(RECORDS_TABLE) + "(" + columns +
                        ") VALUES (" + marks + ")",
                    stmt);
}

// Statement pointers handed out earlier dangle after this call.
void StatementCache::clear() {
    seeks_.clear();
    insert_.reset();
}

}  // namespace rt::files
