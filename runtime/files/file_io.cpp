/*
 * Moves whole byte ranges with pread and pwrite loops, and syncs a folder or file through one
 * shared open, fsync and close. The loops give a plain error number, 0 for success; the syncs wrap
 * theirs in a Result.
 */
#include "runtime/files/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/files/sqlite_errors.h"

namespace rt::files {
namespace {

// Opens name read-only with the extra open flags given and syncs it.
Result sync_opened(const char* name, int flags) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno_result(errno);
    // Kept before close, which may overwrite errno.
    int error = fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return errno_result(error);
}

}  // namespace

int write_all(int fd, const char* bytes, std::size_t length, off_t at) {
    std::size_t done = 0;
    while (done < length) {
        // With 10 bytes for offset 100 and 4 stored, the next turn writes the other 6 at 104.
        ssize_t wrote = pwrite(fd, bytes + done, length - done, at + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // Zero bytes written sets no errno, and trying again could loop forever.
        if (wrote <= 0)
            return wrote < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

int read_all(int fd, off_t at, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        ssize_t n = pread(fd, buffer + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

Result sync_folder() {
    return sync_opened(".", O_DIRECTORY);
}

Result sync_file(const std::string& name) {
    return sync_opened(name.c_str(), O_NOFOLLOW);
}

}  // namespace rt::files
