// Permissions hold only for an ordinary user: root writes through them. A
// child process that must meet them calls drop_privileges first: run as root,
// it becomes the user "nobody" (65534), and ends at once with status 99 when
// it cannot; run as an ordinary user, it stays as it is.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace reliability {

inline void drop_privileges() {
    constexpr uid_t NOBODY = 65534;
    if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
        _exit(99);
}

}  // namespace reliability
