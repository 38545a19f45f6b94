#include "runtime/files/halt_list.h"

#include <algorithm>
#include <vector>

#include "runtime/core/halt.h"

namespace rt::files {
namespace {

// Never destroyed: declarations with static storage forget themselves in
// their destructors, which may run after this function's statics are gone.
std::vector<FileDecl*>& held_files() {
    static auto* files = new std::vector<FileDecl*>;
    return *files;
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

const std::vector<FileDecl*>& open_files() {
    return held_files();
}

}  // namespace rt::files
