// Closing descriptors on a thread of their own, for closes that take the
// kernel long (the last descriptor of a large removed file).
//
// One thread, started by the first call with something to close, reads
// descriptor numbers from a pipe and closes them. The call that starts it
// returns once it runs, and it never allocates from then on, so a process
// that forks without exec (as the tests' child processes do) never inherits
// a lock of the allocator's held by it. A forked child, or a call that cannot start
// the thread or write to it, closes its descriptors itself, at once.
#pragma once

#include <vector>

namespace rt::files {

// Takes ownership of fds and closes each of them soon.
void close_in_background(const std::vector<int>& fds);

}  // namespace rt::files
