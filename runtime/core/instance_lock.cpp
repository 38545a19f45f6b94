#include "runtime/core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace rt {

std::string InstanceLock::path_for(std::string_view name) {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime_dir != nullptr && *runtime_dir == '/' ? runtime_dir : "/tmp";
    return dir + "/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLock::InstanceLock(std::string_view name) {
    // O_NOFOLLOW: in a shared folder such as /tmp the name could be a link
    // planted to make the program create or lock someone else's file.
    int descriptor =
        open(path_for(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return;
    }
    descriptor_ = descriptor;
}

InstanceLock::~InstanceLock() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

}  // namespace rt
