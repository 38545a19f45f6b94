// Replacing files as one family: the checks before anything is written, the
// members' new files, and the switch that puts them in place together.
//
// Durability. A new file is seen by nobody before the switch, so its writes
// are neither journaled nor synced as they happen; each is synced once at the
// switch, and read once for the record's facts of it. Then the record's facts
// are synced with the folder (which makes the new files' names durable too),
// its SWITCHING phase is synced, the old files' journals are removed and the
// folder synced (when there were any), the new files are renamed over the
// old ones and the folder synced, and the record is removed and the folder
// synced once more: with eleven files, sixteen syncs a run (seventeen when
// an old file had a journal). The old files stay locked until the
// end, and are let go (their blocks freed) when the switch is whole.
#include "runtime/files/family_switch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/halt.h"
#include "runtime/files/file_open.h"
#include "runtime/files/file_state.h"
#include "runtime/files/halt_list.h"
#include "runtime/files/recovery.h"
#include "runtime/files/regular_file.h"
#include "runtime/files/schema.h"
#include "runtime/files/sidecars.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/switch_record.h"

namespace rt::files {
namespace {

// The replacement running in this process, not owned: for the halt's
// clean-up, which must remove its new files, and for the settling before a
// non-member's open, which must leave its record alone. Null when none runs.
Replacement* in_this_process = nullptr;

// Removes what an earlier replacement cut short left under a new file's
// name: the folder lock says that no running replacement owns it.
Result remove_leftover(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? result_of(RT_OK) : errno_result(errno);
    if (S_ISDIR(info.st_mode))
        return not_regular_result();
    return unlink(path.c_str()) == 0 ? result_of(RT_OK) : errno_result(errno);
}

// Whether a rename may replace the file: in a folder with the sticky bit only
// the file's owner, the folder's owner or the superuser may.
bool may_replace(const struct stat& file, int folder) {
    struct stat info {};
    if (fstat(folder, &info) != 0)
        return false;
    const uid_t user = geteuid();
    return (info.st_mode & S_ISVTX) == 0 || user == 0 || file.st_uid == user || info.st_uid == user;
}

// Checks a member's names before anything is written, and locks its old file
// (old_file). Only a regular file is replaced. What lies beside it under a
// journal's or log's name goes with it at the switch (unlink removes a link
// itself, never what it leads to), so only a folder there, which cannot be
// removed so, is refused.
Result check_member(const std::string& name, int folder, int& old_file) {
    for (const char* suffix : SIDECAR_SUFFIXES) {
        struct stat info {};
        if (lstat((name + suffix).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return not_regular_result();
    }
    const std::string made = new_name(name);
    for (const std::string& leftover : {made, made + SIDECAR_SUFFIXES[0]}) {
        if (Result removed = remove_leftover(leftover); !removed.ok())
            return removed;
    }
    int fd = -1;
    struct stat opened {};
    Result result = open_regular(name, O_RDWR, fd, opened);
    if (result.code == RT_FILE_NOT_FOUND)
        return result_of(RT_OK);  // made anew
    if (!result.ok())
        return result;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = errno_result(errno);
    else if (!may_replace(opened, folder))
        result = errno_result(EPERM);
    if (!result.ok()) {
        close(fd);
        return result;
    }
    old_file = fd;
    return result;
}

void close_member(FileDecl& file) {
    if (!file.state)
        return;
    forget_open(file);
    file.state.reset();  // an unfinished batch is rolled back
}

void discard_in_this_process() {
    if (in_this_process != nullptr)
        in_this_process->discard();
}

}  // namespace

Replacement::~Replacement() {
    discard();
}

Replacement::Member* Replacement::member_of(const FileDecl& file) {
    auto found = std::find_if(members_.begin(), members_.end(),
                              [&](const Member& member) { return member.file == &file; });
    return found == members_.end() ? nullptr : &*found;
}

Result Replacement::begin(std::span<FileDecl* const> files, FileDecl*& refused) {
    refused = files.empty() ? nullptr : files.front();
    if (running() || files.empty())
        return result_of(RT_BAD_REQUEST);
    for (FileDecl* file : files) {
        refused = file;
        if (file->state)
            return result_of(RT_ALREADY_OPEN);
        if (!valid_declaration(*file))
            return result_of(RT_BAD_REQUEST);
    }
    refused = files.front();
    members_.clear();
    failure_.reset();
    Result result = lock_folder(folder_);
    if (result.ok())
        result = settle_locked();
    std::vector<std::string> names;
    for (FileDecl* file : files) {
        if (!result.ok())
            break;
        refused = file;
        members_.push_back({file, data_file_path(*file)});
        result = check_member(members_.back().name, folder_, members_.back().old_file);
        names.push_back(members_.back().name);
    }
    if (result.ok()) {
        refused = files.front();
        result = write_switch_record(names);
    }
    if (!result.ok()) {
        end();
        return result;
    }
    static const bool registered = [] {
        register_halt_cleanup(discard_in_this_process);
        return true;
    }();
    (void)registered;
    for (Member& member : members_) member.file->replacement = this;
    in_this_process = this;
    refused = nullptr;
    return result;
}

// What keeps the new family from being switched in: a write that failed, a
// member never created or still in a batch.
Result Replacement::check_ready(FileDecl*& failed) const {
    if (failure_) {
        failed = failure_->file;
        const ResultTexts& texts = failure_->texts;
        return result_with(failure_->code, texts.cause, texts.driver_text, texts.driver_code);
    }
    for (const Member& member : members_) {
        failed = member.file;
        if (!member.created)
            return result_of(RT_FILE_NOT_FOUND);
        if (member.file->state && member.file->state->in_batch)
            return result_of(RT_BAD_REQUEST);
    }
    failed = nullptr;
    return result_of(RT_OK);
}

// Makes the new family durable and records the switch: afterwards a crash
// leads to the new family.
Result Replacement::commit_switch(FileDecl*& failed) const {
    std::vector<NewFileFacts> facts(members_.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        failed = members_[i].file;
        // The member is closed by now.
        if (Result finished = finish_new_file(members_[i].name, facts[i]); !finished.ok())
            return finished;
    }
    failed = members_.front().file;
    if (Result marked = mark_switching(facts); !marked.ok())
        return marked;
    failed = nullptr;
    return result_of(RT_OK);
}

// Puts the new files in place of the old ones. A failure leaves the record,
// so the next start finishes the switch: the box that reports it says so,
// since the old files are no longer all in place.
Result Replacement::put_members_in_place(FileDecl*& failed) const {
    std::vector<std::string> names;
    for (const Member& member : members_) names.push_back(member.name);
    Result result = put_family_in_place(names);
    if (result.ok()) {
        failed = nullptr;
        return result;
    }
    failed = members_.front().file;
    constexpr const char* FINISHED_LATER = "; the next start puts the new files in place";
    const ResultTexts texts = result.texts ? *result.texts : ResultTexts{};
    if (result.code == RT_DRIVER_ERROR)
        return result_with(RT_DRIVER_ERROR, {}, texts.driver_text + FINISHED_LATER,
                           texts.driver_code);
    const std::string text = texts.cause.empty() ? error_text(result.code) : texts.cause;
    return result_with(result.code, text + FINISHED_LATER);
}

Result Replacement::switch_in(FileDecl*& failed, std::vector<OpenMember>& reopen) {
    failed = nullptr;
    reopen.clear();
    if (!running())
        return result_of(RT_BAD_REQUEST);
    Result result = check_ready(failed);
    if (result.ok()) {
        for (const Member& member : members_) {
            if (member.file->state)
                reopen.push_back({member.file, member.file->state->access_mode});
            close_member(*member.file);
        }
        result = commit_switch(failed);
    }
    if (!result.ok()) {
        discard();
        return result;
    }
    result = put_members_in_place(failed);
    end();  // lets go of the old files and the folder
    if (!result.ok())
        reopen.clear();
    return result;
}

void Replacement::note_created(const FileDecl& file) {
    if (Member* member = member_of(file))
        member->created = true;
}

void Replacement::note_failure(const FileDecl& file, const Result& result) {
    Member* member = member_of(file);
    if (member == nullptr || failure_)
        return;
    failure_ = Failure{member->file, result.code, result.texts ? *result.texts : ResultTexts{}};
}

void Replacement::discard() {
    if (!running())
        return;
    for (const Member& member : members_) {
        close_member(*member.file);
        const std::string made = new_name(member.name);
        unlink(made.c_str());
        unlink((made + SIDECAR_SUFFIXES[0]).c_str());
    }
    remove_switch_record();
    end();
}

void Replacement::end() {
    for (Member& member : members_) {
        if (member.old_file >= 0)
            close(member.old_file);
        member.old_file = -1;
        if (member.file->replacement == this)
            member.file->replacement = nullptr;
    }
    if (folder_ >= 0)
        close(folder_);
    folder_ = -1;
    if (in_this_process == this)
        in_this_process = nullptr;
}

std::string member_path(const FileDecl& file) {
    return new_name(data_file_path(file));
}

Result settle_before_open() {
    return in_this_process != nullptr ? result_of(RT_OK) : settle_interrupted_switch();
}

}  // namespace rt::files

int rt_file_settle_replacement() {
    rt::files::remove_stale_copies();
    if (rt::files::Result settled = rt::files::settle_before_open(); !settled.ok())
        return rt::files::report(settled);
    rt::files::remove_unrecorded_new_files();  // none while a replacement holds the folder
    return rt::files::report(rt::files::result_of(rt::RT_OK));
}
