// One SQLite connection to one data file, opened the way untrusted files must
// be opened, together with the advisory lock that guards the file.
//
// States: closed (after construction or close()) or open (after open() or
// open_new() gave RT_OK). When open, db() is the connection and, for open(),
// the lock is held until close(). The destructor closes.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "runtime/files/files.h"
#include "runtime/files/result.h"

namespace rt::files {

class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing data file of the declaration for a DOS access mode,
    // with the shared or exclusive lock that files.h gives each sharing mode,
    // taken without waiting. The name must be a regular file of the folder
    // (regular_file.h): a link, a folder, a pipe or a device is refused before
    // it is opened. Before SQLite sees the file its header and the files
    // beside it are checked (sidecars.h): an empty, short or foreign file, or
    // one with sidecars that are not a crash's journal, is RT_FILE_INVALID and
    // nothing has been played back, created or removed. A crash's journal is
    // recovered (recovery.h) before SQLite opens the file, which needs write
    // access; a journal whose result is not the file's own is RT_FILE_INVALID,
    // the file and the journal left as they were. Gives RT_OK,
    // RT_FILE_NOT_FOUND, RT_ACCESS_DENIED (locked by another opener, refused,
    // not a regular file), RT_FILE_INVALID, RT_BAD_REQUEST (an access mode the
    // driver does not know) or RT_DRIVER_ERROR. On failure the connection
    // stays closed. REQUIRES: closed.
    [[nodiscard]] Result open(const std::string& path, int access_mode, const FileDecl& file);

    // Opens an empty file that is to become a new database, read/write and
    // without a lock (the caller has made it under a unique name).
    // REQUIRES: closed.
    [[nodiscard]] Result open_new(const std::string& path);

    // Opens a private copy of a data file (in a folder nobody else can
    // change), read-only or read/write, without a lock and without the checks
    // of open(): a journal beside it is played back. REQUIRES: closed.
    [[nodiscard]] Result open_private(const std::string& path, bool read_only);

    // Closes the connection (an open transaction is rolled back), then frees
    // the lock. After this call the connection is closed.
    void close();

    sqlite3* db() const { return db_; }
    // Whether open() took an exclusive lock.
    bool exclusive() const { return exclusive_; }
    // Whether open() recovered a crash's journal: the file was not closed
    // cleanly, and holds what the journal gave back.
    bool hot_journal() const { return hot_journal_; }
    // The size of the locked file in bytes now; -1 when there is none.
    int64_t file_size() const;

  private:
    // The one body every open ends with: the SQLite connection, hardened. On
    // failure the connection is closed, the lock let go.
    [[nodiscard]] Result open_sqlite(const std::string& path, int flags);
    [[nodiscard]] Result recover(const std::string& path, int access_mode, uint32_t page_size,
                                 const FileDecl& file);

    sqlite3* db_ = nullptr;
    int lock_fd_ = -1;
    bool exclusive_ = false;
    bool hot_journal_ = false;
};

// Opens a file descriptor on path, a regular file of the folder
// (regular_file.h), for the access mode's reading or writing and takes its
// lock without waiting. Gives RT_OK with fd set and info its status, or the
// code of the failure with fd -1. Used by open() and to guard a file being
// replaced.
[[nodiscard]] Result lock_file(const std::string& path, int access_mode, int& fd,
                               struct stat& info);

}  // namespace rt::files
