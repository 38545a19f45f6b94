// Runs a piece of a test in a forked child process, for code that ends the
// process (rt_halt) or that must hold a lock in another process.
//
// run_in_child forks; the child runs the function with its standard error
// captured, then exits with status 0 if the function returned. The parent
// waits and gets the child's exit status (-1 when it did not exit normally,
// e.g. killed by a signal) and everything it wrote to standard error.
//
// Permissions hold only for an ordinary user: root writes through them. A
// child that must meet them calls drop_privileges first: run as root, it
// becomes the user "nobody" (65534), or ends at once with NO_ORDINARY_USER
// when it cannot; run as an ordinary user, it stays as it is.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

struct ChildResult {
    int exit_status = -1;
    std::string standard_error;
};

ChildResult run_in_child(const std::function<void()>& body);

constexpr int NO_ORDINARY_USER = 99;

void drop_privileges();

}  // namespace testing_support
