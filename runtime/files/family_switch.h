// The family being replaced (files.h, "Replacing files as one family"): the
// running replacement, which its FileReplacement owns, and what the other
// services ask of it about a member and tell it. A member's declaration
// points at it (FileDecl::replacement) from its begin to its end; the create,
// open and writes of a member reach it only so.
//
// At most one replacement runs in a process: it holds the data folder's lock.
// The folder, the old files and the record it holds are described in
// switch_record.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/files/files.h"
#include "runtime/files/result.h"

namespace rt::files {

class Replacement {
  public:
    Replacement() = default;
    ~Replacement();  // ends as after a failed create when still running
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // A member that was open at the switch, to be opened again at its own
    // name once in place.
    struct OpenMember {
        FileDecl* file;
        int access_mode;
    };

    // See FileReplacement::begin and switch_in; switch_in closes the members
    // and, when it gives RT_OK, lists in reopen those that were open (the
    // caller opens them). Once ended (switched in or discarded) the object
    // runs no more.
    [[nodiscard]] Result begin(std::span<FileDecl* const> files, FileDecl*& refused);
    [[nodiscard]] Result switch_in(FileDecl*& failed, std::vector<OpenMember>& reopen);
    bool running() const { return folder_ >= 0; }

    // After a member's create made its new file.
    void note_created(const FileDecl& file);
    // After a write to a member failed: keeps the first such failure for the
    // switch.
    void note_failure(const FileDecl& file, const Result& result);
    // Ends the replacement as failed: closes the members, removes their new
    // files and the record, and lets go of the old files and the folder.
    // Nothing when it is not running.
    void discard();

  private:
    struct Member {
        FileDecl* file;
        std::string name;   // in the data folder
        int old_file = -1;  // the old file, locked; -1 when there was none
        bool created = false;
    };
    // The first failed write to a member, kept for the switch with its own
    // copy of the texts (result_with keeps them only a while).
    struct Failure {
        FileDecl* file;
        int code;
        ResultTexts texts;
    };

    Member* member_of(const FileDecl& file);
    [[nodiscard]] Result check_ready(FileDecl*& failed) const;
    [[nodiscard]] Result commit_switch(FileDecl*& failed) const;
    [[nodiscard]] Result put_members_in_place(FileDecl*& failed) const;
    // Lets go of the old files and the folder, and of the members'
    // declarations: the replacement has ended.
    void end();

    std::vector<Member> members_;
    int folder_ = -1;  // the data folder, locked; -1 when not running
    std::optional<Failure> failure_;
};

// The name a member is opened and created under: its new file's.
std::string member_path(const FileDecl& file);
// Before a file that is no member is opened: settles a switch a crash cut
// off (switch_record.h) unless a replacement runs in this process. (A create
// settles under the folder's lock it takes itself.)
[[nodiscard]] Result settle_before_open();

}  // namespace rt::files
