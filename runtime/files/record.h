// Records between the program's record buffer and the database's columns.
//
// A Row is the current row of a statement whose columns are the record number
// then the fields in record order, checked and not copied: each field's value
// is a number or a pointer into the statement's own storage. Reading checks
// every value against its field before anything reaches the buffer.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "runtime/files/files.h"
#include "runtime/files/statement.h"

namespace rt::files {

// A Long field's value or a text field's characters: a key value the driver
// keeps, or a value taken from the record buffer.
using Value = std::variant<int64_t, std::string>;

// One field's value in a statement's current row: a Long's number, or a
// text's characters (length bytes at text).
struct Cell {
    int64_t number = 0;
    const char* text = nullptr;
    int length = 0;
};

// A checked row. Its texts point into the statement and stay valid only until
// the statement steps again, is reset or finalized.
struct Row {
    int64_t recno = 0;
    std::vector<Cell> cells;  // one per field, in record order
};

// Sets value to the record buffer's value of one field, reusing its storage:
// a Long as a number, a text field as all its width characters (blank-padded
// as the buffer holds them).
void buffer_value(const FieldDecl& field, Value& value);

// Takes the statement's current row into row and checks it. Gives RT_OK, or
// RT_BAD_RECORD when a value does not fit its field: a Long that is not an
// integer or lies outside 32 bits, a text that is not text or is longer than
// its width. Nothing is written to any buffer. The row's storage is reused;
// after RT_BAD_RECORD its cells are unspecified.
[[nodiscard]] int check_row(sqlite3_stmt* stmt, const FileDecl& file, Row& row);

// Copies a checked row into the file's record buffer; texts are blank-padded.
// REQUIRES: check_row gave RT_OK for this file and the statement has not moved.
void store_row(const Row& row, const FileDecl& file);

// The row's values of the order's components, in component order, into key
// (whose storage is reused). None when the order is null.
// REQUIRES: as for store_row.
void take_key(const Row& row, const KeyDecl* order, std::vector<Value>& key);

// Binds a value to a statement parameter (index from 1).
void bind_value(Statement& stmt, int index, const Value& value);

}  // namespace rt::files
