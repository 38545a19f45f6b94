// The owner of a family's replacement: starts it, switches it in, and opens
// again the members that were open, at their own names.
#include <memory>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/family_switch.h"
#include "runtime/files/file_open.h"
#include "runtime/files/file_state.h"
#include "runtime/files/halt_list.h"
#include "runtime/files/sqlite_errors.h"

namespace {

// Stops at the first member that fails to open: those before it stay open, those after it stay
// closed.
rt::files::Result reopen_members(const std::vector<rt::files::Replacement::OpenMember>& reopen,
                                 rt::FileDecl*& failed) {
    for (auto [file, access_mode] : reopen) {
        failed = file;
        // The replacement must have ended by now: while file->replacement is set, open_state would
        // open the new file's name instead of the member's own.
        if (rt::files::Result opened =
                rt::files::open_state(*file, access_mode, false, file->state);
            !opened.ok())
            return opened;
        rt::files::remember_open(*file);
    }
    failed = nullptr;
    return rt::files::result_of(rt::RT_OK);
}

}  // namespace

rt::FileReplacement::FileReplacement() : replacement_(std::make_unique<files::Replacement>()) {}
// Defined here because unique_ptr needs the complete Replacement type to destroy it.
rt::FileReplacement::~FileReplacement() = default;

int rt::FileReplacement::begin(std::span<FileDecl* const> files, FileDecl*& refused) {
    return files::report(replacement_->begin(files, refused));
}

int rt::FileReplacement::switch_in(FileDecl*& failed) {
    std::vector<files::Replacement::OpenMember> reopen;
    files::Result result = replacement_->switch_in(failed, reopen);
    // Members are reopened only after a whole switch. A failure from here on leaves the new family
    // in place, with failed naming the member that did not open.
    if (result.ok())
        result = reopen_members(reopen, failed);
    return files::report(result);
}
