// Playing back a crash's journal only when it is the file's own.
//
// A hot rollback journal beside a data file is part of the file: it holds
// the pages a batch cut short by a crash had changed. SQLite would play any
// journal found beside the file back into it, whatever it holds: pages of
// another file, a "pages before" count that cuts the file short, the pages of
// a copy of the file, of the file as it stood before a backup was put back.
// So the journal is judged by its own content first: one that changes
// anything must restore page 1 as this file's page 1 stood when its
// transaction began, carrying the file's identity (identity.h) and the
// file's change counter or one less. The file's side of that is read from
// its first page as it stands, never through SQLite, so a file whose
// recovery a power loss cut off (pages rewritten in part, its length already
// cut) is judged as before. A journal that plays no page back and leaves the
// file's length changes nothing and is only retired.
//
// A journal shown to be the file's own is played back on a private copy of
// the file first (in a new folder of the temporary directory, mode 0700,
// locked while in use), and the result is applied to the file only when the
// copy comes out a sound data file of the declaration (schema, stored
// declaration, every page checked) with that identity. Otherwise the file
// and its journal stay exactly as they are. A temporary directory that is
// missing, full or unwritable, or a journal that vanishes meanwhile, is a
// failure of the recovery's own (RT_DRIVER_ERROR naming the folder or the
// journal and the system's cause), never a missing file.
//
// Applying writes the pages where the result differs, syncs them, cuts the
// file to its length and syncs it, then removes the journal and syncs the
// folder. Cut short by a crash or a power loss, the journal is still there
// and plays back to the same result from any mix of old and new pages, so
// the next open recovers the same way. Where the journal cannot be removed
// (a folder that takes no change) its header is zeroed, which SQLite reads
// as a finished transaction, and the journal stays.
//
// Costs a copy of the file and of its journal, and a full check of the copy:
// it runs only after a crash.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/files/files.h"
#include "runtime/files/result.h"

namespace rt::files {

// Removes the private copy folders of this user that a recovery cut off by a
// crash left in the temporary directory (none that a running recovery holds).
void remove_stale_copies();

// Recovers the hot journal of the data file at path, whose descriptor fd is
// open read/write and locked exclusively, with pages of page_size bytes.
// Gives RT_OK when the journal's result was the file's own and is now the
// file's content; RT_FILE_INVALID when it was not, and then nothing at all
// has been written; another code when the recovery could not be done (no room
// for the copy, a write to the file failed; a journal removed after the file
// was written is left for the next open).
[[nodiscard]] Result recover_journal(const std::string& path, int fd, uint32_t page_size,
                                     const FileDecl& file);

}  // namespace rt::files
