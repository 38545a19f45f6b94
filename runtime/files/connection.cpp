#include "runtime/files/connection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/core/errors.h"
#include "runtime/files/recovery.h"
#include "runtime/files/regular_file.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"

namespace rt::files {
namespace {

constexpr int ACCESS_MASK = 0x07;
constexpr int SHARING_MASK = 0x70;
constexpr off_t HEADER_SIZE = 100;

bool exclusive_sharing(int access_mode) {
    return (access_mode & SHARING_MASK) != rt::DENY_NONE;
}
bool known_access(int access_mode) {
    return (access_mode & ACCESS_MASK) <= rt::ACCESS_READ_WRITE;
}
bool read_only(int access_mode) {
    return (access_mode & ACCESS_MASK) == rt::ACCESS_READ;
}

// A data file starts with SQLite's full header, written for a rollback
// journal (file format bytes 1 and 1). An empty or short file would be taken
// by SQLite for a new, empty database; a write-ahead-log file would make SQLite
// create files beside it. Neither is ours, and neither reaches SQLite. Gives
// the page size the header states. info is the status of the regular file
// open on fd.
Result check_header(int fd, const struct stat& info, uint32_t& page_size) {
    unsigned char header[DATA_FILE_START_BYTES] = {};
    bool ours = info.st_size >= HEADER_SIZE &&
                pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
                data_file_start(header, page_size);
    return result_of(ours ? RT_OK : RT_FILE_INVALID);
}

// SQLite's settings for database files that come from outside: no schema
// tricks, no triggers or views run, no memory mapping (an I/O error in a
// mapped file ends the process), and every cell's size checked when read.
int harden(sqlite3* db) {
    const int off_settings[] = {SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_ENABLE_TRIGGER,
                                SQLITE_DBCONFIG_ENABLE_VIEW};
    int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    for (int setting : off_settings) {
        if (rc == SQLITE_OK)
            rc = sqlite3_db_config(db, setting, 0, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = execute(db, "PRAGMA mmap_size = 0; PRAGMA cell_size_check = ON");
    return rc;
}

}  // namespace

Result lock_file(const std::string& path, int access_mode, int& fd, struct stat& info) {
    if (Result opened = open_regular(path, read_only(access_mode) ? O_RDONLY : O_RDWR, fd, info);
        !opened.ok())
        return opened;
    int operation = (exclusive_sharing(access_mode) ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (flock(fd, operation) != 0) {
        int error = errno;
        ::close(fd);
        fd = -1;
        return errno_result(error);
    }
    return result_of(RT_OK);
}

Connection::~Connection() {
    close();
}

Result Connection::open(const std::string& path, int access_mode, const FileDecl& file) {
    if (!known_access(access_mode))
        return result_of(RT_BAD_REQUEST);
    exclusive_ = exclusive_sharing(access_mode);
    struct stat info {};
    if (Result locked = lock_file(path, access_mode, lock_fd_, info); !locked.ok())
        return locked;
    int flags = read_only(access_mode) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    uint32_t page_size = 0;
    Result result = check_header(lock_fd_, info, page_size);
    if (result.ok())
        result = inspect_sidecars(path, hot_journal_);
    if (result.ok() && hot_journal_)
        result = recover(path, access_mode, page_size, file);
    if (result.ok())
        result = open_sqlite(path, flags | SQLITE_OPEN_NOFOLLOW);
    if (!result.ok())
        close();
    return result;
}

Result Connection::open_new(const std::string& path) {
    return open_sqlite(path, SQLITE_OPEN_READWRITE);
}

Result Connection::open_private(const std::string& path, bool read_only) {
    return open_sqlite(path, read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

Result Connection::recover(const std::string& path, int access_mode, uint32_t page_size,
                           const FileDecl& file) {
    // Playing back writes the file, as SQLite would have to.
    if (read_only(access_mode))
        return result_of(RT_ACCESS_DENIED);
    return recover_journal(path, lock_fd_, page_size, file);
}

Result Connection::open_sqlite(const std::string& path, int flags) {
    // A connection serves one thread: SQLite's own lock around every call
    // (each column read of each record among them) buys nothing here.
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_extended_result_codes(db_, 1);
    if (rc == SQLITE_OK)
        rc = harden(db_);
    Result result = sqlite_result(db_, rc);
    if (!result.ok())
        close();
    return result;
}

void Connection::close() {
    // SQLite's own locks are POSIX record locks, which closing any descriptor of
    // the file would drop: the lock descriptor is closed only after SQLite's.
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
    lock_fd_ = -1;
    exclusive_ = false;
    hot_journal_ = false;
}

int64_t Connection::file_size() const {
    struct stat info {};
    return lock_fd_ >= 0 && fstat(lock_fd_, &info) == 0 ? int64_t{info.st_size} : -1;
}

}  // namespace rt::files
