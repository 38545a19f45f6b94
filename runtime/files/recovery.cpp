#include "runtime/files/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/connection.h"
#include "runtime/files/file_io.h"
#include "runtime/files/identity.h"
#include "runtime/files/integrity.h"
#include "runtime/files/regular_file.h"
#include "runtime/files/schema.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"

namespace rt::files {
namespace {

constexpr std::size_t COPY_CHUNK = 1 << 16;
constexpr const char* COPIES_PREFIX = "relation-test-recovery-";
constexpr const char* MAKING_PREFIX = "relation-test-recovering-";

// The temporary directory the private copies go to: TMPDIR when it names a
// folder by its full path, else /tmp.
std::string temporary_directory() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base == '/' ? base : "/tmp";
}

// Removes the files in the folder open as folder.
void empty_folder(int folder) {
    DIR* entries = fdopendir(dup(folder));
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(entries);
}

// Removes the folder called name in the folder open as parent, with the
// files in it, when it is one of this user's private copy folders that no
// running recovery holds (each holds its own locked while it runs).
void remove_if_stale(int parent, const char* name) {
    int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info {};
    if (fstat(folder, &info) == 0 && info.st_uid == geteuid() &&
        flock(folder, LOCK_EX | LOCK_NB) == 0) {
        empty_folder(folder);
        unlinkat(parent, name, AT_REMOVEDIR);
    }
    ::close(folder);
}

// A new folder of the temporary directory, mode 0700, for the copies; locked
// while it is in use, and removed with whatever is in it when destroyed.
class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    [[nodiscard]] Result make();
    std::string path(const char* name) const { return folder_ + "/" + name; }
    // A failure of the copies' own files, naming their folder.
    Result failed(int error_number) const {
        return errno_in_result(error_number, "the recovery copy folder " + folder_);
    }

  private:
    std::string folder_;
    int lock_ = -1;
};

Result PrivateFolder::make() {
    // Made under a name the clean-up of stale copies never takes, locked, and
    // only then given its name: a folder of that name is always locked while
    // its recovery runs.
    const std::string base = temporary_directory();
    std::string making = base + "/" + MAKING_PREFIX + "XXXXXX";
    if (mkdtemp(making.data()) == nullptr)
        return errno_in_result(errno, "the temporary folder " + base);
    const std::string named = base + "/" + COPIES_PREFIX + making.substr(making.size() - 6);
    lock_ = ::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0 || rename(making.c_str(), named.c_str()) != 0) {
        const int error = errno;
        rmdir(making.c_str());
        return errno_in_result(error, "the temporary folder " + base);
    }
    folder_ = named;
    return result_of(RT_OK);
}

PrivateFolder::~PrivateFolder() {
    if (lock_ >= 0) {
        empty_folder(lock_);
        ::close(lock_);
    }
    if (!folder_.empty())
        rmdir(folder_.c_str());
}

// Copies everything readable from fd into a new file at to. Gives the
// system's error number, 0 when it is done.
int copy_into(int fd, const std::string& to) {
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    std::vector<char> buffer(COPY_CHUNK);
    off_t at = 0;
    std::size_t got = 0;
    int error = 0;
    while (error == 0) {
        error = read_all(fd, at, buffer.data(), buffer.size(), got);
        if (error != 0 || got == 0)
            break;
        error = write_all(out, buffer.data(), got, at);
        at += static_cast<off_t>(got);
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

Result copy_file(const PrivateFolder& folder, const std::string& from, const std::string& to) {
    int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return folder.failed(errno);
    int error = copy_into(fd, to);
    ::close(fd);
    return error == 0 ? result_of(RT_OK) : folder.failed(error);
}

// What a hot journal's own content shows it to be.
enum class Verdict {
    FOREIGN,    // not shown to be the file's own: never played back
    NO_CHANGE,  // plays no page back and leaves the file's length: nothing to undo
    OWN,        // restores page 1 as this file's own page 1 stood
};

// Judges the journal open as journal (size bytes) against the file's first
// page as it stands (first, one page long) and the file's length, from the
// journal's content alone. A journal that changes anything must restore
// page 1 (a transaction writes it, with the file's change counter, before
// any other page reaches the file), each copy of page 1 carrying the identity
// the file's first page carries (none for a file made before first pages
// carried one) and the change counter the file has, or one less (the
// commit's write of page 1 reached the file). A journal of another file, of
// a copy of this file, or of this file before a backup of it was put back
// fails one of these. Sets identity to the one the file carries.
Verdict judge_journal(int journal, off_t size, const std::vector<char>& first, off_t file_size,
                      std::string& identity) {
    const auto page_size = static_cast<uint32_t>(first.size());
    const auto* page_one = reinterpret_cast<const unsigned char*>(first.data());
    JournalPlayback playback;
    if (!read_journal(journal, size, page_size, playback) ||
        !first_page_identity(page_one, first.size(), identity))
        return Verdict::FOREIGN;
    if (playback.pages_played == 0)
        return file_size == off_t{playback.pages_before} * page_size ? Verdict::NO_CHANGE
                                                                     : Verdict::FOREIGN;
    if (playback.first_pages.empty())
        return Verdict::FOREIGN;
    const uint32_t counter = change_counter(page_one);
    for (const std::vector<unsigned char>& page : playback.first_pages) {
        std::string carried;
        const uint32_t before = change_counter(page.data());
        if (!first_page_identity(page.data(), page.size(), carried) || carried != identity ||
            (before != counter && before + 1 != counter))
            return Verdict::FOREIGN;
    }
    return Verdict::OWN;
}

// Whether a copy of the played-back file whose key indexes alone differ from
// their declaration is sound once they are built as declared: dropping the
// file's own definitions evaluates nothing of them.
Result check_with_keys_rebuilt(const PrivateFolder& folder, const std::string& played,
                               const std::string& spare, const FileDecl& file) {
    if (Result copied = copy_file(folder, played, spare); !copied.ok())
        return copied;
    Connection connection;
    if (Result opened = connection.open_private(spare, false); !opened.ok())
        return opened;
    sqlite3* db = connection.db();
    int rc = execute(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        rc = rebuild_key_indexes(db, file);
    if (rc != SQLITE_OK)
        return schema_sqlite_result(db, rc);
    return full_check(db, file);
}

// Plays the journal beside the copy back (SQLite does so at the first read)
// and judges the result. Gives RT_OK when it is a sound data file of the
// declaration (damage in key indexes alone, which a rebuild mends, allowed)
// whose identity is the one given (when the file carries one).
Result judge_played_back(const PrivateFolder& folder, const FileDecl& file,
                         const std::string& identity) {
    const std::string copy = folder.path("file.db");
    Connection connection;
    if (Result opened = connection.open_private(copy, false); !opened.ok())
        return opened;
    sqlite3* db = connection.db();
    int rc = execute(db, "PRAGMA schema_version");
    if (rc != SQLITE_OK)
        return schema_sqlite_result(db, rc);
    struct stat info {};
    // Not played back: SQLite did not take the journal for hot.
    if (lstat(journal_path(copy).c_str(), &info) == 0 || stat(copy.c_str(), &info) != 0)
        return result_of(RT_FILE_INVALID);
    rc = execute(db, "BEGIN DEFERRED");
    if (rc != SQLITE_OK)
        return sqlite_result(db, rc);
    Result schema = check_schema(db, file, info.st_size);
    if (schema.code != RT_OK && schema.code != RT_KEY_INVALID)
        return schema;
    std::string after;
    if (Result read = read_identity(db, after); !read.ok())
        return read;
    if (!identity.empty() && after != identity)
        return result_of(RT_FILE_INVALID);
    Result pages = schema.ok() ? full_check(db, file) : result_of(RT_OK);
    connection.close();
    if (schema.code == RT_KEY_INVALID)
        pages = check_with_keys_rebuilt(folder, copy, folder.path("spare.db"), file);
    if (!pages.ok() && !(pages.code == RT_KEY_INVALID && schema.ok()))
        return pages.code == RT_KEY_INVALID ? result_of(RT_FILE_INVALID) : pages;
    return result_of(RT_OK);
}

// Writes the played-back copy's pages over the file where they differ, syncs
// them, then cuts the file to the copy's length and syncs that. Cut off by a
// power loss before the pages are on the disk, the file keeps its length and
// its journal, which still plays back on it.
Result apply(const std::string& copy, int fd, uint32_t page_size) {
    int from = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return errno_result(errno);
    std::vector<char> wanted(page_size);
    std::vector<char> present(page_size);
    off_t at = 0;
    std::size_t got = 0;
    std::size_t had = 0;
    int error = 0;
    while (error == 0) {
        error = read_all(from, at, wanted.data(), wanted.size(), got);
        if (error != 0 || got == 0)
            break;
        error = read_all(fd, at, present.data(), present.size(), had);
        if (error == 0 && (had != got || std::memcmp(wanted.data(), present.data(), got) != 0))
            error = write_all(fd, wanted.data(), got, at);
        at += static_cast<off_t>(got);
    }
    ::close(from);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (error == 0 && ftruncate(fd, at) != 0)
        error = errno;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    return errno_result(error);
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
    if (!open_regular(journal, O_RDWR, fd, info).ok())
        return;
    if (info.st_dev == seen.st_dev && info.st_ino == seen.st_ino) {
        const std::vector<char> zeros(JOURNAL_HEADER_BYTES, '\0');
        if (write_all(fd, zeros.data(), zeros.size(), 0) == 0)
            fsync(fd);
    }
    ::close(fd);
}

// Copies the journal at journal_name into the private folder as to: RT_OK
// with seen its status, or the failure (a journal gone since it was looked
// at is the driver's own failure, never a missing data file).
Result copy_journal(const PrivateFolder& folder, const std::string& journal_name,
                    const std::string& to, struct stat& seen) {
    int fd = -1;
    Result opened = open_regular(journal_name, O_RDONLY, fd, seen);
    if (opened.code == RT_FILE_NOT_FOUND)
        return errno_in_result(ENOENT, "the journal " + journal_name);
    if (!opened.ok())
        return opened;
    const int error = copy_into(fd, to);
    ::close(fd);
    return error == 0 ? result_of(RT_OK) : folder.failed(error);
}

// Judges the copied journal against the copied file: the verdict, or
// FOREIGN with failure set to why (RT_FILE_INVALID when the copies were read).
Verdict judge_copies(const PrivateFolder& folder, uint32_t page_size, std::string& identity,
                     Result& failure) {
    std::vector<char> first(page_size);
    std::size_t got = 0;
    struct stat file_info {};
    struct stat journal_info {};
    const int file_fd = ::open(folder.path("file.db").c_str(), O_RDONLY | O_CLOEXEC);
    const int journal_fd = ::open(folder.path("journal").c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = file_fd >= 0 && journal_fd >= 0 && fstat(file_fd, &file_info) == 0 &&
                      fstat(journal_fd, &journal_info) == 0 &&
                      read_all(file_fd, 0, first.data(), first.size(), got) == 0;
    failure = read ? result_of(RT_FILE_INVALID) : folder.failed(errno);
    Verdict verdict = Verdict::FOREIGN;
    if (read && got == first.size())
        verdict =
            judge_journal(journal_fd, journal_info.st_size, first, file_info.st_size, identity);
    for (int fd : {file_fd, journal_fd}) {
        if (fd >= 0)
            ::close(fd);
    }
    return verdict;
}

}  // namespace

void remove_stale_copies() {
    const std::string base = temporary_directory();
    int parent = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    std::vector<std::string> names;
    if (DIR* entries = fdopendir(dup(parent))) {
        while (const dirent* entry = readdir(entries)) {
            if (std::strncmp(entry->d_name, COPIES_PREFIX, std::strlen(COPIES_PREFIX)) == 0)
                names.emplace_back(entry->d_name);
        }
        closedir(entries);
    }
    for (const std::string& name : names) remove_if_stale(parent, name.c_str());
    ::close(parent);
}

Result recover_journal(const std::string& path, int fd, uint32_t page_size, const FileDecl& file) {
    PrivateFolder folder;
    if (Result made = folder.make(); !made.ok())
        return made;
    const std::string copy = folder.path("file.db");
    struct stat original {};
    if (int error = copy_into(fd, copy); error != 0)
        return folder.failed(error);
    if (Result copied = copy_journal(folder, journal_path(path), folder.path("journal"), original);
        !copied.ok())
        return copied;
    // Everything from here on reads the copies, which nobody else can change.
    std::string identity;
    Result failure;
    const Verdict verdict = judge_copies(folder, page_size, identity, failure);
    if (verdict == Verdict::FOREIGN)
        return failure;
    if (verdict == Verdict::OWN) {
        if (rename(folder.path("journal").c_str(), journal_path(copy).c_str()) != 0)
            return folder.failed(errno);
        if (Result judged = judge_played_back(folder, file, identity); !judged.ok())
            return judged;
        if (Result applied = apply(copy, fd, page_size); !applied.ok())
            return applied;
    }
    retire_journal(path, original);
    return result_of(RT_OK);
}

}  // namespace rt::files
