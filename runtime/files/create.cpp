// Creating a file empty, replacing an existing one atomically, and telling
// whether another opener holds a file.
//
// The new database is built complete under a unique temporary name beside the
// old file and then renamed over it, so a crash leaves either the old file or
// the new one, never a half-made file. The old file is locked meanwhile, so a
// file that another opener holds is refused and left as it was. A create cut
// short by a crash leaves its temporary file behind; the next create of the
// same file, holding the old file's lock, removes such leftovers.
//
// Durability. Nobody sees the temporary file before the rename, so it is
// written without a journal and without syncs and made durable by one sync
// just before the rename: after a power loss the name gives the old file or
// the whole new one. The rename itself becomes durable with the folder's sync
// at the file's next commit (SQLite syncs the folder when it makes a journal);
// lost before that, the name still gives the old file.
//
// A create takes the data folder's lock (switch_record.h) and settles a
// switch a crash cut off first, so it never makes a file that another
// instance's switch is about to put in place. A member of a family being
// replaced (family_switch.h) is made under its new file's name instead and
// left there for the switch, unsynced.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "runtime/core/errors.h"
#include "runtime/files/connection.h"
#include "runtime/files/family_switch.h"
#include "runtime/files/file_io.h"
#include "runtime/files/file_open.h"
#include "runtime/files/schema.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"
#include "runtime/files/switch_record.h"

namespace {

using rt::files::Result;
using rt::files::result_of;

// The temporary files of earlier creates of path that never finished: names
// made by make_temp_file ("<path>.new-" and six characters), and their journals.
bool leftover_of(std::string_view name, std::string_view path) {
    std::string_view prefix = ".new-";
    if (!name.starts_with(path) || name.substr(path.size(), prefix.size()) != prefix)
        return false;
    std::string_view rest = name.substr(path.size() + prefix.size());
    if (rest.ends_with("-journal"))
        rest.remove_suffix(std::string_view("-journal").size());
    return rest.size() == 6 && rest.find('/') == std::string_view::npos;
}

// Removes the leftovers of path from the working directory. Nothing else may
// be making path now: the caller holds the old file's lock.
void remove_leftovers(const std::string& path) {
    DIR* folder = opendir(".");
    if (folder == nullptr)
        return;
    while (const dirent* entry = readdir(folder)) {
        if (leftover_of(entry->d_name, path))
            unlink(entry->d_name);
    }
    closedir(folder);
}

// Makes an empty file with a unique name beside path, with the permissions a
// newly created file gets; gives its name through temp.
Result make_temp_file(const std::string& path, std::string& temp) {
    std::string pattern = path + ".new-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return rt::files::errno_result(errno);
    mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    // Closed before SQLite opens the file: closing a descriptor later would
    // drop the record locks SQLite holds on it.
    close(fd);
    temp = pattern;
    if (error != 0) {
        unlink(temp.c_str());
        return rt::files::errno_result(error);
    }
    return result_of(rt::RT_OK);
}

Result write_new_database(const rt::FileDecl& file, const std::string& temp) {
    rt::files::Connection connection;
    if (Result opened = connection.open_new(temp); !opened.ok())
        return opened;
    sqlite3* db = connection.db();
    // The undo log stays in memory (the connections' defensive setting refuses
    // to turn it off): a temporary file cut short is never renamed into place.
    int rc = rt::files::execute(db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF");
    if (rc == SQLITE_OK)
        rc = rt::files::execute(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        rc = rt::files::write_schema(db, file);
    if (rc == SQLITE_OK)
        rc = rt::files::execute(db, "COMMIT");
    return rt::files::sqlite_result(db, rc);
}

Result replace_with(const std::string& path, const std::string& temp) {
    // The old file's journal would be played back into the new file, and a
    // write-ahead log beside it would be merged into it: they go with the old
    // file, once it is replaced. Removed first, a crash before the rename
    // would leave the old file half-written with nothing to mend it; removed
    // after, a crash in between leaves the new file beside a journal that is
    // not its own, which the next open refuses and leaves alone. unlink
    // removes a link itself, never what it leads to.
    if (rename(temp.c_str(), path.c_str()) != 0)
        return rt::files::errno_result(errno);
    for (const char* suffix : rt::files::SIDECAR_SUFFIXES) {
        std::string sidecar = path + suffix;
        if (unlink(sidecar.c_str()) != 0 && errno != ENOENT)
            return rt::files::errno_result(errno);
    }
    return result_of(rt::RT_OK);
}

// Makes a member's new file, again when an earlier create made it already. A
// failure ends the replacement.
Result create_member(const rt::FileDecl& file, rt::files::Replacement& replacement) {
    const std::string made = rt::files::member_path(file);
    int fd = unlink(made.c_str()) == 0 || errno == ENOENT
                 ? open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                 : -1;
    Result result = fd >= 0 ? result_of(rt::RT_OK) : rt::files::errno_result(errno);
    if (fd >= 0)
        close(fd);  // before SQLite opens it, as make_temp_file says
    if (result.ok())
        result = write_new_database(file, made);
    if (!result.ok()) {
        replacement.discard();
        return result;
    }
    replacement.note_created(file);
    return result;
}

// Creates a file that is no member of a replacement, under the folder's lock,
// so that no other instance's switch puts a file in place meanwhile. With
// only_when_missing a file found under the name is left alone.
Result create_file(const rt::FileDecl& file, bool only_when_missing) {
    int folder = -1;
    if (Result locked = rt::files::lock_folder(folder); !locked.ok())
        return locked;  // another instance is changing the family now
    Result result = rt::files::settle_locked();
    const std::string path = rt::files::data_file_path(file);
    int guard = -1;
    struct stat seen {};
    if (result.ok())
        result = rt::files::lock_file(path, rt::ACCESS_READ_WRITE | rt::DENY_WRITE, guard, seen);
    if (result.code == rt::RT_FILE_NOT_FOUND || (result.ok() && !only_when_missing)) {
        if (guard >= 0)
            remove_leftovers(path);
        std::string temp;
        result = make_temp_file(path, temp);
        if (result.ok()) {
            result = write_new_database(file, temp);
            if (result.ok())
                result = rt::files::sync_file(temp);  // its connection is closed by now
            if (result.ok())
                result = replace_with(path, temp);
            if (!result.ok())
                unlink(temp.c_str());
        }
    }
    if (guard >= 0)
        close(guard);
    close(folder);
    return result;
}

Result create(rt::FileDecl& file, bool only_when_missing) {
    if (file.state)
        return result_of(rt::RT_ALREADY_OPEN);
    if (!rt::files::valid_declaration(file))
        return result_of(rt::RT_BAD_REQUEST);
    if (file.replacement != nullptr)
        return create_member(file, *file.replacement);
    return create_file(file, only_when_missing);
}

}  // namespace

int rt_file_create(rt::FileDecl& file) {
    return rt::files::report(create(file, false));
}

int rt_file_create_missing(rt::FileDecl& file) {
    return rt::files::report(create(file, true));
}

bool rt_file_in_use(const rt::FileDecl& file) {
    if (file.state)
        return false;
    // Only a regular file is opened: never a link, and never anything whose
    // opening could wait or act (a pipe, a device). Nothing is read from it.
    const std::string path = rt::files::data_file_path(file);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
