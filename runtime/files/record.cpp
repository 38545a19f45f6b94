/*
 * Moves field values between the fixed-width record buffer, SQLite rows and the key values a
 * cursor keeps. On the way in, check_row tests each column and fills a Row that points into the
 * statement; store_row and take_key then copy from it without testing again, so they must run
 * after it and before the statement moves. On the way out, buffer_value lifts a field from the
 * buffer and bind_value hands it to a statement.
 */
#include "runtime/files/record.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/core/errors.h"

namespace rt::files {

namespace {

// Assigned in place, so a value set again and again keeps its storage.
void assign_text(Value& value, const char* text, std::size_t length) {
    if (std::string* chars = std::get_if<std::string>(&value)) {
        chars->assign(text, length);
    } else {
        value.emplace<std::string>(text, length);
    }
}

}  // namespace

void buffer_value(const FieldDecl& field, Value& value) {
    if (field.type == FieldType::LONG) {
        int32_t number = 0;
        // The buffer is untyped memory that need not be aligned for an int32_t, so the bytes are
        // copied.
        std::memcpy(&number, field.buffer, sizeof number);
        value = int64_t{number};
    } else {
        assign_text(value, static_cast<const char*>(field.buffer),
                    static_cast<std::size_t>(field.width));
    }
}

int check_row(sqlite3_stmt* stmt, const FileDecl& file, Row& row) {
    row.recno = sqlite3_column_int64(stmt, 0);
    row.cells.resize(file.fields.size());
    // Column 0 is the record number, so field 0 is read from column 1.
    for (std::size_t i = 0; i < file.fields.size(); ++i) {
        const FieldDecl& field = file.fields[i];
        Cell& cell = row.cells[i];
        // The column's value is read through one handle: each sqlite3_column_*
        // call would look the column up again. The statement serves one thread.
        sqlite3_value* value = sqlite3_column_value(stmt, static_cast<int>(i) + 1);
        int type = sqlite3_value_type(value);
        if (field.type == FieldType::LONG) {
            // The stored type is tested first because SQLite would quietly convert, reading the
            // text "12" as 12.
            if (type != SQLITE_INTEGER)
                return RT_BAD_RECORD;
            cell.number = sqlite3_value_int64(value);
            // 2147483648 is refused here; store_row's cast to 32 bits would otherwise change it.
            if (cell.number < std::numeric_limits<int32_t>::min() ||
                cell.number > std::numeric_limits<int32_t>::max()) {
                return RT_BAD_RECORD;
            }
        } else {
            if (type != SQLITE_TEXT)
                return RT_BAD_RECORD;
            cell.text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            // Asked for after the text, since fetching the text may convert the value and change
            // its length in bytes.
            cell.length = sqlite3_value_bytes(value);
            if (cell.text == nullptr || cell.length > field.width)
                return RT_BAD_RECORD;
        }
    }
    return RT_OK;
}

void store_row(const Row& row, const FileDecl& file) {
    for (std::size_t i = 0; i < file.fields.size(); ++i) {
        const FieldDecl& field = file.fields[i];
        const Cell& cell = row.cells[i];
        if (field.type == FieldType::LONG) {
            // Loses nothing, as check_row has held the number to 32 bits.
            auto number = static_cast<int32_t>(cell.number);
            std::memcpy(field.buffer, &number, sizeof number);
        } else {
            char* chars = static_cast<char*>(field.buffer);
            auto n = static_cast<std::size_t>(cell.length);
            std::memcpy(chars, cell.text, n);
            // With width 5, the text "ab" fills two bytes and three blanks follow; no terminator
            // is written.
            std::fill(chars + n, chars + field.width, ' ');
        }
    }
}

void take_key(const Row& row, const KeyDecl* order, std::vector<Value>& key) {
    std::size_t size = order != nullptr ? order->components.size() : 0;
    key.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Components are field indexes: 2 then 0 makes a key of the third field followed by the
        // first.
        auto component = static_cast<std::size_t>(order->components[i]);
        const Cell& cell = row.cells[component];
        if (order->file->fields[component].type == FieldType::LONG) {
            key[i] = cell.number;
        } else {
            // Keeps the stored length, while buffer_value gives the full width: "ab" in a field of
            // width 5 is two characters here and five there.
            assign_text(key[i], cell.text, static_cast<std::size_t>(cell.length));
        }
    }
}

void bind_value(Statement& stmt, int index, const Value& value) {
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        stmt.bind(index, *number);
    } else {
        stmt.bind(index, std::get<std::string>(value));
    }
}

}  // namespace rt::files
