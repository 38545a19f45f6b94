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

rt::FileReplacement::FileReplacement() : replacement_(std::make_unique<files::Replacement>()) {}
rt::FileReplacement::~FileReplacement() = default;

int rt::FileReplacement::begin(std::span<FileDecl* const> files, FileDecl*& refused) {
    return replacement_->begin(files, refused);
}

int rt::FileReplacement::switch_in(FileDecl*& failed) {
    std::vector<files::Replacement::OpenMember> reopen;
    if (int code = replacement_->switch_in(failed, reopen); code != RT_OK)
        return code;
    for (auto [file, access_mode] : reopen) {
        failed = file;
        if (files::open_state(*file, access_mode, false, file->state) != RT_OK)
            return rt_error_code();
        files::remember_open(*file);
    }
    failed = nullptr;
    return files::report_code(RT_OK);
}
