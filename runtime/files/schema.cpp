/*
 * Builds the SQL that lays out a data file and checks an open database against the same
 * declaration. Writing and checking share the same generators: the CREATE texts and declaration
 * rows made from a FileDecl are what write_schema stores and what check_schema later compares,
 * character for character. A declaration is expected to pass valid_declaration first, since the
 * generators index fields by key component without a range check. Findings fall into two grades, a
 * file that does not match and key indexes alone that do not, and the second can be mended by
 * rebuild_key_indexes.
 */
#include "runtime/files/schema.h"

#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/identity.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"

namespace rt::files {
namespace {

constexpr const char* DECLARATION_TABLE = "declaration";

// One stored line of the declaration; the defaulted equality lets the whole list be compared at
// once, so a change in any of the three texts counts as a mismatch.
struct DeclarationRow {
    std::string kind;
    std::string name;
    std::string detail;
    bool operator==(const DeclarationRow&) const = default;
};

// SQLite keeps the text after CREATE TABLE as written, and inspect_schema_table compares it
// exactly. Changing even a space or a quote here makes existing files fail the check.
std::string records_table_sql(const FileDecl& file) {
    std::string sql = "CREATE TABLE " + quote_identifier(RECORDS_TABLE) + "(" +
                      quote_identifier(RECNO_COLUMN) + " INTEGER PRIMARY KEY";
    for (const FieldDecl& field : file.fields) {
        sql += ", " + quote_identifier(field.name) +
               (field.type == FieldType::LONG ? " INTEGER" : " TEXT");
    }
    return sql + ")";
}

// INTEGER PRIMARY KEY makes no automatic index. A UNIQUE constraint would add one to the schema
// table, where inspect_schema_table would take it for an undeclared object.
std::string declaration_table_sql() {
    return "CREATE TABLE " + quote_identifier(DECLARATION_TABLE) +
           "(\"position\" INTEGER PRIMARY KEY, \"kind\" TEXT NOT NULL, \"name\" TEXT NOT NULL, "
           "\"detail\" TEXT NOT NULL)";
}

std::string key_index_sql(const FileDecl& file, const KeyDecl& key) {
    std::string sql = "CREATE INDEX " + quote_identifier(key.name) + " ON " +
                      quote_identifier(RECORDS_TABLE) + "(";
    for (std::size_t i = 0; i < key.components.size(); ++i) {
        if (i > 0)
            sql += ", ";
        // Components are positions in file.fields, counted from 0; valid_key is what keeps this
        // lookup in range.
        sql += quote_identifier(file.fields[static_cast<std::size_t>(key.components[i])].name);
    }
    return sql + ")";
}

// The rows come in a fixed order: the file, its fields in record order, then its keys. A text
// field of width 20 gets the detail "TEXT 20", and a key on components 2 then 0 gets "2 0". The
// label and prefix are in the first row, so changing either one makes existing files mismatch.
std::vector<DeclarationRow> declaration_rows(const FileDecl& file) {
    std::vector<DeclarationRow> rows;
    rows.push_back({"file", file.label, file.prefix});
    for (const FieldDecl& field : file.fields) {
        rows.push_back(
            {"field", field.name,
             (field.type == FieldType::LONG ? "LONG " : "TEXT ") + std::to_string(field.width)});
    }
    for (const KeyDecl* key : file.keys) {
        std::string components;
        for (int component : key->components) {
            if (!components.empty())
                components += ' ';
            components += std::to_string(component);
        }
        rows.push_back({"key", key->name, components});
    }
    return rows;
}

// Reads an integer pragma; gives the SQLite code.
int read_pragma(sqlite3* db, const char* name, int64_t& value) {
    Statement stmt;
    int rc = stmt.prepare(db, std::string("PRAGMA ") + name);
    if (rc != SQLITE_OK)
        return rc;
    rc = stmt.step();
    if (rc != SQLITE_ROW)
        return rc;
    value = sqlite3_column_int64(stmt.get(), 0);
    return SQLITE_OK;
}

int write_declaration_rows(sqlite3* db, const FileDecl& file) {
    Statement insert;
    // The position column is left out, so SQLite numbers the rows upwards as they are inserted;
    // compare_declaration reads them back in that order.
    int rc = insert.prepare(db, "INSERT INTO " + quote_identifier(DECLARATION_TABLE) +
                                    "(\"kind\", \"name\", \"detail\") VALUES (?, ?, ?)");
    if (rc != SQLITE_OK)
        return rc;
    for (const DeclarationRow& row : declaration_rows(file)) {
        insert.bind(1, row.kind);
        insert.bind(2, row.name);
        insert.bind(3, row.detail);
        rc = insert.step();
        // The reset readies the statement for the next row; rc already holds the step's outcome.
        insert.reset();
        if (rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_OK;
}

// What the schema table holds, compared with what the declaration expects.
struct SchemaFindings {
    // Outranks key_invalid, and both may be set.
    bool file_invalid = false;
    bool key_invalid = false;
};

// Each expected object is struck off its map when met, so whatever remains at the end is missing
// from the file. A missing or differing index only marks the keys, while a missing or differing
// table marks the file. An index with a declared key's name but on another table falls through to
// the last branch and marks the file too.
int inspect_schema_table(sqlite3* db, const FileDecl& file, SchemaFindings& findings) {
    std::map<std::string, std::string> tables = {{RECORDS_TABLE, records_table_sql(file)},
                                                 {DECLARATION_TABLE, declaration_table_sql()}};
    std::map<std::string, std::string> indexes;
    for (const KeyDecl* key : file.keys) indexes[key->name] = key_index_sql(file, *key);
    // Files made before identities have none (identity.h).
    bool identity_seen = false;

    Statement stmt;
    int rc = stmt.prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        std::string type = column_text(stmt, 0);
        std::string name = column_text(stmt, 1);
        std::string table = column_text(stmt, 2);
        std::string sql = column_text(stmt, 3);
        if (auto t = tables.find(name); t != tables.end() && type == "table") {
            if (sql != t->second)
                findings.file_invalid = true;
            tables.erase(t);
        } else if (name == IDENTITY_TABLE && type == "table" && !identity_seen) {
            std::string carried;
            if (!identity_table_form(sql, carried))
                findings.file_invalid = true;
            identity_seen = true;
        } else if (auto i = indexes.find(name);
                   i != indexes.end() && type == "index" && table == RECORDS_TABLE) {
            if (sql != i->second)
                findings.key_invalid = true;
            indexes.erase(i);
        } else {
            findings.file_invalid = true;  // a trigger, a view or any object not declared
        }
    }
    if (rc != SQLITE_DONE)
        return rc;
    if (!tables.empty())
        findings.file_invalid = true;
    if (!indexes.empty())
        findings.key_invalid = true;
    return SQLITE_OK;
}

int compare_declaration(sqlite3* db, const FileDecl& file, SchemaFindings& findings) {
    Statement stmt;
    int rc = stmt.prepare(db, "SELECT \"kind\", \"name\", \"detail\" FROM " +
                                  quote_identifier(DECLARATION_TABLE) + " ORDER BY \"position\"");
    if (rc != SQLITE_OK)
        return rc;
    std::vector<DeclarationRow> stored;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        stored.push_back({column_text(stmt, 0), column_text(stmt, 1), column_text(stmt, 2)});
    }
    if (rc != SQLITE_DONE)
        return rc;
    // Vector equality covers count and order as well as content, so swapping two fields is a
    // mismatch.
    if (stored != declaration_rows(file))
        findings.file_invalid = true;
    return SQLITE_OK;
}

Result findings_result(const SchemaFindings& findings) {
    return result_of(findings.file_invalid  ? RT_FILE_INVALID
                     : findings.key_invalid ? RT_KEY_INVALID
                                            : RT_OK);
}

// SQLite matches identifiers without regard to ASCII case, so "Name" and "NAME" would clash as
// columns; folding finds that before any SQL runs.
std::string folded(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool valid_field(const FieldDecl& field) {
    if (field.buffer == nullptr)
        return false;
    return field.type == FieldType::LONG ? field.width == 4
                                         : field.width >= 1 && field.width <= 65535;
}

bool valid_key(const FileDecl& file, const KeyDecl& key) {
    if (key.file != &file || key.components.empty())
        return false;
    for (int component : key.components) {
        if (component < 0 || component >= static_cast<int>(file.fields.size()))
            return false;
    }
    return true;
}

}  // namespace

bool valid_declaration(const FileDecl& file) {
    const std::string& label = file.label;
    // The explicit length 2 keeps the NUL in the search set; without it the literal would end at
    // the slash.
    if (label.empty() || label == "." || label == ".." ||
        label.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return false;
    }
    std::set<std::string> columns = {folded(RECNO_COLUMN)};
    for (const FieldDecl& field : file.fields) {
        if (field.name.empty() || !valid_field(field) || !columns.insert(folded(field.name)).second)
            return false;
    }
    // Tables and indexes share one namespace in SQLite, so a key may not take the name of a table
    // used here, nor of another key.
    std::set<std::string> objects = {folded(RECORDS_TABLE), folded(DECLARATION_TABLE),
                                     folded(IDENTITY_TABLE)};
    for (const KeyDecl* key : file.keys) {
        if (key == nullptr || key->name.empty() || !valid_key(file, *key) ||
            !objects.insert(folded(key->name)).second) {
            return false;
        }
    }
    return !file.fields.empty();
}

// Doubles each embedded quote: a"b becomes "a""b".
std::string quote_identifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Stops at the first failing step and opens no transaction, so undoing the earlier steps is up to
// the caller. The tables must exist before the rows and indexes that use them.
int write_schema(sqlite3* db, const FileDecl& file) {
    std::string header = "PRAGMA application_id = " + std::to_string(APPLICATION_ID) +
                         "; PRAGMA user_version = " + std::to_string(LAYOUT_VERSION);
    int rc = execute(db, header.c_str());
    if (rc == SQLITE_OK)
        rc = execute(db, records_table_sql(file).c_str());
    if (rc == SQLITE_OK)
        rc = execute(db, declaration_table_sql().c_str());
    if (rc == SQLITE_OK)
        rc = write_declaration_rows(db, file);
    if (rc == SQLITE_OK)
        rc = write_identity(db);
    if (rc == SQLITE_OK)
        rc = rebuild_key_indexes(db, file);
    return rc;
}

int rebuild_key_indexes(sqlite3* db, const FileDecl& file) {
    for (const KeyDecl* key : file.keys) {
        // IF EXISTS lets the same loop serve a new file, which has no indexes yet, and one whose
        // index is missing.
        std::string drop = "DROP INDEX IF EXISTS " + quote_identifier(key->name);
        int rc = execute(db, drop.c_str());
        if (rc == SQLITE_OK)
            rc = execute(db, key_index_sql(file, *key).c_str());
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

Result check_schema(sqlite3* db, const FileDecl& file, int64_t file_bytes) {
    int64_t application_id = 0;
    int64_t layout_version = 0;
    int64_t page_count = 0;
    int64_t page_size = 0;
    int rc = read_pragma(db, "application_id", application_id);
    if (rc == SQLITE_OK)
        rc = read_pragma(db, "user_version", layout_version);
    if (rc == SQLITE_OK)
        rc = read_pragma(db, "page_count", page_count);
    if (rc == SQLITE_OK)
        rc = read_pragma(db, "page_size", page_size);
    if (rc != SQLITE_OK)
        return schema_sqlite_result(db, rc);
    // Tested before the general mismatch below, so that a newer layout gets its own message; an
    // older one is reported as plainly invalid.
    if (application_id == APPLICATION_ID && layout_version > LAYOUT_VERSION)
        return result_with(RT_FILE_INVALID, "Invalid file: made by a newer version of this program",
                           "the file was made by a newer version of the program",
                           "layout " + std::to_string(layout_version));
    SchemaFindings findings;
    // A file shorter than its header says was cut off: its last pages are lost.
    if (application_id != APPLICATION_ID || layout_version != LAYOUT_VERSION ||
        page_count * page_size > file_bytes) {
        findings.file_invalid = true;
        return findings_result(findings);
    }
    rc = inspect_schema_table(db, file, findings);
    // Skipped once the file is invalid, as the declaration table may not even exist. Faulty keys
    // alone do not skip it, so the result can still become RT_FILE_INVALID.
    if (rc == SQLITE_OK && !findings.file_invalid)
        rc = compare_declaration(db, file, findings);
    if (rc != SQLITE_OK)
        return schema_sqlite_result(db, rc);
    return findings_result(findings);
}

}  // namespace rt::files
