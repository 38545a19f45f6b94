#include "runtime/files/sqlite_errors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/core/errors.h"

namespace rt::files {
namespace {

// What RT_ACCESS_DENIED says, by cause.
constexpr const char* IN_USE = "Access denied: the file is in use by another program";
constexpr const char* REFUSED = "Access denied: permission to the file or its folder is refused";
constexpr const char* READ_ONLY_SYSTEM = "Access denied: the file system is read-only";
constexpr const char* NOT_REGULAR = "Access denied: the file is not a regular file";

int driver_error(sqlite3* db, int rc) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    set_driver_error(text, std::to_string(rc));
    return RT_DRIVER_ERROR;
}

int runtime_code(int rc) {
    if (rc == SQLITE_ERROR_MISSING_COLLSEQ)
        return RT_FILE_INVALID;  // the file's schema names a collation nobody has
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

int report_sqlite(sqlite3* db, int rc) {
    int code = runtime_code(rc);
    if (code == RT_DRIVER_ERROR)
        return driver_error(db, rc);
    if (code == RT_ACCESS_DENIED) {
        int primary = rc & 0xFF;
        set_error(code, primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? IN_USE : REFUSED);
        return code;
    }
    set_error(code);
    return code;
}

int report_schema_sqlite(sqlite3* db, int rc) {
    if ((rc & 0xFF) == SQLITE_ERROR) {
        set_error(RT_FILE_INVALID);
        return RT_FILE_INVALID;
    }
    return report_sqlite(db, rc);
}

bool is_damage(int rc) {
    return (rc & 0xFF) == SQLITE_CORRUPT;
}

int report_errno(int error_number) {
    switch (error_number) {
        case 0:
            set_error(RT_OK);
            return RT_OK;
        case ENOENT:
            set_error(RT_FILE_NOT_FOUND);
            return RT_FILE_NOT_FOUND;
        case EWOULDBLOCK:
            set_error(RT_ACCESS_DENIED, IN_USE);
            return RT_ACCESS_DENIED;
        case EACCES:
        case EPERM:
            set_error(RT_ACCESS_DENIED, REFUSED);
            return RT_ACCESS_DENIED;
        case EROFS:
            set_error(RT_ACCESS_DENIED, READ_ONLY_SYSTEM);
            return RT_ACCESS_DENIED;
        case ELOOP:
            return report_not_regular();
        default:
            set_driver_error(std::strerror(error_number), "errno " + std::to_string(error_number));
            return RT_DRIVER_ERROR;
    }
}

int report_errno_in(int error_number, const std::string& what) {
    set_driver_error(what + ": " + std::strerror(error_number),
                     "errno " + std::to_string(error_number));
    return RT_DRIVER_ERROR;
}

int report_not_regular() {
    set_error(RT_ACCESS_DENIED, NOT_REGULAR);
    return RT_ACCESS_DENIED;
}

}  // namespace rt::files
