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

struct Member {
    FileDecl* file;
    std::string name;   // in the data folder
    int old_file = -1;  // the old file, locked; -1 when there was none
    bool created = false;
};

// An error state kept for later.
struct Failure {
    FileDecl* file;
    int code;
    std::string text;
    std::string driver_text;
    std::string driver_code;
};

struct Replacement {
    Replacement() = default;
    ~Replacement() {
        for (const Member& member : members) {
            if (member.old_file >= 0)
                close(member.old_file);
        }
        if (folder >= 0)
            close(folder);
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    std::vector<Member> members;
    int folder = -1;  // the data folder, locked
    std::optional<Failure> failure;
};

// The running replacement, its one owner from its begin to its end; null
// when none runs.
std::unique_ptr<Replacement> running;

Member* member_of(const FileDecl& file) {
    if (running == nullptr)
        return nullptr;
    auto found = std::find_if(running->members.begin(), running->members.end(),
                              [&](const Member& member) { return member.file == &file; });
    return found == running->members.end() ? nullptr : &*found;
}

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

// Checks a member's names before anything is written, and locks its old file.
// Only a regular file is replaced. What lies beside it under a journal's or
// log's name goes with it at the switch (unlink removes a link itself, never
// what it leads to), so only a folder there, which cannot be removed so, is
// refused.
int check_member(Member& member, int folder) {
    for (const char* suffix : SIDECAR_SUFFIXES) {
        struct stat info {};
        if (lstat((member.name + suffix).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return report_not_regular();
    }
    const std::string made = new_name(member.name);
    if (remove_leftover(made) != RT_OK || remove_leftover(made + SIDECAR_SUFFIXES[0]) != RT_OK)
        return rt_error_code();
    int fd = -1;
    struct stat opened {};
    int code = open_regular(member.name, O_RDWR, fd, opened);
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
    member.old_file = fd;
    return report_errno(0);
}

void close_member(FileDecl& file) {
    if (!file.state)
        return;
    forget_open(file);
    file.state.reset();  // an unfinished batch is rolled back
}

// What keeps the new family from being switched in: a write that failed, a
// member never created or still in a batch.
int check_ready(const Replacement& replacement, FileDecl*& failed) {
    if (const std::optional<Failure>& failure = replacement.failure) {
        failed = failure->file;
        if (failure->code == RT_DRIVER_ERROR)
            set_driver_error(failure->driver_text, failure->driver_code);
        else
            set_error(failure->code, failure->text, failure->driver_text, failure->driver_code);
        return failure->code;
    }
    for (const Member& member : replacement.members) {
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
int commit_switch(const Replacement& replacement, FileDecl*& failed) {
    std::vector<NewFileFacts> facts(replacement.members.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        failed = replacement.members[i].file;
        // The member is closed by now.
        if (finish_new_file(replacement.members[i].name, facts[i]) != RT_OK)
            return rt_error_code();
    }
    failed = replacement.members.front().file;
    if (mark_switching(facts) != RT_OK)
        return rt_error_code();
    failed = nullptr;
    return RT_OK;
}

// Puts the new files in place of the old ones. A failure leaves the record,
// so the next start finishes the switch: the box that reports it says so,
// since the old files are no longer all in place.
int put_members_in_place(const Replacement& replacement, FileDecl*& failed) {
    std::vector<std::string> names;
    for (const Member& member : replacement.members) names.push_back(member.name);
    if (put_family_in_place(names) == RT_OK) {
        failed = nullptr;
        return RT_OK;
    }
    failed = replacement.members.front().file;
    constexpr const char* FINISHED_LATER = "; the next start puts the new files in place";
    const int code = rt_error_code();
    if (code == RT_DRIVER_ERROR)
        set_driver_error(rt_driver_error_text() + FINISHED_LATER, rt_driver_error_code());
    else
        set_error(code, rt_error_text() + FINISHED_LATER);
    return code;
}

}  // namespace

bool replacing(const FileDecl& file) {
    return member_of(file) != nullptr;
}

std::string member_path(const FileDecl& file) {
    return new_name(data_file_path(file));
}

int settle_before_open() {
    return running != nullptr ? report_code(RT_OK) : settle_interrupted_switch();
}

void note_created(const FileDecl& file) {
    if (Member* member = member_of(file))
        member->created = true;
}

void note_failure(const FileDecl& file) {
    Member* member = member_of(file);
    if (member == nullptr || running->failure)
        return;
    running->failure = Failure{member->file, rt_error_code(), rt_error_text(),
                               rt_driver_error_text(), rt_driver_error_code()};
}

void discard_replacement() {
    const std::unique_ptr<Replacement> ended = std::move(running);
    if (!ended)
        return;
    for (const Member& member : ended->members) {
        close_member(*member.file);
        const std::string made = new_name(member.name);
        unlink(made.c_str());
        unlink((made + SIDECAR_SUFFIXES[0]).c_str());
    }
    remove_switch_record();
}

}  // namespace rt::files

using rt::FileDecl;
using rt::files::report_code;

int rt_file_replace_begin(std::span<FileDecl* const> files, FileDecl*& refused) {
    refused = files.empty() ? nullptr : files.front();
    if (rt::files::running != nullptr || files.empty())
        return report_code(rt::RT_BAD_REQUEST);
    for (FileDecl* file : files) {
        refused = file;
        if (file->state)
            return report_code(rt::RT_ALREADY_OPEN);
        if (!rt::files::valid_declaration(*file))
            return report_code(rt::RT_BAD_REQUEST);
    }
    refused = files.front();
    auto replacement = std::make_unique<rt::files::Replacement>();
    if (rt::files::lock_folder(replacement->folder) != rt::RT_OK ||
        rt::files::settle_locked() != rt::RT_OK)
        return rt_error_code();
    std::vector<std::string> names;
    for (FileDecl* file : files) {
        refused = file;
        replacement->members.push_back({file, rt::files::data_file_path(*file)});
        if (rt::files::check_member(replacement->members.back(), replacement->folder) != rt::RT_OK)
            return rt_error_code();
        names.push_back(replacement->members.back().name);
    }
    refused = files.front();
    if (rt::files::write_switch_record(names) != rt::RT_OK)
        return rt_error_code();
    static const bool registered = [] {
        rt::register_halt_cleanup(rt::files::discard_replacement);
        return true;
    }();
    (void)registered;
    rt::files::running = std::move(replacement);
    refused = nullptr;
    return report_code(rt::RT_OK);
}

int rt_file_replace_switch(FileDecl*& failed) {
    failed = nullptr;
    rt::files::Replacement* replacement = rt::files::running.get();
    if (replacement == nullptr)
        return report_code(rt::RT_BAD_REQUEST);
    int code = rt::files::check_ready(*replacement, failed);
    // Members open now are opened again, at their own names, once in place.
    std::vector<std::pair<FileDecl*, int>> reopen;
    if (code == rt::RT_OK) {
        for (const rt::files::Member& member : replacement->members) {
            if (member.file->state)
                reopen.emplace_back(member.file, member.file->state->access_mode);
            rt::files::close_member(*member.file);
        }
        code = rt::files::commit_switch(*replacement, failed);
    }
    if (code != rt::RT_OK) {
        rt::files::discard_replacement();
        return code;
    }
    code = rt::files::put_members_in_place(*replacement, failed);
    rt::files::running.reset();  // lets go of the old files and the folder
    if (code != rt::RT_OK)
        return code;
    for (auto [file, access_mode] : reopen) {
        failed = file;
        if (rt::files::open_state(*file, access_mode, false, file->state) != rt::RT_OK)
            return rt_error_code();
        rt::files::remember_open(*file);
    }
    failed = nullptr;
    return report_code(rt::RT_OK);
}

int rt_file_settle_replacement() {
    rt::files::remove_stale_copies();
    if (rt::files::settle_before_open() != rt::RT_OK)
        return rt_error_code();
    rt::files::remove_unrecorded_new_files();  // none while a replacement holds the folder
    return report_code(rt::RT_OK);
}
