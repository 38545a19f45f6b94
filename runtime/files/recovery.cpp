#include "runtime/files/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/connection.h"
#include "runtime/files/identity.h"
#include "runtime/files/integrity.h"
#include "runtime/files/regular_file.h"
#include "runtime/files/schema.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"
#include "runtime/files/switch_record.h"

namespace rt::files {
namespace {

constexpr std::size_t COPY_CHUNK = 1 << 16;

int refused() {
    set_error(RT_FILE_INVALID);
    return RT_FILE_INVALID;
}

// A new folder of the temporary directory, mode 0700, for the copies; removed
// with whatever is in it when destroyed.
class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    [[nodiscard]] int make();
    std::string path(const char* name) const { return folder_ + "/" + name; }

  private:
    std::string folder_;
};

int PrivateFolder::make() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base == '/' ? base : "/tmp") +
                          "/relation-test-recovery-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return report_errno(errno);
    folder_ = pattern;
    set_error(RT_OK);
    return RT_OK;
}

PrivateFolder::~PrivateFolder() {
    if (folder_.empty())
        return;
    if (DIR* folder = opendir(folder_.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlink((folder_ + "/" + entry->d_name).c_str());
        }
        closedir(folder);
    }
    rmdir(folder_.c_str());
}

bool read_fully(int fd, off_t at, std::vector<char>& buffer, std::size_t& got) {
    got = 0;
    while (got < buffer.size()) {
        ssize_t n =
            pread(fd, buffer.data() + got, buffer.size() - got, at + static_cast<off_t>(got));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_fully(int fd, off_t at, const char* bytes, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = pwrite(fd, bytes + done, length - done, at + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies everything readable from fd into a new file at to.
int copy_into(int fd, const std::string& to) {
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return report_errno(errno);
    std::vector<char> buffer(COPY_CHUNK);
    off_t at = 0;
    std::size_t got = 0;
    int error = 0;
    while (error == 0) {
        if (!read_fully(fd, at, buffer, got))
            error = errno;
        else if (got == 0)
            break;
        else if (!write_fully(out, at, buffer.data(), got))
            error = errno != 0 ? errno : ENOSPC;
        at += static_cast<off_t>(got);
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    return report_errno(error);
}

int copy_file(const std::string& from, const std::string& to) {
    int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return report_errno(errno);
    int code = copy_into(fd, to);
    ::close(fd);
    return code;
}

// The identity of the copy as it stands, before any journal is beside it.
int identity_before(const std::string& copy, std::string& identity) {
    Connection connection;
    if (connection.open_private(copy, true) != RT_OK)
        return rt_error_code();
    return read_identity(connection.db(), identity);
}

// Whether a copy of the played-back file whose key indexes alone differ from
// their declaration is sound once they are built as declared: dropping the
// file's own definitions evaluates nothing of them.
int check_with_keys_rebuilt(const std::string& played, const std::string& spare,
                            const FileDecl& file) {
    if (copy_file(played, spare) != RT_OK)
        return rt_error_code();
    Connection connection;
    if (connection.open_private(spare, false) != RT_OK)
        return rt_error_code();
    sqlite3* db = connection.db();
    int rc = execute(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        rc = rebuild_key_indexes(db, file);
    if (rc != SQLITE_OK)
        return report_schema_sqlite(db, rc);
    return full_check(db, file);
}

// Plays the journal beside the copy back (SQLite does so at the first read)
// and judges the result. Gives RT_OK when it is a sound data file of the
// declaration (damage in key indexes alone, which a rebuild mends, allowed)
// with the identity given.
int judge_played_back(const PrivateFolder& folder, const FileDecl& file,
                      const std::string& identity) {
    const std::string copy = folder.path("file.db");
    Connection connection;
    if (connection.open_private(copy, false) != RT_OK)
        return rt_error_code();
    sqlite3* db = connection.db();
    int rc = execute(db, "PRAGMA schema_version");
    if (rc != SQLITE_OK)
        return report_schema_sqlite(db, rc);
    struct stat info {};
    if (lstat(journal_path(copy).c_str(), &info) == 0 || stat(copy.c_str(), &info) != 0)
        return refused();  // not played back: SQLite did not take the journal for hot
    rc = execute(db, "BEGIN DEFERRED");
    if (rc != SQLITE_OK)
        return report_sqlite(db, rc);
    int schema = check_schema(db, file, info.st_size);
    if (schema != RT_OK && schema != RT_KEY_INVALID)
        return schema;
    std::string after;
    if (read_identity(db, after) != RT_OK)
        return rt_error_code();
    if (after != identity)
        return refused();
    int pages = schema == RT_OK ? full_check(db, file) : RT_OK;
    connection.close();
    if (schema == RT_KEY_INVALID)
        pages = check_with_keys_rebuilt(copy, folder.path("spare.db"), file);
    if (pages != RT_OK && !(pages == RT_KEY_INVALID && schema == RT_OK))
        return pages == RT_KEY_INVALID ? refused() : pages;
    set_error(RT_OK);
    return RT_OK;
}

// Writes the played-back copy's pages over the file where they differ, cuts
// the file to the copy's length and syncs it.
int apply(const std::string& copy, int fd, uint32_t page_size) {
    int from = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return report_errno(errno);
    std::vector<char> wanted(page_size);
    std::vector<char> present(page_size);
    off_t at = 0;
    std::size_t got = 0;
    std::size_t had = 0;
    int error = 0;
    while (error == 0) {
        if (!read_fully(from, at, wanted, got)) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        if (!read_fully(fd, at, present, had))
            error = errno;
        else if ((had != got || std::memcmp(wanted.data(), present.data(), got) != 0) &&
                 !write_fully(fd, at, wanted.data(), got))
            error = errno != 0 ? errno : ENOSPC;
        at += static_cast<off_t>(got);
    }
    ::close(from);
    if (error == 0 && ftruncate(fd, at) != 0)
        error = errno;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    return report_errno(error);
}

// Retires the journal the file no longer needs, once its result is in the
// file: removes it and makes that durable. Where it cannot be removed (a
// folder that takes no change) its header is zeroed instead, when the name
// still leads to the journal that was copied (seen): SQLite then takes it for
// a finished one and leaves it alone. Where neither works it stays; SQLite's
// next look plays it back to what the file already holds.
void retire_journal(const std::string& path, const struct stat& seen) {
    const std::string journal = journal_path(path);
    if (unlink(journal.c_str()) == 0) {
        (void)sync_folder();
        return;
    }
    int fd = -1;
    struct stat info {};
    if (open_regular(journal, O_RDWR, fd, info) != RT_OK)
        return;
    if (info.st_dev == seen.st_dev && info.st_ino == seen.st_ino) {
        const std::vector<char> zeros(JOURNAL_HEADER_BYTES, '\0');
        if (write_fully(fd, 0, zeros.data(), zeros.size()))
            fsync(fd);
    }
    ::close(fd);
}

}  // namespace

int recover_journal(const std::string& path, int fd, uint32_t page_size, const FileDecl& file) {
    PrivateFolder folder;
    if (folder.make() != RT_OK)
        return rt_error_code();
    const std::string copy = folder.path("file.db");
    const std::string journal = folder.path("journal");
    int journal_fd = -1;
    struct stat original {};
    if (copy_into(fd, copy) != RT_OK ||
        open_regular(journal_path(path), O_RDONLY, journal_fd, original) != RT_OK)
        return rt_error_code();
    int code = copy_into(journal_fd, journal);
    ::close(journal_fd);
    if (code != RT_OK)
        return code;
    // Everything from here on reads the copies, which nobody else can change.
    journal_fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (journal_fd < 0)
        return report_errno(errno);
    struct stat copied {};
    bool playable =
        fstat(journal_fd, &copied) == 0 && playable_journal(journal_fd, copied.st_size, page_size);
    ::close(journal_fd);
    if (!playable)
        return refused();
    std::string identity;
    if (identity_before(copy, identity) != RT_OK)
        return rt_error_code();
    if (rename(journal.c_str(), journal_path(copy).c_str()) != 0)
        return report_errno(errno);
    code = judge_played_back(folder, file, identity);
    if (code != RT_OK)
        return code;
    if (apply(copy, fd, page_size) != RT_OK)
        return rt_error_code();
    retire_journal(path, original);
    set_error(RT_OK);
    return RT_OK;
}

}  // namespace rt::files
