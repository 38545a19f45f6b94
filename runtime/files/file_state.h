// The driver's state of an open file and of an open view (internal).
//
// A FileState exists exactly while its file is open. It owns the connection
// (and with it the lock), the prepared statements, the file's own cursor and
// the list of the file's open views, whose cursors read through the same
// connection. Member order matters: statements and cursors are finalized
// before the connection closes.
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

    files::Connection connection;
    files::StatementCache cache;
    files::Cursor cursor;
    std::vector<ViewDecl*> views;
    bool in_batch = false;
    bool quickscan = false;
};

struct ViewState {
    explicit ViewState(const KeyDecl* order) : cursor(order) {}
    files::Cursor cursor;
};

}  // namespace rt
