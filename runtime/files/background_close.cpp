#include "runtime/files/background_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace rt::files {
namespace {

// The write end of the closing thread's pipe, and the process that started it.
struct Closer {
    int write_end = -1;
    pid_t owner = 0;
};

// Set by the thread once it runs its own code, past every allocation that
// starting a thread makes in it.
std::atomic<bool> closer_running{false};

void close_loop(int read_end) {
    closer_running.store(true);
    int fd = -1;
    while (read(read_end, &fd, sizeof fd) == sizeof fd) ::close(fd);
}

// The write end for this process; -1 when there is no thread to hand to.
int closer_for_this_process() {
    static Closer closer;
    if (closer.owner != 0)
        return closer.owner == getpid() ? closer.write_end : -1;
    closer.owner = getpid();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    try {
        std::thread(close_loop, ends[0]).detach();
    } catch (const std::system_error&) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    // A fork while the thread is still starting could leave the child an
    // allocator lock held by it: the caller waits until it runs.
    while (!closer_running.load()) std::this_thread::yield();
    closer.write_end = ends[1];
    return closer.write_end;
}

}  // namespace

void close_in_background(const std::vector<int>& fds) {
    if (fds.empty())
        return;
    const int closer = closer_for_this_process();
    for (int fd : fds) {
        // A descriptor number is far shorter than the pipe's atomic write.
        if (closer < 0 || write(closer, &fd, sizeof fd) != sizeof fd)
            ::close(fd);
    }
}

}  // namespace rt::files
