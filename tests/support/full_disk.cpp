/*
 * Makes writes fail for lack of room, by a limit on file size or by a small mounted tmpfs, and
 * undoes it on destruction.
 */
#include "tests/support/full_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

FullDisk::FullDisk(rlim_t room) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        return;
    rlimit full = saved_;
    // Only the soft limit changes, so an ordinary user can raise it again afterwards.
    full.rlim_cur = room;
    if (setrlimit(RLIMIT_FSIZE, &full) != 0)
        return;
    // By default this signal ends the process; ignored, it lets the write return an error.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    held_ = true;
}

FullDisk::~FullDisk() {
    if (!held_)
        return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
}

SmallFileSystem::SmallFileSystem(std::size_t size)
    : folder_(std::filesystem::current_path().string()) {
    const std::string options = "size=" + std::to_string(size) + ",mode=0700";
    if (mount("relation-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0)
        return;
    // The working directory stays the folder beneath until it is entered
    // again by its name.
    if (chdir(folder_.c_str()) != 0) {
        umount2(folder_.c_str(), MNT_DETACH);
        return;
    }
    held_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    // The working directory must leave the mount first; entering the folder by name after
    // unmounting reaches the one beneath.
    if (!held_ || chdir("/") != 0)
        return;
    umount2(folder_.c_str(), MNT_DETACH);
    (void)!chdir(folder_.c_str());
}

}  // namespace testing_support
