// The record of a family switch, and the settling of a switch a crash cut off.
//
// While files are replaced as one family (files.h) the data folder holds a
// small record, SWITCH_RECORD, naming the family's files. Its phase says
// what a crash left:
//   BUILDING  - the new files are being made under their ".new" names and
//               the old files are untouched: settling removes the new files.
//   SWITCHING - every new file is complete and durable and the renames have
//               begun: settling renames each new file still there into place
//               (its old file's journal goes with the old file).
// The record is written with one write before any new file is made, so a
// kill leaves it whole or empty; it is not synced then: if a power loss takes
// it, the new files left behind are removed by the next replacement of the
// family. Its phase becomes SWITCHING by one write of a few bytes over the
// phase word, in the record's first sector, which is then synced with the
// folder (which makes the new files' names durable too), all before the first
// rename. The record needs no new room on the disk after its first write, so
// a disk filled by the new files cannot keep a complete family from its
// switch.
//
// The folder lock. A replacement holds an exclusive lock on the data folder
// from its checks to its end, and settling takes it too, so a record that a
// running replacement owns is never settled under it.
#pragma once

#include <string>
#include <vector>

namespace rt::files {

inline constexpr const char* SWITCH_RECORD = "files.switch";

// The name a member's new file is made under, beside name.
std::string new_name(const std::string& name);

// Locks the data folder exclusively without waiting: RT_OK with fd set (the
// lock is held until fd is closed), RT_ACCESS_DENIED while another process
// holds it, or another code when the folder cannot be opened.
[[nodiscard]] int lock_folder(int& fd);

// Writes the BUILDING record for the files named (names in the data folder,
// without a folder part), in place of whatever lay under its name. The
// caller holds the folder lock.
[[nodiscard]] int write_switch_record(const std::vector<std::string>& names);
// Turns the record's phase to SWITCHING and makes it durable, the folder with
// it. The caller holds the folder lock.
[[nodiscard]] int mark_switching();
// Removes the record; the caller holds the folder lock.
void remove_switch_record();

// Syncs the data folder: its names are durable afterwards.
[[nodiscard]] int sync_folder();
// Syncs the file named, following no link: its content is durable afterwards.
// Closing the descriptor it opens drops any POSIX lock this process holds on
// the file, so the file's connection must be closed by then.
[[nodiscard]] int sync_file(const std::string& name);

// Removes a file's sidecars (its journal, log and shared memory files), and
// renames new_name(name) over name. Gives the failing step's code.
[[nodiscard]] int put_in_place(const std::string& name);

// When the data folder holds a record and no replacement runs, finishes or
// undoes the switch it records (see the phases) and removes it. A record
// that is not one of ours (not in the record's form, or naming a file outside
// the folder) is left alone, unless it is empty (a BUILDING record cut off
// by a kill between its creation and its write, or whose bytes a power loss
// took), which is removed. One look at the folder when
// there is no record. REQUIRES: no replacement runs in this process. Gives
// RT_OK, or the code of the step that failed (the record then stays for the
// next try).
[[nodiscard]] int settle_interrupted_switch();
// The same, for a caller that holds the folder lock already.
[[nodiscard]] int settle_locked();

}  // namespace rt::files
