#include "runtime/files/halt_list.h"

#include <algorithm>
#include <vector>

#include "runtime/core/halt.h"
#include "runtime/files/background_close.h"
#include "runtime/files/file_state.h"

namespace rt::files {
namespace {

// Never destroyed: declarations with static storage forget themselves in
// their destructors, which may run after this function's statics are gone.
std::vector<FileDecl*>& held_files() {
    static auto* files = new std::vector<FileDecl*>;
    return *files;
}

// Never destroyed, as the list of open files.
std::vector<int>& replaced_files() {
    static auto* fds = new std::vector<int>;
    return *fds;
}

void close_all() {
    // Closing forgets each file, so walk a copy.
    std::vector<FileDecl*> files = held_files();
    for (FileDecl* file : files) rt_file_close(*file);
}

}  // namespace

void remember_open(FileDecl& file) {
    static const bool registered = [] {
        register_halt_cleanup(close_all);
        return true;
    }();
    (void)registered;
    held_files().push_back(&file);
}

void forget_open(FileDecl& file) {
    std::vector<FileDecl*>& files = held_files();
    files.erase(std::remove(files.begin(), files.end(), &file), files.end());
}

void keep_replaced(int fd) {
    replaced_files().push_back(fd);
}

void release_replaced_when_quiet() {
    const std::vector<FileDecl*>& files = held_files();
    if (std::any_of(files.begin(), files.end(),
                    [](const FileDecl* file) { return file->state && file->state->in_batch; }))
        return;
    std::vector<int> fds;
    fds.swap(replaced_files());
    close_in_background(fds);
}

}  // namespace rt::files
