// The driver's state of an open file and of an open view (internal).
//
// A FileState exists exactly while its file is open. It owns the connection
// (and with it the lock), the prepared statements, the file's own cursor and
// the list of the file's open views, whose cursors read through the same
// connection. Member order matters: statements and cursors are finalized
// before the connection closes.
//
// The read hold. While a file is locked exclusively nobody else can change
// it, so between operations its connection keeps one read transaction open
// instead of letting every single seek start and end one of its own (which
// costs several system calls each). The hold is a deferred transaction that
// writes nothing: outside a batch each write is committed at once by ending
// the hold and starting it again; a batch ends the hold at its begin and
// starts it again at its end. Closing, a halt or a crash drop it with nothing
// to undo.
//
// Streams. With QUICKSCAN on, and always while the file is locked exclusively,
// the cursors' reads stream (cursor.h): a running statement stays valid
// across reads as long as nothing writes the file, and while the lock is
// exclusive only this connection can, and each of its writes stops every
// stream of the file first (stop_streams). A file under a shared lock streams
// only with QUICKSCAN on, since a running statement keeps other processes'
// writes waiting.
#pragma once

#include <vector>

#include "runtime/files/connection.h"
#include "runtime/files/cursor.h"
#include "runtime/files/files.h"
#include "runtime/files/seek.h"

namespace rt {

struct FileState {
    explicit FileState(const FileDecl& file) : cache(connection, file), cursor(nullptr) {}
    // Closes the file's open views first: their cursors use the connection.
    ~FileState();

    // Ends every running stream of the file and its views: before any write,
    // and whenever streaming is switched off.
    void stop_streams();
    // Ends every stream and finalizes every statement of the file and of its
    // views (the next reads and writes prepare theirs again): before the
    // file's schema changes, which would have each compiled again anyway, and
    // when its memory is given back.
    void finalize_statements();
    // Whether the cursors' reads may stream (see Streams).
    bool streams() const { return quickscan || holds_reads; }

    // Starts the read hold when the file holds it (holds_reads). Gives the
    // SQLite code.
    [[nodiscard]] int start_hold();
    // After a write outside a batch: commits it and starts the hold again; a
    // failed commit drops the write. Gives result, or the commit's failure when
    // result was RT_OK. Inside a batch, or without a hold, gives result unchanged
    // (the write is already final, or waits for the batch's end).
    [[nodiscard]] files::Result finish_write(files::Result result);

    files::Connection connection;
    files::StatementCache cache;
    files::Cursor cursor;
    std::vector<ViewDecl*> views;
    bool in_batch = false;
    bool quickscan = false;
    bool holds_reads = false;  // the file is locked exclusively: see the read hold
    int access_mode = 0;       // the DOS mode it was opened with
    // A replaced family's new file (family_switch.h): made by the create with
    // its key, which every append keeps, so a rebuild has nothing to do.
    bool fresh = false;
};

struct ViewState {
    explicit ViewState(const KeyDecl* order) : cursor(order) {}
    files::Cursor cursor;
};

}  // namespace rt
