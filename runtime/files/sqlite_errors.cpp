/*
 * Folds SQLite result codes and system error numbers into the runtime's few codes, adding a text
 * where one code covers several causes. SQLite codes go through runtime_code first, and
 * sqlite_result then picks the text; system errors are mapped directly by errno_result. Failures
 * without a code of their own end in driver_error, which keeps the original number for diagnosis.
 */
#include "runtime/files/sqlite_errors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/core/errors.h"

namespace rt::files {
namespace {

// What RT_ACCESS_DENIED says, by cause.
constexpr const char* IN_USE = "Access denied: the file is in use by another program";
constexpr const char* REFUSED = "Access denied: permission to the file or its folder is refused";
constexpr const char* READ_ONLY_SYSTEM = "Access denied: the file system is read-only";
constexpr const char* NOT_REGULAR = "Access denied: the file is not a regular file";

Result driver_error(std::string_view text, std::string_view code) {
    return result_with(RT_DRIVER_ERROR, {}, text, code);
}

int runtime_code(int rc) {
    // Tested before the mask below, which would reduce this extended code to plain SQLITE_ERROR
    // and so to RT_DRIVER_ERROR.
    if (rc == SQLITE_ERROR_MISSING_COLLSEQ)
        return RT_FILE_INVALID;  // the file's schema names a collation nobody has
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // SQLITE_BUSY.
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return RT_OK;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return RT_ACCESS_DENIED;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return RT_FILE_INVALID;
        default:
            return RT_DRIVER_ERROR;
    }
}

}  // namespace

Result sqlite_result(sqlite3* db, int rc) {
    const int code = runtime_code(rc);
    // sqlite3_errmsg describes the connection's latest call, so this must run before anything else
    // uses db. Without a connection, only the general text for rc is available.
    if (code == RT_DRIVER_ERROR)
        return driver_error(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc),
                            std::to_string(rc));
    if (code == RT_ACCESS_DENIED) {
        const int primary = rc & 0xFF;
        return result_with(code,
                           primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? IN_USE : REFUSED);
    }
    return result_of(code);
}

Result schema_sqlite_result(sqlite3* db, int rc) {
    // The mask catches extended forms of SQLITE_ERROR too. Elsewhere the same code would become
    // RT_DRIVER_ERROR, since there the statement and not the file is to blame.
    return (rc & 0xFF) == SQLITE_ERROR ? result_of(RT_FILE_INVALID) : sqlite_result(db, rc);
}

bool is_damage(int rc) {
    // SQLITE_NOTADB is not damage here, although runtime_code gives it the same RT_FILE_INVALID.
    return (rc & 0xFF) == SQLITE_CORRUPT;
}

Result errno_result(int error_number) {
    switch (error_number) {
        case 0:
            return result_of(RT_OK);
        case ENOENT:
            return result_of(RT_FILE_NOT_FOUND);
        case EWOULDBLOCK:
            return result_with(RT_ACCESS_DENIED, IN_USE);
        case EACCES:
        case EPERM:
            return result_with(RT_ACCESS_DENIED, REFUSED);
        case EROFS:
            return result_with(RT_ACCESS_DENIED, READ_ONLY_SYSTEM);
        // open gives ELOOP when O_NOFOLLOW meets a link as the last part of the path.
        case ELOOP:
            return not_regular_result();
        default:
            return driver_error(std::strerror(error_number),
                                "errno " + std::to_string(error_number));
    }
}

// Unlike errno_result, this does not treat 0 as success, so call it only after a failure.
Result errno_in_result(int error_number, const std::string& what) {
    return driver_error(what + ": " + std::strerror(error_number),
                        "errno " + std::to_string(error_number));
}

Result not_regular_result() {
    return result_with(RT_ACCESS_DENIED, NOT_REGULAR);
}

}  // namespace rt::files
