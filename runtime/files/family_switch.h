// The family being replaced (files.h, "Replacing files as one family"): what
// the other services ask of it about a member, and what they tell it.
//
// At most one replacement runs in a process, from rt_file_replace_begin until
// its switch, a failed create or a halt. The folder, the old files and the
// record it holds are described in switch_record.h.
#pragma once

#include <string>

#include "runtime/files/files.h"

namespace rt::files {

// Whether the file is a member of the running replacement.
bool replacing(const FileDecl& file);
// The name a member is opened and created under: its new file's.
std::string member_path(const FileDecl& file);
// After a member's create made its new file.
void note_created(const FileDecl& file);
// After a write to a member failed: keeps the first such failure (the error
// state as it is now) for the switch. Nothing for a file that is no member.
void note_failure(const FileDecl& file);
// Before a file that is no member is opened or created: settles a switch a
// crash cut off (switch_record.h) unless a replacement runs in this process.
[[nodiscard]] int settle_before_open();
// Ends the running replacement as failed: closes the members, removes their
// new files and the record, and lets go of the old files and the folder. The
// error state stays as it is.
void discard_replacement();

}  // namespace rt::files
