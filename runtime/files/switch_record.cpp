#include "runtime/files/switch_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string_view>

#include "runtime/core/errors.h"
#include "runtime/files/digest.h"
#include "runtime/files/file_io.h"
#include "runtime/files/hex.h"
#include "runtime/files/identity.h"
#include "runtime/files/regular_file.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {
namespace {

enum class Phase { BUILDING, SWITCHING };

constexpr std::string_view FIRST_LINE = "relation files switch 2";
constexpr std::string_view LAST_LINE = "end";
// The second line. Both words have the same length, so that one overwrites
// the other in place.
constexpr std::string_view BUILDING_WORD = "building";
constexpr std::string_view SWITCHING_WORD = "renaming";
static_assert(BUILDING_WORD.size() == SWITCHING_WORD.size());
constexpr std::size_t SIZE_DIGITS = 16;
// Far more than eleven names take; anything longer is not a record of ours.
constexpr off_t LARGEST_RECORD = 64 * 1024;
constexpr std::size_t READ_CHUNK = 1 << 16;

struct Entry {
    std::string name;
    std::string old_identity;  // of the file in place before the switch; empty for none
    NewFileFacts facts;
};

std::string size_digits(int64_t size) {
    std::string text(SIZE_DIGITS, '0');
    auto value = static_cast<uint64_t>(size);
    for (std::size_t i = SIZE_DIGITS; i-- > 0; value >>= 4) text[i] = HEX_DIGITS[value & 0xF];
    return text;
}

std::string entry_line(const Entry& entry) {
    return entry.name + ' ' + hex(entry.old_identity, IDENTITY_BYTES) + ' ' +
           size_digits(entry.facts.size) + ' ' + hex(entry.facts.identity, IDENTITY_BYTES) + ' ' +
           hex(entry.facts.digest, DIGEST_BYTES);
}

std::string record_text(std::string_view phase, const std::vector<Entry>& entries) {
    std::string text(FIRST_LINE);
    text += '\n';
    text += phase;
    text += '\n';
    for (const Entry& entry : entries) text += entry_line(entry) + '\n';
    text += LAST_LINE;
    text += '\n';
    return text;
}

// A name the record may hold: a file of the data folder itself.
bool plain_name(const std::string& name) {
    return !name.empty() && name.size() < 256 &&
           name.find_first_of(std::string("/ \0", 3)) == std::string::npos && name != "." &&
           name != "..";
}

bool parse_entry(const std::string& line, Entry& entry) {
    std::istringstream words(line);
    std::string old_identity;
    std::string size;
    std::string identity;
    std::string digest;
    std::string digits;
    if (!(words >> entry.name >> old_identity >> size >> identity >> digest) || !words.eof() ||
        !plain_name(entry.name) || old_identity.size() != 2 * IDENTITY_BYTES ||
        !unhex(old_identity, entry.old_identity) || size.size() != SIZE_DIGITS ||
        identity.size() != 2 * IDENTITY_BYTES || digest.size() != 2 * DIGEST_BYTES ||
        !unhex(size, digits) || !unhex(identity, entry.facts.identity) ||
        !unhex(digest, entry.facts.digest) || static_cast<unsigned char>(digits[0]) > 0x7f)
        return false;
    entry.facts.size = 0;
    for (char c : digits) entry.facts.size = entry.facts.size << 8 | static_cast<unsigned char>(c);
    for (std::string* identity : {&entry.old_identity, &entry.facts.identity}) {
        if (*identity == std::string(IDENTITY_BYTES, '\0'))
            identity->clear();
    }
    return entry_line(entry) == line;
}

// Parses a record; false when the text is not one that write_switch_record makes.
bool parse_record(const std::string& text, Phase& phase, std::vector<Entry>& entries) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != FIRST_LINE || !std::getline(lines, line))
        return false;
    if (line == BUILDING_WORD)
        phase = Phase::BUILDING;
    else if (line == SWITCHING_WORD)
        phase = Phase::SWITCHING;
    else
        return false;
    entries.clear();
    while (std::getline(lines, line)) {
        if (line == LAST_LINE)
            return lines.peek() == std::char_traits<char>::eof() && !entries.empty();
        Entry entry;
        if (!parse_entry(line, entry))
            return false;
        entries.push_back(entry);
    }
    return false;
}

// The refusal of a record or of a file it names.
Result refuse(const std::string& name, const char* why) {
    return result_with(RT_FILE_INVALID, "Invalid file: " + name + " " + why);
}

// Reads the record: RT_OK with its text and owner, RT_FILE_NOT_FOUND,
// RT_FILE_INVALID for something under its name that is not a regular file
// of a record's size, or another code.
Result read_record(std::string& text, uid_t& owner) {
    int fd = -1;
    struct stat info {};
    if (Result opened = open_regular(SWITCH_RECORD, O_RDONLY, fd, info); !opened.ok())
        return opened.code == RT_ACCESS_DENIED ? refuse(SWITCH_RECORD, "is not a regular file")
                                               : opened;
    Result result;
    if (info.st_size > LARGEST_RECORD)
        result = refuse(SWITCH_RECORD, "is no switch record");
    owner = info.st_uid;
    if (result.ok()) {
        text.assign(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t got = 0;
        result = errno_result(read_all(fd, 0, text.data(), text.size(), got));
        text.resize(got);
    }
    close(fd);
    return result;
}

int write_text(int fd, const std::string& text, off_t at) {
    return write_all(fd, text.data(), text.size(), at);
}

// Removes path when it is there; a missing file is no failure.
int remove_if_there(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// Reads what the record says of the file open as fd.
Result facts_of(int fd, NewFileFacts& facts) {
    facts.identity.clear();
    Digest digest;
    std::string first;
    std::vector<char> buffer(READ_CHUNK);
    off_t at = 0;
    for (std::size_t got = buffer.size(); got == buffer.size(); at += static_cast<off_t>(got)) {
        if (int error = read_all(fd, at, buffer.data(), buffer.size(), got); error != 0)
            return errno_result(error);
        digest.add(reinterpret_cast<const unsigned char*>(buffer.data()), got);
        if (at == 0)
            first.assign(buffer.data(), got);
    }
    facts.digest = digest.digest();
    uint32_t page_size = 0;
    if (first.size() >= DATA_FILE_START_BYTES &&
        data_file_start(reinterpret_cast<const unsigned char*>(first.data()), page_size) &&
        !first_page_identity(reinterpret_cast<const unsigned char*>(first.data()),
                             std::min<std::size_t>(first.size(), page_size), facts.identity))
        facts.identity.clear();
    facts.size = at;
    return result_of(RT_OK);
}

// The identity the first page of the file named carries: empty when there is
// no such file or its first page carries none.
std::string identity_in_place(const std::string& name) {
    int fd = -1;
    struct stat info {};
    std::string identity;
    if (!open_regular(name, O_RDONLY, fd, info).ok())
        return identity;
    unsigned char start[DATA_FILE_START_BYTES] = {};
    uint32_t page_size = 0;
    if (pread(fd, start, sizeof start, 0) == static_cast<ssize_t>(sizeof start) &&
        data_file_start(start, page_size)) {
        std::vector<unsigned char> page(page_size);
        if (pread(fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size()) ||
            !first_page_identity(page.data(), page.size(), identity))
            identity.clear();
    }
    close(fd);
    return identity;
}

// Whether the file named is a regular file of this user with the facts given.
bool matches(const std::string& name, const NewFileFacts& wanted) {
    int fd = -1;
    struct stat info {};
    if (!open_regular(name, O_RDONLY, fd, info).ok())
        return false;
    NewFileFacts found;
    const bool same = info.st_uid == geteuid() && info.st_size == wanted.size &&
                      facts_of(fd, found).ok() && found.size == wanted.size &&
                      found.identity == wanted.identity && found.digest == wanted.digest;
    close(fd);
    return same;
}

bool exists(const std::string& name) {
    struct stat info {};
    return lstat(name.c_str(), &info) == 0;
}

bool owned_regular(const std::string& name) {
    struct stat info {};
    return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

// Finishes a SWITCHING record's renames, or refuses it, nothing renamed: each
// member's new file, or where it is gone (put in place before the crash) the
// file in place, must be the one the record describes.
Result finish_switch(const std::vector<Entry>& entries) {
    std::vector<std::string> waiting;
    for (const Entry& entry : entries) {
        const std::string made = new_name(entry.name);
        const bool renamed = !exists(made);
        if (!matches(renamed ? entry.name : made, entry.facts))
            return refuse(renamed ? entry.name : made, "is not the file the switch record names");
        // A record and new files copied from another folder meet old files
        // that are not the ones the record was written over. An old file
        // that is gone loses nothing when its new file takes its place.
        if (!renamed && exists(entry.name) && identity_in_place(entry.name) != entry.old_identity)
            return refuse(entry.name, "is not the file the switch record replaces");
        if (!renamed)
            waiting.push_back(entry.name);
    }
    return put_family_in_place(waiting);
}

}  // namespace

std::string new_name(const std::string& name) {
    return name + ".new";
}

Result lock_folder(int& fd) {
    fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno_result(errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        fd = -1;
        return errno_result(error);
    }
    return result_of(RT_OK);
}

Result write_switch_record(const std::vector<std::string>& names) {
    std::vector<Entry> entries;
    for (const std::string& name : names) entries.push_back({name, identity_in_place(name), {}});
    // One write, which a kill cannot cut in two: a record cut off is empty.
    int error = remove_if_there(SWITCH_RECORD);
    int fd = error == 0
                 ? open(SWITCH_RECORD, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)
                 : -1;
    if (fd < 0)
        return errno_result(error != 0 ? error : errno);
    error = write_text(fd, record_text(BUILDING_WORD, entries), 0);
    close(fd);
    if (error != 0) {
        unlink(SWITCH_RECORD);
        return errno_result(error);
    }
    return result_of(RT_OK);
}

Result finish_new_file(const std::string& name, NewFileFacts& facts) {
    int fd = -1;
    struct stat info {};
    if (Result opened = open_regular(new_name(name), O_RDONLY, fd, info); !opened.ok())
        return opened;
    Result result = fsync(fd) == 0 ? facts_of(fd, facts) : errno_result(errno);
    close(fd);
    return result;
}

Result mark_switching(const std::vector<NewFileFacts>& facts) {
    std::string text;
    uid_t owner = 0;
    Phase phase{};
    std::vector<Entry> entries;
    if (Result read = read_record(text, owner); !read.ok())
        return read;
    if (!parse_record(text, phase, entries) || entries.size() != facts.size())
        return refuse(SWITCH_RECORD, "is no switch record");
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].facts = facts[i];
    const std::string facts_text = record_text(BUILDING_WORD, entries);
    int fd = open(SWITCH_RECORD, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno_result(errno);
    // The facts first, durable with the new files' names, and then the phase:
    // a power loss in between leaves a BUILDING record, which undoes the run.
    const off_t phase_at = static_cast<off_t>(FIRST_LINE.size() + 1);
    if (facts_text.size() != text.size()) {
        close(fd);
        return refuse(SWITCH_RECORD, "is no switch record");
    }
    int error = write_text(fd, facts_text, 0);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    Result result = errno_result(error);
    if (result.ok())
        result = sync_folder();
    if (result.ok())
        result = errno_result(write_text(fd, std::string(SWITCHING_WORD), phase_at));
    if (result.ok() && fsync(fd) != 0)
        result = errno_result(errno);
    close(fd);
    return result;
}

Result put_family_in_place(const std::vector<std::string>& names) {
    // The old files' journals would be played back into the new files, and a
    // log beside one merged into it: they go with the old files, and their
    // removal is durable before any rename, so that no old journal can come
    // back beside a new file (with nothing removed there is nothing to make
    // durable). unlink removes a link itself, never what it leads to.
    bool removed = false;
    for (const std::string& name : names) {
        for (const char* suffix : SIDECAR_SUFFIXES) {
            const std::string sidecar = name + suffix;
            if (unlink(sidecar.c_str()) == 0)
                removed = true;
            else if (errno != ENOENT)
                return errno_result(errno);
        }
    }
    if (removed) {
        if (Result synced = sync_folder(); !synced.ok())
            return synced;
    }
    for (const std::string& name : names) {
        if (rename(new_name(name).c_str(), name.c_str()) != 0)
            return errno_result(errno);
    }
    // The renames durable before the record goes: a record lost first would
    // leave a family some of whose files are old. Its removal durable too, so
    // that no stale record comes back to meet a later run's new files.
    if (Result synced = sync_folder(); !synced.ok())
        return synced;
    remove_switch_record();
    return sync_folder();
}

void remove_switch_record() {
    unlink(SWITCH_RECORD);
}

Result settle_interrupted_switch() {
    struct stat info {};
    if (lstat(SWITCH_RECORD, &info) != 0)
        return errno == ENOENT ? result_of(RT_OK) : errno_result(errno);
    int folder = -1;
    Result result = lock_folder(folder);
    if (result.ok())
        result = settle_locked();
    if (folder >= 0)
        close(folder);
    return result;  // RT_ACCESS_DENIED (in use) while a replacement runs in another process
}

Result settle_locked() {
    std::string text;
    uid_t owner = 0;
    Result read = read_record(text, owner);
    if (read.code == RT_FILE_NOT_FOUND)
        return result_of(RT_OK);  // gone meanwhile
    if (!read.ok())
        return read;
    if (owner != geteuid())
        return refuse(SWITCH_RECORD, "belongs to another user");
    Phase phase{};
    std::vector<Entry> entries;
    if (!parse_record(text, phase, entries)) {
        if (text.empty())
            remove_switch_record();
        return result_of(RT_OK);  // not a record of ours: left alone
    }
    if (phase == Phase::SWITCHING)
        return finish_switch(entries);
    for (const Entry& entry : entries) {
        for (const std::string& made : {new_name(entry.name), journal_path(new_name(entry.name))}) {
            if (owned_regular(made))
                (void)remove_if_there(made);
        }
    }
    remove_switch_record();
    return sync_folder();
}

void remove_unrecorded_new_files() {
    int folder = -1;
    if (exists(SWITCH_RECORD) || !lock_folder(folder).ok())
        return;
    bool removed = false;
    if (!exists(SWITCH_RECORD)) {
        if (DIR* entries = opendir(".")) {
            while (const dirent* entry = readdir(entries)) {
                const std::string_view name = entry->d_name;
                if ((name.ends_with(".db.new") || name.ends_with(".db.new-journal")) &&
                    owned_regular(entry->d_name) && unlink(entry->d_name) == 0)
                    removed = true;
            }
            closedir(entries);
        }
    }
    if (removed)
        (void)sync_folder();
    close(folder);
}

}  // namespace rt::files
