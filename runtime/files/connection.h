// One SQLite connection to one data file, opened the way untrusted files must
// be opened, together with the advisory lock that guards the file.
//
// States: closed (after construction or close()) or open (after open() or
// open_new() gave RT_OK). When open, db() is the connection and, for open(),
// the lock is held until close(). The destructor closes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "runtime/files/files.h"

namespace rt::files {

// Read/write, others denied writing: the mode the driver itself opens with.
inline constexpr int READ_WRITE_DENY_WRITE = rt::ACCESS_READ_WRITE | rt::DENY_WRITE;

class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing data file for a DOS access mode, with the shared or
    // exclusive lock that files.h gives each sharing mode, taken without
    // waiting. Before SQLite sees the file its header and the files beside it
    // are checked (sidecars.h): an empty, short or foreign file, or
    // one with sidecars that are not a crash's journal, is RT_FILE_INVALID
    // and nothing has been played back, created or removed. Gives RT_OK,
    // RT_FILE_NOT_FOUND, RT_ACCESS_DENIED (locked by another opener, or
    // refused), RT_FILE_INVALID, RT_BAD_REQUEST (an access mode the driver
    // does not know) or RT_DRIVER_ERROR. On failure the connection stays closed.
    // REQUIRES: closed.
    [[nodiscard]] int open(const std::string& path, int access_mode);

    // Opens an empty file that is to become a new database, read/write and
    // without a lock (the caller has made it under a unique name).
    // REQUIRES: closed.
    [[nodiscard]] int open_new(const std::string& path);

    // Closes the connection (an open transaction is rolled back), then frees
    // the lock. After this call the connection is closed.
    void close();

    sqlite3* db() const { return db_; }
    // Whether open() took an exclusive lock.
    bool exclusive() const { return exclusive_; }
    // Whether open() found a hot journal beside the file, which SQLite plays
    // back on the first read: the file was not closed cleanly.
    bool hot_journal() const { return hot_journal_; }
    // The size of the locked file in bytes now; -1 when there is none.
    int64_t file_size() const;

  private:
    [[nodiscard]] int open_sqlite(const std::string& path, int flags);

    sqlite3* db_ = nullptr;
    int lock_fd_ = -1;
    bool exclusive_ = false;
    bool hot_journal_ = false;
};

// Opens a file descriptor on path for the access mode's reading or writing
// and takes its lock without waiting. Gives RT_OK with fd set, or the code of
// the failure with fd -1. Used by open() and to guard a file being replaced.
[[nodiscard]] int lock_file(const std::string& path, int access_mode, int& fd);

}  // namespace rt::files
