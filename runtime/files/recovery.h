// Playing back a crash's journal only when the result is the file's own.
//
// A hot rollback journal beside a data file is part of the file: it holds
// the pages a batch cut short by a crash had changed. SQLite would play any
// journal found beside the file back into it, whatever it holds: pages of
// another file, a "pages before" count that cuts the file short, the pages of
// a file of the same name from another folder. So the journal is played back
// on a private copy of the file first (in a new folder of the temporary
// directory that only this user can enter), and the result is applied to the
// file only when the copy comes out a sound data file of the declaration
// (schema, stored declaration, every page checked) that keeps the identity
// the file had before (identity.h; none for a file made before identities).
// Otherwise the file and its journal stay exactly as they are.
//
// Applying writes the pages where the result differs, syncs the file, then
// removes the journal and syncs the folder. Cut short by a crash, the journal
// is still there and plays back to the same result from any mix of old and
// new pages, so the next open recovers the same way. Where the journal cannot
// be removed (a folder that takes no change) its header is zeroed, which
// SQLite reads as a finished transaction, and the journal stays.
//
// Costs a copy of the file and of its journal, and a full check of the copy:
// it runs only after a crash.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/files/files.h"

namespace rt::files {

// Recovers the hot journal of the data file at path, whose descriptor fd is
// open read/write and locked exclusively, with pages of page_size bytes.
// Gives RT_OK when the journal's result was the file's own and is now the
// file's content; RT_FILE_INVALID when it was not, and then nothing at all
// has been written; another code when the recovery could not be done (no room
// for the copy, a write to the file failed; a journal removed after the file
// was written is left for the next open). Sets the runtime error state.
[[nodiscard]] int recover_journal(const std::string& path, int fd, uint32_t page_size,
                                  const FileDecl& file);

}  // namespace rt::files
