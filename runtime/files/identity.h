// A data file's identity: random bytes written once, when the file is made.
//
// The identity tells this file apart from every other data file, also from
// one of the same layout with the same records (a file of the same name made
// in another folder): a crash's journal is accepted only when playing it back
// leaves the file's own identity in place (recovery.h). It lives in a table
// of its own, "identity", of one row, which the program never changes after
// the create: no write, no key rebuild touches it. The header's application
// id and user version are four bytes each and already name the program and
// the layout, too small for an identity that must not repeat by chance.
//
// Files made before identities have no such table; they open as before.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>

namespace rt::files {

inline constexpr const char* IDENTITY_TABLE = "identity";
inline constexpr std::size_t IDENTITY_BYTES = 16;

// The statement that makes the identity table, exactly as it is stored.
std::string identity_table_sql();

// Makes the identity table and stores a new random identity in it. Gives the
// SQLite code of the first failure (SQLITE_ERROR when no random bytes can be
// had). REQUIRES: a transaction is open on db; the table does not exist.
[[nodiscard]] int write_identity(sqlite3* db);

// Reads the identity of the database: RT_OK with identity set, or with it
// empty when the file has no identity table; RT_FILE_INVALID when the table
// is not the one the program makes or does not hold exactly one identity;
// another code when the database cannot be read. Evaluates nothing the file
// defines: the table's definition is compared before a row is read.
[[nodiscard]] int read_identity(sqlite3* db, std::string& identity);

}  // namespace rt::files
