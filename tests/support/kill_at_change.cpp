/*
 * Stands between the process and the C library's calls that change files: each wrapper here
 * forwards to the real function, then looks whether the working directory was concerned. If so,
 * the successful call can be counted, with a signal raised at the armed count, and can be kept in
 * a list of what was done in order. Arming and recording share one folder name, taken from the
 * working directory at that moment, so the process has to be in its folder first. Counts travel
 * between processes as text on standard error, recorded lists through a file.
 */
#include "tests/support/kill_at_change.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

long long kill_at = 0;  // 0: unarmed
// Grows only while armed, so arming with a number the run does not reach gives its total of
// changes without a kill.
long long counted = 0;
int kill_signal = SIGKILL;
std::string folder;  // the working directory when armed or recording
bool recording = false;
// Built on first use, so mkdtemp can look at it even when called before this file's own globals
// are initialised.
std::function<void()>& after_temporary_folder() {
    static std::function<void()> action;
    return action;
}
std::vector<testing_support::FileCall>& calls() {
    static std::vector<testing_support::FileCall> kept;
    return kept;
}

template <class Function>
Function real(const char* name) {
    // RTLD_NEXT looks past this definition to the next one of that name; a plain lookup could find
    // the wrapper itself and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// While this is false the wrappers forward without looking up the descriptor in /proc.
bool watching() {
    return kill_at > 0 || recording;
}

// The name in the folder of a path in_folder accepts.
std::string name_in_folder(std::string_view path) {
    if (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/')
        path.remove_prefix(folder.size() + 1);
    return std::string(path);
}

// The inode ties a call on a descriptor to its file, whatever the file is renamed to; 0 when fstat
// fails.
uint64_t inode_of(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_ino : 0;
}

void keep(testing_support::FileCall call) {
    if (recording)
        calls().push_back(std::move(call));
}

void keep_write(int fd, const void* data, ssize_t result, off64_t at) {
    // Keeps the bytes accepted, not those asked for: when 4 of 10 are written, the record holds 4.
    // A failed or empty write leaves no record.
    if (recording && result > 0)
        keep({testing_support::FileCall::WRITE, "", "", inode_of(fd), at,
              std::string(static_cast<const char*>(data), static_cast<std::size_t>(result))});
}

void keep_sync(int fd, int result) {
    struct stat info {};
    if (!recording || result != 0 || fstat(fd, &info) != 0)
        return;
    // Syncing a folder concerns its entries (names made, renamed or removed), not the contents of
    // its files, so it is kept as a kind of its own.
    if (S_ISDIR(info.st_mode))
        keep({testing_support::FileCall::SYNC_FOLDER, "", "", 0, 0, ""});
    else
        keep({testing_support::FileCall::SYNC, "", "", info.st_ino, 0, ""});
}

// Whether a path names the working directory or a file in it.
bool in_folder(std::string_view path) {
    if (path == folder)
        return true;
    // With folder "/tmp/a", "/tmp/a/x.db" becomes "x.db" and is accepted, "/tmp/a/b/x" leaves
    // "b/x" and is refused, and "/tmp/ab" is refused because no slash follows the prefix. A
    // relative path is taken as starting from the folder, so the process must stay in it.
    if (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/')
        path.remove_prefix(folder.size() + 1);
    else if (path.starts_with("/"))
        return false;
    return path.find('/') == std::string_view::npos;
}

// Whether a descriptor is open on the working directory or a file in it. A
// descriptor that is no file (a pipe, a socket, the event loop's eventfd)
// reads as a name without a folder ("anon_inode:[eventfd]"): never counted,
// since how often the event loop wakes itself varies from run to run.
bool fd_in_folder(int fd) {
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t size = readlink(link, target, sizeof target - 1);
    // readlink adds no terminating zero, so the size it gave bounds the text.
    return size > 0 && target[0] == '/' &&
           in_folder(std::string_view(target, static_cast<std::size_t>(size)));
}

// Counts a call that succeeded on the folder, and kills at the armed one.
template <class Result>
Result counted_if(Result result, bool in) {
    // Armed with 3, two changes pass and the signal comes after the third has taken effect, before
    // its caller sees the result. Failed calls (-1) do not advance the count.
    if (kill_at > 0 && result >= 0 && in && ++counted == kill_at)
        raise(kill_signal);
    return result;
}

// After an fsync or fdatasync of fd that gave result.
int synced(int fd, int result) {
    if (!watching())
        return result;
    const bool in = fd_in_folder(fd);
    if (in)
        keep_sync(fd, result);
    return counted_if(result, in);
}

// The mode an open's flags call for, from its variable arguments.
mode_t mode_argument(int flags, va_list arguments) {
    // O_TMPFILE contains the bit of O_DIRECTORY, so all its bits are compared; otherwise opening a
    // folder would read a mode that was not passed.
    const bool given = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return given ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Opens are not changes a kill is placed after; a recording keeps those that
// make or empty a file.
int opened(const char* path, int flags, mode_t mode) {
    static auto forward = real<int (*)(const char*, int, ...)>("open64");
    const bool watched = recording && in_folder(path) && (flags & (O_CREAT | O_TRUNC)) != 0;
    struct stat before {};
    // Has to be asked before the open, which may itself make the file.
    const bool existed = watched && lstat(path, &before) == 0;
    int fd = forward(path, flags, mode);
    if (watched && fd >= 0) {
        // A new file opened with O_TRUNC is kept as CREATE alone; an existing one opened without
        // O_TRUNC leaves no record.
        if (!existed)
            keep(
                {testing_support::FileCall::CREATE, name_in_folder(path), "", inode_of(fd), 0, ""});
        else if ((flags & O_TRUNC) != 0)
            keep({testing_support::FileCall::TRUNCATE, "", "", inode_of(fd), 0, ""});
    }
    return fd;
}

}  // namespace

namespace testing_support {

// Counting restarts here, so n is relative to this call: 1 means the next change, 0 disarms.
void arm_kill_at(long long n, int signal) {
    char cwd[PATH_MAX];
    folder = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    counted = 0;
    kill_at = n;
    kill_signal = signal;
}

long long changes_counted() {
    return counted;
}

void after_next_temporary_folder(const std::function<void()>& action) {
    after_temporary_folder() = action;
}

void start_recording() {
    char cwd[PATH_MAX];
    folder = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    calls().clear();
    recording = true;
}

std::vector<FileCall> recorded_calls() {
    recording = false;
    return std::move(calls());
}

void save_calls(const std::string& path, const std::vector<FileCall>& kept) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const FileCall& call : kept) {
        // Sizes come before the texts, so names and bytes may hold blanks, newlines or zeros:
        // "a.db", "" and "xyz" give sizes 4 0 3, then "a.dbxyz".
        out << call.kind << ' ' << call.file << ' ' << call.at << ' ' << call.name.size() << ' '
            << call.to.size() << ' ' << call.bytes.size() << '\n'
            << call.name << call.to << call.bytes;
    }
}

std::vector<FileCall> load_calls(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<FileCall> kept;
    int kind = 0;
    FileCall call;
    std::size_t sizes[3] = {};
    // Exactly one newline is taken after the sizes, so bytes that begin with white space survive.
    while (in >> kind >> call.file >> call.at >> sizes[0] >> sizes[1] >> sizes[2] &&
           in.get() == '\n') {
        call.kind = static_cast<FileCall::Kind>(kind);
        for (auto [text, size] : {std::pair{&call.name, sizes[0]}, std::pair{&call.to, sizes[1]},
                                  std::pair{&call.bytes, sizes[2]}}) {
            text->assign(size, '\0');
            in.read(text->data(), static_cast<std::streamsize>(size));
        }
        kept.push_back(call);
    }
    return kept;
}

void tell_changes() {
    std::fprintf(stderr, "changes %lld\n", counted);
}

long long changes_told(const std::string& standard_error) {
    // The last report wins; 8 is the length of "changes ", and stoll stops at the newline after
    // the number.
    const std::size_t at = standard_error.rfind("changes ");
    return at == std::string::npos ? -1 : std::stoll(standard_error.substr(at + 8));
}

}  // namespace testing_support

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static auto forward = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (!watching())
        return forward(fd, data, size);
    const bool in = fd_in_folder(fd);
    // Read before forwarding, since the write moves the position.
    const off64_t at = in && recording ? lseek64(fd, 0, SEEK_CUR) : 0;
    ssize_t result = forward(fd, data, size);
    if (in)
        keep_write(fd, data, result, at);
    return counted_if(result, in);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static auto forward = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    ssize_t result = forward(fd, data, size, offset);
    if (!watching())
        return result;
    const bool in = fd_in_folder(fd);
    if (in)
        keep_write(fd, data, result, offset);
    return counted_if(result, in);
}

// Goes through pwrite64, so one write counts once.
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    return pwrite64(fd, data, size, offset);
}

int fsync(int fd) {
    static auto forward = real<int (*)(int)>("fsync");
    return synced(fd, forward(fd));
}

int fdatasync(int fd) {
    static auto forward = real<int (*)(int)>("fdatasync");
    return synced(fd, forward(fd));
}

int ftruncate64(int fd, off64_t length) noexcept {
    static auto forward = real<int (*)(int, off64_t)>("ftruncate64");
    int result = forward(fd, length);
    if (!watching())
        return result;
    const bool in = fd_in_folder(fd);
    // Here the record's position field carries the new length.
    if (in && result == 0)
        keep({testing_support::FileCall::TRUNCATE, "", "", inode_of(fd), length, ""});
    return counted_if(result, in);
}

int ftruncate(int fd, off_t length) noexcept {
    return ftruncate64(fd, length);
}

int rename(const char* from, const char* to) noexcept {
    static auto forward = real<int (*)(const char*, const char*)>("rename");
    int result = forward(from, to);
    if (!watching())
        return result;
    // Either end suffices, since moving a file in or out changes the folder too.
    const bool in = in_folder(from) || in_folder(to);
    if (in && result == 0)
        keep({testing_support::FileCall::RENAME, name_in_folder(from), name_in_folder(to), 0, 0,
              ""});
    return counted_if(result, in);
}

int unlink(const char* path) noexcept {
    static auto forward = real<int (*)(const char*)>("unlink");
    int result = forward(path);
    if (!watching())
        return result;
    // Compares text alone, so it works though the file is already gone.
    const bool in = in_folder(path);
    if (in && result == 0)
        keep({testing_support::FileCall::UNLINK, name_in_folder(path), "", 0, 0, ""});
    return counted_if(result, in);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened(path, flags, mode);
}

// The same call as open64: both forward to the C library's open64 (opened).
int open(const char* path, int flags, ...) __attribute__((alias("open64")));

char* mkdtemp(char* pattern) noexcept {
    static auto forward = real<char* (*)(char*)>("mkdtemp");
    char* made = forward(pattern);
    if (made != nullptr && after_temporary_folder()) {
        // Taken out and cleared before it runs, so an action that makes a temporary folder does
        // not start itself again, and one it registers stays for the next call.
        const std::function<void()> action = std::move(after_temporary_folder());
        after_temporary_folder() = nullptr;
        action();
    }
    return made;
}

}  // extern "C"
