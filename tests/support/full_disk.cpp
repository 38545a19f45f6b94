#include "tests/support/full_disk.h"

namespace testing_support {

FullDisk::FullDisk(rlim_t room) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        return;
    rlimit full = saved_;
    full.rlim_cur = room;
    if (setrlimit(RLIMIT_FSIZE, &full) != 0)
        return;
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    held_ = true;
}

FullDisk::~FullDisk() {
    if (!held_)
        return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
}

}  // namespace testing_support
