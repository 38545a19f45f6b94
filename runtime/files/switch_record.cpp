#include "runtime/files/switch_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string_view>

#include "runtime/core/errors.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {
namespace {

enum class Phase { BUILDING, SWITCHING };

constexpr std::string_view FIRST_LINE = "relation files switch 1";
constexpr std::string_view LAST_LINE = "end";
// The second line. Both words have the same length, so that one overwrites
// the other in place.
constexpr std::string_view BUILDING_WORD = "building";
constexpr std::string_view SWITCHING_WORD = "renaming";
static_assert(BUILDING_WORD.size() == SWITCHING_WORD.size());
// Far more than eleven names take; anything longer is not a record of ours.
constexpr off_t LARGEST_RECORD = 64 * 1024;

std::string building_record(const std::vector<std::string>& names) {
    std::string text(FIRST_LINE);
    text += '\n';
    text += BUILDING_WORD;
    text += '\n';
    for (const std::string& name : names) text += name + '\n';
    text += LAST_LINE;
    text += '\n';
    return text;
}

// A name the record may hold: a file of the data folder itself.
bool plain_name(const std::string& name) {
    return !name.empty() && name.size() < 256 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name != "." && name != "..";
}

// Parses a record; false when the text is not one that write_switch_record makes.
bool parse_record(const std::string& text, Phase& phase, std::vector<std::string>& names) {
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
    names.clear();
    while (std::getline(lines, line)) {
        if (line == LAST_LINE)
            return lines.peek() == std::char_traits<char>::eof();
        if (!plain_name(line))
            return false;
        names.push_back(line);
    }
    return false;
}

// Reads the record: RT_OK with its text, RT_FILE_NOT_FOUND, RT_FILE_INVALID
// for something under its name that is not a regular file of a record's size,
// or another code.
int read_record(std::string& text) {
    int fd = open(SWITCH_RECORD, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? report_errno(EISDIR) : report_errno(errno);
    struct stat info {};
    int code = RT_OK;
    if (fstat(fd, &info) != 0)
        code = report_errno(errno);
    else if (!S_ISREG(info.st_mode) || info.st_size > LARGEST_RECORD)
        code = report_errno(EISDIR);
    if (code == RT_OK) {
        text.assign(static_cast<std::size_t>(info.st_size), '\0');
        ssize_t got = pread(fd, text.data(), text.size(), 0);
        code =
            got == static_cast<ssize_t>(text.size()) ? RT_OK : report_errno(got < 0 ? errno : EIO);
    }
    close(fd);
    return code == RT_OK ? report_errno(0) : code;
}

int write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? errno : EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// Removes path when it is there; a missing file is no failure.
int remove_if_there(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// Opens name read-only with the extra open flags given and syncs it.
int sync_opened(const char* name, int flags) {
    int fd = open(name, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return report_errno(errno);
    int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return report_errno(error);
}

}  // namespace

std::string new_name(const std::string& name) {
    return name + ".new";
}

int lock_folder(int& fd) {
    fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return report_errno(errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        fd = -1;
        return report_errno(error);
    }
    return report_errno(0);
}

int write_switch_record(const std::vector<std::string>& names) {
    // One write, which a kill cannot cut in two: a record cut off is empty.
    int error = remove_if_there(SWITCH_RECORD);
    int fd = error == 0
                 ? open(SWITCH_RECORD, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)
                 : -1;
    if (fd < 0)
        return report_errno(error != 0 ? error : errno);
    error = write_all(fd, building_record(names));
    close(fd);
    if (error != 0) {
        unlink(SWITCH_RECORD);
        return report_errno(error);
    }
    return report_errno(0);
}

int mark_switching() {
    int fd = open(SWITCH_RECORD, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return report_errno(errno);
    const off_t at = static_cast<off_t>(FIRST_LINE.size() + 1);
    ssize_t wrote = pwrite(fd, SWITCHING_WORD.data(), SWITCHING_WORD.size(), at);
    int error = wrote == static_cast<ssize_t>(SWITCHING_WORD.size()) ? 0 : wrote < 0 ? errno : EIO;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    close(fd);
    return error == 0 ? sync_folder() : report_errno(error);
}

void remove_switch_record() {
    unlink(SWITCH_RECORD);
}

int sync_folder() {
    return sync_opened(".", O_DIRECTORY);
}

int sync_file(const std::string& name) {
    return sync_opened(name.c_str(), O_NOFOLLOW);
}

int put_in_place(const std::string& name) {
    // The old file's journal would be played back into the new file, and a
    // log beside it merged into it: they go with the old file, just before
    // it, once the new family is known complete. unlink removes a link
    // itself, never what it leads to.
    for (const char* suffix : SIDECAR_SUFFIXES) {
        if (int error = remove_if_there(name + suffix); error != 0)
            return report_errno(error);
    }
    if (rename(new_name(name).c_str(), name.c_str()) != 0)
        return report_errno(errno);
    return report_errno(0);
}

int settle_interrupted_switch() {
    struct stat info {};
    if (lstat(SWITCH_RECORD, &info) != 0)
        return report_errno(errno == ENOENT ? 0 : errno);
    int folder = -1;
    int code = lock_folder(folder);
    if (code == RT_ACCESS_DENIED)
        return report_errno(0);  // a replacement runs in another process: its record
    if (code == RT_OK)
        code = settle_locked();
    if (folder >= 0)
        close(folder);
    return code;
}

int settle_locked() {
    std::string text;
    if (read_record(text) != RT_OK)
        return report_errno(0);  // gone meanwhile, or not a record of ours: left alone
    Phase phase{};
    std::vector<std::string> names;
    if (!parse_record(text, phase, names)) {
        if (text.empty())
            remove_switch_record();
        return report_errno(0);
    }
    if (phase == Phase::BUILDING) {
        for (const std::string& name : names) {
            (void)remove_if_there(new_name(name));
            (void)remove_if_there(new_name(name) + SIDECAR_SUFFIXES[0]);
        }
        remove_switch_record();
        return report_errno(0);
    }
    for (const std::string& name : names) {
        struct stat info {};
        if (lstat(new_name(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;  // put in place before the crash
        if (put_in_place(name) != RT_OK)
            return rt_error_code();
    }
    if (sync_folder() != RT_OK)
        return rt_error_code();
    remove_switch_record();
    return report_errno(0);
}

}  // namespace rt::files
