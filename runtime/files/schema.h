// How a data file's declaration is laid down in its database, and how an
// existing database is checked against the program's declaration.
//
// A data file holds exactly these objects and nothing else:
//   table "records"      - "recno" INTEGER PRIMARY KEY (the record number),
//                          then one column per field in record order: INTEGER
//                          for a Long field, TEXT for a text field;
//   table "declaration"  - the file's declaration as rows (kind, name, detail),
//                          so the file says what it is: the label and prefix,
//                          each field's type and width, each key's components;
//   table "identity"     - the file's random identity (identity.h); files
//                          made before identities lack it;
//   one index per key    - named after the key, over its components in order.
// Its header carries APPLICATION_ID and LAYOUT_VERSION. Identifiers come from
// the program's declarations and are quoted all the same.
// REQUIRES of every declaration: no field is named "recno".
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/files/files.h"
#include "runtime/files/result.h"

namespace rt::files {

inline constexpr int32_t APPLICATION_ID = 0x52544446;
inline constexpr int32_t LAYOUT_VERSION = 1;
inline constexpr const char* RECORDS_TABLE = "records";
inline constexpr const char* RECNO_COLUMN = "recno";

// Whether the declaration can be stored: a label that names a file in the
// working directory (not empty, no '/', not "." or ".."); fields with unique,
// non-empty names other than "recno", a buffer, width 4 for a Long and 1 to
// 65535 for a text; keys of this file with unique names other than the
// tables', each over one or more existing fields. Names compare without
// regard to letter case, as SQL identifiers do.
bool valid_declaration(const FileDecl& file);

// The name as an SQL identifier: in double quotes, inner quotes doubled.
std::string quote_identifier(std::string_view name);

// Writes the header values, the tables, the declaration rows, a new identity
// and every key's index into an empty database. Gives the SQLite code of the first failure.
// REQUIRES: a transaction is open on db.
[[nodiscard]] int write_schema(sqlite3* db, const FileDecl& file);

// Drops and creates again the index of every key of the file. Gives the SQLite
// code of the first failure. REQUIRES: a transaction or savepoint is open.
[[nodiscard]] int rebuild_key_indexes(sqlite3* db, const FileDecl& file);

// Checks an opened database of file_bytes bytes against the declaration, at
// the same cost at any size: the header values, the schema entries and the
// stored declaration, never the rows (integrity.h checks those). Nothing the
// file defines is evaluated. Gives RT_OK when
// everything matches; RT_FILE_INVALID when the header (a foreign application,
// another layout version, a newer one with a text that says so, a file cut
// shorter than its page count), a table, the declaration rows or any extra
// object differ, or the schema does not parse; RT_KEY_INVALID when only key
// indexes are missing or differ from their declaration (on an expression, a
// condition, a collation, other columns); another code when the database
// cannot be read.
[[nodiscard]] Result check_schema(sqlite3* db, const FileDecl& file, int64_t file_bytes);

}  // namespace rt::files
