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
int remove_leftover(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return report_errno(errno == ENOENT ? 0 : errno);
    if (S_ISDIR(info.st_mode))
        return report_not_regular();
    return report_errno(unlink(path.c_str()) == 0 ? 0 : errno);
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
int check_member(const std::string& name, int folder, int& old_file) {
    for (const char* suffix : SIDECAR_SUFFIXES) {
        struct stat info {};
        if (lstat((name + suffix).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return report_not_regular();
    }
    const std::string made = new_name(name);
    if (remove_leftover(made) != RT_OK || remove_leftover(made + SIDECAR_SUFFIXES[0]) != RT_OK)
        return rt_error_code();
    int fd = -1;
    struct stat opened {};
    int code = open_regular(name, O_RDWR, fd, opened);
    if (code == RT_FILE_NOT_FOUND)
        return report_errno(0);  // made anew
    if (code != RT_OK)
        return code;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        code = report_errno(errno);
    else if (!may_replace(opened, folder))
        code = report_errno(EPERM);
    if (code != RT_OK) {
        close(fd);
        return code;
    }
    old_file = fd;
    return report_errno(0);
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

int Replacement::begin(std::span<FileDecl* const> files, FileDecl*& refused) {
    refused = files.empty() ? nullptr : files.front();
    if (running() || files.empty())
        return report_code(RT_BAD_REQUEST);
    for (FileDecl* file : files) {
        refused = file;
        if (file->state)
            return report_code(RT_ALREADY_OPEN);
        if (!valid_declaration(*file))
            return report_code(RT_BAD_REQUEST);
    }
    refused = files.front();
    members_.clear();
    failure_.reset();
    int code = lock_folder(folder_);
    if (code == RT_OK)
        code = settle_locked();
    std::vector<std::string> names;
    for (FileDecl* file : files) {
        if (code != RT_OK)
            break;
        refused = file;
        members_.push_back({file, data_file_path(*file)});
        code = check_member(members_.back().name, folder_, members_.back().old_file);
        names.push_back(members_.back().name);
    }
    if (code == RT_OK) {
        refused = files.front();
        code = write_switch_record(names);
    }
    if (code != RT_OK) {
        end();  // the error state stays as the failing step set it
        return code;
    }
    static const bool registered = [] {
        register_halt_cleanup(discard_in_this_process);
        return true;
    }();
    (void)registered;
    for (Member& member : members_) member.file->replacement = this;
    in_this_process = this;
    refused = nullptr;
    return report_code(RT_OK);
}

// What keeps the new family from being switched in: a write that failed, a
// member never created or still in a batch.
int Replacement::check_ready(FileDecl*& failed) const {
    if (failure_) {
        failed = failure_->file;
        if (failure_->code == RT_DRIVER_ERROR)
            set_driver_error(failure_->driver_text, failure_->driver_code);
        else
            set_error(failure_->code, failure_->text, failure_->driver_text, failure_->driver_code);
        return failure_->code;
    }
    for (const Member& member : members_) {
        failed = member.file;
        if (!member.created)
            return report_code(RT_FILE_NOT_FOUND);
        if (member.file->state && member.file->state->in_batch)
            return report_code(RT_BAD_REQUEST);
    }
    failed = nullptr;
    return report_code(RT_OK);
}

// Makes the new family durable and records the switch: afterwards a crash
// leads to the new family.
int Replacement::commit_switch(FileDecl*& failed) const {
    std::vector<NewFileFacts> facts(members_.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        failed = members_[i].file;
        // The member is closed by now.
        if (finish_new_file(members_[i].name, facts[i]) != RT_OK)
            return rt_error_code();
    }
    failed = members_.front().file;
    if (mark_switching(facts) != RT_OK)
        return rt_error_code();
    failed = nullptr;
    return RT_OK;
}

// Puts the new files in place of the old ones. A failure leaves the record,
// so the next start finishes the switch: the box that reports it says so,
// since the old files are no longer all in place.
int Replacement::put_members_in_place(FileDecl*& failed) const {
    std::vector<std::string> names;
    for (const Member& member : members_) names.push_back(member.name);
    if (put_family_in_place(names) == RT_OK) {
        failed = nullptr;
        return RT_OK;
    }
    failed = members_.front().file;
    constexpr const char* FINISHED_LATER = "; the next start puts the new files in place";
    const int code = rt_error_code();
    if (code == RT_DRIVER_ERROR)
        set_driver_error(rt_driver_error_text() + FINISHED_LATER, rt_driver_error_code());
    else
        set_error(code, rt_error_text() + FINISHED_LATER);
    return code;
}

int Replacement::switch_in(FileDecl*& failed, std::vector<OpenMember>& reopen) {
    failed = nullptr;
    reopen.clear();
    if (!running())
        return report_code(RT_BAD_REQUEST);
    int code = check_ready(failed);
    if (code == RT_OK) {
        for (const Member& member : members_) {
            if (member.file->state)
                reopen.push_back({member.file, member.file->state->access_mode});
            close_member(*member.file);
        }
        code = commit_switch(failed);
    }
    if (code != RT_OK) {
        discard();
        return code;
    }
    code = put_members_in_place(failed);
    end();  // lets go of the old files and the folder
    if (code != RT_OK)
        reopen.clear();
    return code;
}

void Replacement::note_created(const FileDecl& file) {
    if (Member* member = member_of(file))
        member->created = true;
}

void Replacement::note_failure(const FileDecl& file) {
    Member* member = member_of(file);
    if (member == nullptr || failure_)
        return;
    failure_ = Failure{member->file, rt_error_code(), rt_error_text(), rt_driver_error_text(),
                       rt_driver_error_code()};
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

int settle_before_open() {
    return in_this_process != nullptr ? report_code(RT_OK) : settle_interrupted_switch();
}

}  // namespace rt::files

int rt_file_settle_replacement() {
    rt::files::remove_stale_copies();
    if (rt::files::settle_before_open() != rt::RT_OK)
        return rt_error_code();
    rt::files::remove_unrecorded_new_files();  // none while a replacement holds the folder
    return rt::files::report_code(rt::RT_OK);
}
