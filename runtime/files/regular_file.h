// Opening a file of the data folder only when it is a regular file there.
//
// A data file and the files beside it are the user's records. A link would
// make every read, write, lock and removal act on whatever it leads to (a
// file of another folder, a system file when run as root); a folder, a pipe
// or a device would make an open wait or act. So a name is looked at with
// lstat before anything opens it, opened without following a link, and the
// opened descriptor is checked to be the regular file that was looked at.
#pragma once

#include <sys/stat.h>

#include <string>

#include "runtime/files/result.h"

namespace rt::files {

// Opens name (a plain name in the working directory) with the open flags
// given (O_RDONLY or O_RDWR; O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added)
// when it is a regular file. Gives RT_OK with fd set and info its status;
// RT_FILE_NOT_FOUND when there is no such name; RT_ACCESS_DENIED with the
// cause "not a regular file" for a link (even one that leads nowhere), a
// folder, a pipe, a socket or a device, which is never opened; another code
// when the open fails. On failure fd is -1. Changes nothing.
[[nodiscard]] Result open_regular(const std::string& name, int flags, int& fd, struct stat& info);

}  // namespace rt::files
