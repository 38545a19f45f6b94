#include "runtime/files/record.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/core/errors.h"

namespace rt::files {

Value buffer_value(const FieldDecl& field) {
    if (field.type == FieldType::LONG) {
        int32_t number = 0;
        std::memcpy(&number, field.buffer, sizeof number);
        return int64_t{number};
    }
    return std::string(static_cast<const char*>(field.buffer),
                       static_cast<std::size_t>(field.width));
}

int decode_row(sqlite3_stmt* stmt, const FileDecl& file, Row& row) {
    row.recno = sqlite3_column_int64(stmt, 0);
    // Each value is assigned in place, so a row read again and again (a
    // cursor's scratch row) keeps its storage: no allocation per record.
    row.values.resize(file.fields.size());
    for (std::size_t i = 0; i < file.fields.size(); ++i) {
        const FieldDecl& field = file.fields[i];
        int column = static_cast<int>(i) + 1;
        int type = sqlite3_column_type(stmt, column);
        if (field.type == FieldType::LONG) {
            if (type != SQLITE_INTEGER)
                return RT_BAD_RECORD;
            int64_t number = sqlite3_column_int64(stmt, column);
            if (number < std::numeric_limits<int32_t>::min() ||
                number > std::numeric_limits<int32_t>::max()) {
                return RT_BAD_RECORD;
            }
            row.values[i] = number;
        } else {
            if (type != SQLITE_TEXT)
                return RT_BAD_RECORD;
            const unsigned char* text = sqlite3_column_text(stmt, column);
            int length = sqlite3_column_bytes(stmt, column);
            if (text == nullptr || length > field.width)
                return RT_BAD_RECORD;
            std::string* chars = std::get_if<std::string>(&row.values[i]);
            if (chars == nullptr)
                chars = &row.values[i].emplace<std::string>();
            chars->assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        }
    }
    return RT_OK;
}

void store_row(const Row& row, const FileDecl& file) {
    for (std::size_t i = 0; i < file.fields.size(); ++i) {
        const FieldDecl& field = file.fields[i];
        if (field.type == FieldType::LONG) {
            int32_t number = static_cast<int32_t>(std::get<int64_t>(row.values[i]));
            std::memcpy(field.buffer, &number, sizeof number);
        } else {
            const std::string& text = std::get<std::string>(row.values[i]);
            char* chars = static_cast<char*>(field.buffer);
            std::size_t width = static_cast<std::size_t>(field.width);
            std::size_t n = std::min(text.size(), width);
            std::memcpy(chars, text.data(), n);
            std::fill(chars + n, chars + width, ' ');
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
