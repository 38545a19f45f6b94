// The one place where storage failures become the runtime's error codes.
//
// Each _result function gives the Result (result.h) that a failure maps to;
// report puts a result into the runtime error state (runtime/core/errors.h),
// once, at the rt_ entry point that the failure ends.
#pragma once

#include <sqlite3.h>

#include <string>

#include "runtime/files/result.h"

namespace rt::files {

// Maps an SQLite result code (extended codes included) to the runtime's code:
//   busy or locked                    -> RT_ACCESS_DENIED (the file is in use)
//   read-only, no permission, cannot open -> RT_ACCESS_DENIED (permission refused)
//   not a database, corrupt, a collation the schema names but nobody has
//                                     -> RT_FILE_INVALID
//   anything else that is not SQLITE_OK                    -> RT_DRIVER_ERROR,
//     with SQLite's message as the driver text and the extended code as the
//     driver code.
// SQLITE_OK, SQLITE_ROW and SQLITE_DONE give RT_OK.
// REQUIRES: db is the connection that gave rc, or null.
Result sqlite_result(sqlite3* db, int rc);

// The result of a failure of the driver's own statements that read a file's schema:
// an SQL error there (a definition that does not parse, a collation or function
// nobody has) comes from the file, RT_FILE_INVALID; every other code as
// sqlite_result maps it.
Result schema_sqlite_result(sqlite3* db, int rc);

// True when rc says SQLite met damage inside the file's pages (SQLITE_CORRUPT
// and its extended codes), which only a full check can place.
bool is_damage(int rc);

// Maps an operating system error number from open, flock, rename and the like:
//   ENOENT -> RT_FILE_NOT_FOUND; EWOULDBLOCK (a lock is held), EACCES, EPERM,
//   EROFS, ELOOP (a link where the file should be) -> RT_ACCESS_DENIED, with a
//   text that names which; anything else ->
//   RT_DRIVER_ERROR with the system's text and "errno <n>" as the driver code.
// 0, which the I/O helpers (file_io.h) give when nothing failed, is RT_OK.
Result errno_result(int error_number);

// The result of a failure of the driver's own machinery around a file (the folder
// of a recovery's private copies, a journal that vanished while it was being
// recovered): RT_DRIVER_ERROR with "<what>: <the system's text>" as the
// driver text and "errno <n>" as the driver code, whatever the number, so
// that a missing folder of the driver's own never reads as a missing file.
Result errno_in_result(int error_number, const std::string& what);

// The result for a name that is not a regular file (a link, a folder, a pipe, a
// device) where a data file or one beside it should be: RT_ACCESS_DENIED with
// the text that says so, as errno_result gives for ELOOP.
Result not_regular_result();

}  // namespace rt::files
