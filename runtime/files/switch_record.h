// The record of a family switch, and the settling of a switch a crash cut off.
//
// While files are replaced as one family (files.h) the data folder holds a
// small record, SWITCH_RECORD, naming the family's files. Its phase says
// what a crash left:
//   BUILDING  - the new files are being made under their ".new" names and
//               the old files are untouched: settling removes the new files.
//   SWITCHING - every new file is complete and durable and the renames may
//               have begun: settling puts each new file still there in place
//               (its old file's journal goes with the old file), but only
//               when every one is the file the record describes.
//
// The record, in text, one item a line:
//   "relation files switch 2"       the form
//   "building" or "renaming"        the phase; both words of 8 letters, so
//                                   one overwrites the other in place
//   "<name> <old> <size> <identity> <digest>", for each member: its name in
//                                   the data folder; the identity the first
//                                   page of the file it replaces carries (32
//                                   hex digits, all zero for none or no
//                                   file); its new file's size (16 hex
//                                   digits), the identity its first page
//                                   carries (identity.h, 32 hex digits, all
//                                   zero for none) and the digest of its
//                                   bytes (digest.h, 32 hex digits); all zero
//                                   until the new file is complete
//   "end"
// It is written with one write before any new file is made, so a kill leaves
// it whole or empty; it is not synced then: a power loss that takes it leaves
// ".new" files that no record names, which the next start removes. At the
// switch the new files are synced, their facts are written over the zeros
// and synced, the folder is synced (the new files' names and the record's
// are durable), and only then the phase becomes SWITCHING by one write of
// the phase word, in the record's first sector, which is synced too. The
// record needs no new room on the disk after its first write, so a disk
// filled by the new files cannot keep a complete family from its switch.
//
// Trust. A record, a ".new" file or a file in place is only ever acted on when
// it is a regular file of the running user; a new file is put in place only
// when every file the record names matches its facts (size, identity and
// digest) and every old file still in place is the one the record was
// written over, so a record planted by someone else, left by another run or
// copied from another folder never puts a file in place. One that does not match is refused with a
// text naming the file, and nothing is renamed.
//
// The folder lock. A replacement holds an exclusive lock on the data folder
// from its checks to its end, every create of a file takes it, and settling
// takes it too, so a record that a running replacement owns is never settled
// under it, and no file the switch is about to put in place is made meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/result.h"

namespace rt::files {

inline constexpr const char* SWITCH_RECORD = "files.switch";

// What the record says of a member's new file.
struct NewFileFacts {
    int64_t size = 0;
    std::string identity;  // empty when its first page carries none
    std::string digest;    // DIGEST_BYTES (digest.h)
};

// The name a member's new file is made under, beside name.
std::string new_name(const std::string& name);

// Locks the data folder exclusively without waiting: RT_OK with fd set (the
// lock is held until fd is closed), RT_ACCESS_DENIED while another process
// holds it, or another code when the folder cannot be opened.
[[nodiscard]] Result lock_folder(int& fd);

// Writes the BUILDING record for the files named (names in the data folder,
// without a folder part), in place of whatever lay under its name, with the
// identities of the files in place now. The caller holds the folder lock.
[[nodiscard]] Result write_switch_record(const std::vector<std::string>& names);
// Syncs the new file of the member named and gives what the record says of
// it. The file's connection must be closed (sync_file).
[[nodiscard]] Result finish_new_file(const std::string& name, NewFileFacts& facts);
// Writes the facts of every member (in the record's order) into the record
// and makes it durable, the folder with it; then turns the record's phase to
// SWITCHING and makes that durable. The caller holds the folder lock.
[[nodiscard]] Result mark_switching(const std::vector<NewFileFacts>& facts);
// Puts the new files of the members named in place: removes every old
// file's sidecars (its journal, log and shared memory files), syncs the
// folder when it removed one, renames every new file over its old one, syncs the folder, then
// removes the record and syncs the folder. Gives the failing step's code,
// the record left for the next start to finish.
[[nodiscard]] Result put_family_in_place(const std::vector<std::string>& names);
// Removes the record; the caller holds the folder lock.
void remove_switch_record();

// When the data folder holds a record and no replacement runs, finishes or
// undoes the switch it records (see the phases) and removes it. A record
// that is not in the record's form is left alone, unless it is empty (a
// BUILDING record cut off by a kill between its creation and its write, or
// whose bytes a power loss took), which is removed. A record of another user,
// or a SWITCHING record one of whose files does not match it, is refused:
// RT_FILE_INVALID with a text that names the file, nothing renamed or
// removed. While another process's replacement holds the folder, a record
// there is its own: RT_ACCESS_DENIED (in use). One look at the folder when
// there is no record. REQUIRES: no replacement runs in this process. Gives
// RT_OK, or the code of the step that failed (the record then stays for the
// next try).
[[nodiscard]] Result settle_interrupted_switch();
// The same, for a caller that holds the folder lock already.
[[nodiscard]] Result settle_locked();
// After a settle at the program's start: removes the new files (".db.new",
// ".db.new-journal") of this user that no record names, left when a power
// loss took a BUILDING record's bytes. Nothing while a replacement runs.
void remove_unrecorded_new_files();

}  // namespace rt::files
