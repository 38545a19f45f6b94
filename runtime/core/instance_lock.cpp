#include "runtime/core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/core/halt.h"

namespace rt {
namespace {

// The locks held in this process, whose files rt_halt removes. Never
// destroyed: rt_halt may run from an exit handler.
std::vector<const InstanceLock*>& held_locks() {
    static auto* const locks = new std::vector<const InstanceLock*>;
    static const bool registered = [] {
        register_halt_cleanup([] {
            for (const InstanceLock* lock : *locks) lock->remove_file();
        });
        return true;
    }();
    (void)registered;
    return *locks;
}

// True when the descriptor is the file the path names now.
bool is_file_at(int descriptor, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

std::string InstanceLock::path_for(std::string_view name) {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime_dir != nullptr && *runtime_dir == '/' ? runtime_dir : "/tmp";
    return dir + "/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLock::InstanceLock(std::string_view name) : path_(path_for(name)) {
    // A holder removes its file before it lets go, so a file this opener
    // locked may already be gone from the folder: it then tries again on the
    // file now there. A few tries are enough, each needs another holder to
    // end in between.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // O_NOFOLLOW: in a shared folder such as /tmp the name could be a
        // link planted to make the program create or lock someone else's file.
        const int descriptor =
            open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (descriptor < 0)
            return;
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            close(descriptor);
            return;
        }
        if (is_file_at(descriptor, path_)) {
            descriptor_ = descriptor;
            held_locks().push_back(this);
            return;
        }
        close(descriptor);
    }
}

InstanceLock::~InstanceLock() {
    if (descriptor_ < 0)
        return;
    std::vector<const InstanceLock*>& locks = held_locks();
    locks.erase(std::remove(locks.begin(), locks.end(), this), locks.end());
    remove_file();
    close(descriptor_);
}

void InstanceLock::remove_file() const {
    // Only while the lock is held: no other instance holds this file then,
    // and one that opened it meanwhile finds it gone and tries again.
    if (descriptor_ >= 0 && is_file_at(descriptor_, path_))
        unlink(path_.c_str());
}

}  // namespace rt
