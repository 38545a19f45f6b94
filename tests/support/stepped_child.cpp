/*
 * Runs a body in a forked child joined to its parent by a socket pair. Each report sends an
 * eight-byte value to the parent and blocks until one go byte comes back, so the two sides move in
 * step. The child is reaped in wait, which clears pid_ so that no later call signals or waits for
 * that process again.
 */
#include "tests/support/stepped_child.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace testing_support {
namespace {

// Sends without the signal a vanished peer would raise.
bool send_all(int fd, const void* data, std::size_t size) {
    return send(fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

}  // namespace

void Reporter::report(int64_t value) {
    if (!send_all(fd_, &value, sizeof value))
        return;  // the parent is gone: nobody waits for this report
    char go = 0;
    (void)!recv(fd_, &go, 1, 0);
}

SteppedChild::SteppedChild(const std::function<void(Reporter&)>& body) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ends[0]);
        Reporter reporter(ends[1]);
        body(reporter);
        _exit(0);
    }
    // While the parent still held the child's end, the child's exit would not end the stream, and
    // next would block instead of returning false.
    close(ends[1]);
    fd_ = ends[0];
    if (pid_ < 0) {
        close(fd_);
        fd_ = -1;
    }
}

SteppedChild::~SteppedChild() {
    if (pid_ > 0)
        kill_now();
    if (fd_ >= 0)
        close(fd_);
}

bool SteppedChild::next(int64_t& value) {
    return fd_ >= 0 && recv(fd_, &value, sizeof value, MSG_WAITALL) == sizeof value;
}

void SteppedChild::resume() {
    const char go = 1;
    if (fd_ >= 0)
        (void)send_all(fd_, &go, 1);
}

void SteppedChild::kill_now() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    wait();
}

int SteppedChild::wait() {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    pid_t ended = waitpid(pid_, &status, 0);
    pid_ = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
