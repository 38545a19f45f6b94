// Damage inside a data file's b-trees, found where it is met.
//
// Opening checks what identifies a file and its layout, at the same cost at
// any size (schema.h); it never reads every row. The full check of every page
// runs where it is cheap or needed: after a key rebuild, after a hot journal
// was played back on open, and when SQLite reports damage during a read or a
// write, to tell a damaged key index (which a rebuild mends) from a damaged
// table. It runs only on files whose layout and key definitions were accepted,
// so it evaluates nothing the file defines.
#pragma once

#include <sqlite3.h>

#include "runtime/files/files.h"
#include "runtime/files/result.h"

namespace rt::files {

// Checks every page of the records and their key indexes and gives: RT_OK when all is sound;
// RT_KEY_INVALID when the damage lies only in key indexes; RT_FILE_INVALID when the table is
// damaged; another code when the check itself fails. REQUIRES: the file's schema was accepted.
[[nodiscard]] Result full_check(sqlite3* db, const FileDecl& file);

// The result of a failed SQLite step on the file's connection: damage (SQLITE_CORRUPT)
// is placed by the full check, RT_KEY_INVALID or RT_FILE_INVALID (also when the
// check finds nothing, since SQLite did meet damage); every other code as
// sqlite_result gives it.
Result storage_result(sqlite3* db, const FileDecl& file, int rc);

}  // namespace rt::files
