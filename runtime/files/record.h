// Records between the program's record buffer and the database's columns.
//
// A Row is one record as read from or written to the database: its record
// number and one value per field, in record order. Reading checks every value
// against its field before anything reaches the buffer.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "runtime/files/files.h"
#include "runtime/files/statement.h"

namespace rt::files {

// A Long field's value or a text field's characters.
using Value = std::variant<int64_t, std::string>;

struct Row {
    int64_t recno = 0;
    std::vector<Value> values;  // one per field, in record order
};

// The record buffer's value of one field: a Long as a number, a text field as
// all its width characters (blank-padded as the buffer holds them).
Value buffer_value(const FieldDecl& field);

// Reads a row whose columns are the record number then the fields in record
// order. Gives RT_OK, or RT_BAD_RECORD when a value does not fit its field: a
// Long that is not an integer or lies outside 32 bits, a text that is not text
// or is longer than its width. Nothing is written to any buffer. The row's
// storage is reused; after RT_BAD_RECORD its values are unspecified.
[[nodiscard]] int decode_row(sqlite3_stmt* stmt, const FileDecl& file, Row& row);

// Copies a decoded row into the file's record buffer; texts are blank-padded.
// REQUIRES: row came from decode_row for this file.
void store_row(const Row& row, const FileDecl& file);

// Binds a value to a statement parameter (index from 1).
void bind_value(Statement& stmt, int index, const Value& value);

}  // namespace rt::files
