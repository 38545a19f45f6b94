#include "runtime/files/sqlite_errors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/core/errors.h"

namespace rt::files {
namespace {

int driver_error(sqlite3* db, int rc) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    set_driver_error(text, std::to_string(rc));
    return RT_DRIVER_ERROR;
}

int runtime_code(int rc) {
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
    set_error(code);
    return code;
}

int report_errno(int error_number) {
    switch (error_number) {
        case 0:
            set_error(RT_OK);
            return RT_OK;
        case ENOENT:
            set_error(RT_FILE_NOT_FOUND);
            return RT_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EWOULDBLOCK:
            set_error(RT_ACCESS_DENIED);
            return RT_ACCESS_DENIED;
        case EISDIR:
            set_error(RT_FILE_INVALID);
            return RT_FILE_INVALID;
        default:
            set_driver_error(std::strerror(error_number), "errno " + std::to_string(error_number));
            return RT_DRIVER_ERROR;
    }
}

}  // namespace rt::files
