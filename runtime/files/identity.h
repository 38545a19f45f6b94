// A data file's identity: random bytes written once, when the file is made.
//
// The identity tells this file apart from every other data file, also from
// one of the same layout with the same records (a file of the same name made
// in another folder): a crash's journal is accepted only when the first page
// it restores carries the file's own identity (recovery.h). It lives in a
// table of its own, "identity", of one row, which the program never changes
// after the create: no write, no key rebuild touches it. The table's
// definition carries it too, as a comment ("/* file identity <32 hex
// digits> */"), so that it stands in the schema text on the file's first
// page, where a journal's copy of that page can be read for it without
// opening anything. The header's application id and user version are four
// bytes each and already name the program and the layout, too small for an
// identity that must not repeat by chance.
//
// Files made before identities have no such table, and files made before the
// definition carried it have the table without the comment; both open as
// before, and their first page carries no identity, which a journal's copy
// of it must then lack as well.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>

#include "runtime/files/result.h"

namespace rt::files {

inline constexpr const char* IDENTITY_TABLE = "identity";
inline constexpr std::size_t IDENTITY_BYTES = 16;

// The statement that makes the identity table for the identity given, exactly
// as it is stored; with an empty identity, the form files had before the
// definition carried it.
std::string identity_table_sql(const std::string& identity);

// Whether sql is the identity table's stored definition in either form: gives
// the identity it carries (empty for the older form).
bool identity_table_form(const std::string& sql, std::string& identity);

// The identity that a data file's first page (page_size bytes) carries in
// its schema text: true with identity set, or empty when the page
// carries none; false when it carries two that differ. Reads only the bytes.
bool first_page_identity(const unsigned char* page, std::size_t page_size, std::string& identity);

// Makes the identity table and stores a new random identity in it. Gives the
// SQLite code of the first failure (SQLITE_ERROR when no random bytes can be
// had). REQUIRES: a transaction is open on db; the table does not exist.
[[nodiscard]] int write_identity(sqlite3* db);

// Reads the identity of the database: RT_OK with identity set, or with it
// empty when the file has no identity table; RT_FILE_INVALID when the table
// is not the one the program makes, does not hold exactly one identity or
// holds another than its definition carries;
// another code when the database cannot be read. Evaluates nothing the file
// defines: the table's definition is compared before a row is read.
[[nodiscard]] Result read_identity(sqlite3* db, std::string& identity);

}  // namespace rt::files
