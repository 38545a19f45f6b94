#include "tests/support/kill_at_change.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

long long kill_at = 0;  // 0: unarmed
long long counted = 0;
int kill_signal = SIGKILL;
std::string folder;  // the working directory when armed

template <class Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether a path names the working directory or a file in it.
bool in_folder(std::string_view path) {
    if (path == folder)
        return true;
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
    return size > 0 && target[0] == '/' &&
           in_folder(std::string_view(target, static_cast<std::size_t>(size)));
}

// Counts a call that succeeded on the folder, and kills at the armed one.
template <class Result>
Result counted_if(Result result, bool in) {
    if (kill_at > 0 && result >= 0 && in && ++counted == kill_at)
        raise(kill_signal);
    return result;
}

}  // namespace

namespace testing_support {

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

void tell_changes() {
    std::fprintf(stderr, "changes %lld\n", counted);
}

long long changes_told(const std::string& standard_error) {
    const std::size_t at = standard_error.rfind("changes ");
    return at == std::string::npos ? -1 : std::stoll(standard_error.substr(at + 8));
}

}  // namespace testing_support

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static auto forward = real<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t result = forward(fd, data, size);
    return kill_at > 0 ? counted_if(result, fd_in_folder(fd)) : result;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static auto forward = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    ssize_t result = forward(fd, data, size, offset);
    return kill_at > 0 ? counted_if(result, fd_in_folder(fd)) : result;
}

int fsync(int fd) {
    static auto forward = real<int (*)(int)>("fsync");
    int result = forward(fd);
    return kill_at > 0 ? counted_if(result, fd_in_folder(fd)) : result;
}

int fdatasync(int fd) {
    static auto forward = real<int (*)(int)>("fdatasync");
    int result = forward(fd);
    return kill_at > 0 ? counted_if(result, fd_in_folder(fd)) : result;
}

int ftruncate64(int fd, off64_t length) noexcept {
    static auto forward = real<int (*)(int, off64_t)>("ftruncate64");
    int result = forward(fd, length);
    return kill_at > 0 ? counted_if(result, fd_in_folder(fd)) : result;
}

int rename(const char* from, const char* to) noexcept {
    static auto forward = real<int (*)(const char*, const char*)>("rename");
    int result = forward(from, to);
    return kill_at > 0 ? counted_if(result, in_folder(from) || in_folder(to)) : result;
}

int unlink(const char* path) noexcept {
    static auto forward = real<int (*)(const char*)>("unlink");
    int result = forward(path);
    return kill_at > 0 ? counted_if(result, in_folder(path)) : result;
}

}  // extern "C"
