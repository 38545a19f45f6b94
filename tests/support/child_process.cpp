/*
 * Runs a function in a forked child and hands back what it wrote to standard error and its exit
 * status.
 */
#include "tests/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

ChildResult run_in_child(const std::function<void()>& body) {
    ChildResult result;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return result;
    pid_t pid = fork();
    if (pid < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return result;
    }
    if (pid == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[1]);
        body();
        _exit(0);
    }
    // While the parent held this end open, read would never report end of file.
    close(pipe_fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        result.standard_error.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}

void drop_privileges() {
    constexpr uid_t NOBODY = 65534;
    // The group goes first, because setgid would be refused once root is given up.
    if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
        _exit(NO_ORDINARY_USER);
}

}  // namespace testing_support
