#include "runtime/core/halt.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rt {
namespace {

// Never destroyed: rt_halt may run from an exit handler, after the statics
// made later than its registration are gone.
std::vector<std::function<void()>>& cleanups() {
    static auto* const list = new std::vector<std::function<void()>>;
    return *list;
}

}  // namespace

void register_halt_cleanup(std::function<void()> cleanup) {
    cleanups().push_back(std::move(cleanup));
}

}  // namespace rt

void rt_halt(int status, std::string_view reason) {
    for (auto& cleanup : rt::cleanups()) cleanup();
    std::string line(reason);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit, not exit: the window toolkit's objects are still alive and must
    // not be torn down by static destructors; the data files are already closed.
    _exit(status);
}
