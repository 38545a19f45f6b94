#include "runtime/files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/core/errors.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {

Result open_regular(const std::string& name, int flags, int& fd, struct stat& info) {
    fd = -1;
    struct stat seen {};
    if (lstat(name.c_str(), &seen) != 0)
        return errno_result(errno);
    if (!S_ISREG(seen.st_mode))
        return not_regular_result();
    // Between the look and the open the name may have been replaced: the
    // open follows no link and waits for no pipe, and the descriptor must be
    // the file that was looked at.
    int opened = ::open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return errno_result(errno);
    if (fstat(opened, &info) != 0) {
        int error = errno;
        ::close(opened);
        return errno_result(error);
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
        ::close(opened);
        return not_regular_result();
    }
    fd = opened;
    return result_of(RT_OK);
}

}  // namespace rt::files
