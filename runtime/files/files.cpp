// Opening and closing files and views.
#include <algorithm>

#include "runtime/core/errors.h"
#include "runtime/core/values.h"
#include "runtime/files/family_switch.h"
#include "runtime/files/file_open.h"
#include "runtime/files/halt_list.h"
#include "runtime/files/integrity.h"
#include "runtime/files/schema.h"
#include "runtime/files/sqlite_errors.h"

namespace rt {
namespace {

// Closing without touching the runtime error state, which destructors at the
// program's end may outlive.
void close_quietly(FileDecl& file) {
    files::forget_open(file);
    file.state.reset();  // closes the views, rolls back an unfinished batch, frees the lock
}

void close_quietly(ViewDecl& view) {
    std::vector<ViewDecl*>& views = view.file->state->views;
    views.erase(std::remove(views.begin(), views.end(), &view), views.end());
    view.state.reset();
}

}  // namespace

FileState::~FileState() {
    for (ViewDecl* view : views) view->state.reset();
}

FileDecl::FileDecl() = default;
FileDecl::~FileDecl() {
    // Forgotten as well as closed, so rt_halt never meets a freed declaration.
    if (state)
        close_quietly(*this);
}

ViewDecl::ViewDecl(FileDecl* f, KeyDecl* k) : file(f), order(k) {}
ViewDecl::~ViewDecl() {
    if (state)
        close_quietly(*this);
}

namespace files {

std::string data_file_path(const FileDecl& file) {
    return file.label + ".db";
}

int report_code(int code) {
    set_error(code);
    return code;
}

int open_state(FileDecl& file, int access_mode, bool accept_bad_keys,
               std::unique_ptr<FileState>& state) {
    if (!valid_declaration(file))
        return report_code(RT_BAD_REQUEST);
    // A member of a replaced family is its new file, which nobody else sees:
    // its changes need no journal on disk and no syncs (family_switch.h).
    // Any other file is opened only once a switch a crash cut off is settled.
    const bool fresh = file.replacement != nullptr;
    if (!fresh && settle_before_open() != RT_OK)
        return rt_error_code();
    auto opened = std::make_unique<FileState>(file);
    opened->access_mode = access_mode;
    opened->fresh = fresh;
    int code = opened->connection.open(fresh ? member_path(file) : data_file_path(file),
                                       access_mode, file);
    sqlite3* db = opened->connection.db();
    if (code == RT_OK && fresh)
        code = files::report_sqlite(
            db, files::execute(db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF"));
    // The checks read in one transaction, which takes and drops SQLite's lock
    // once rather than for every statement. An exclusive opener keeps it as
    // its read hold (FileState::start_hold).
    if (code == RT_OK)
        code = files::report_sqlite(db, files::execute(db, "BEGIN DEFERRED"));
    if (code == RT_OK)
        code = check_schema(db, file, opened->connection.file_size());
    // A file that was not closed cleanly has had its journal recovered by
    // now: what it holds is looked at page by page, here as on the copy.
    if (code == RT_OK && opened->connection.hot_journal())
        code = full_check(db, file);
    if (code == RT_KEY_INVALID && accept_bad_keys)
        code = report_code(RT_OK);
    opened->holds_reads = opened->connection.exclusive();
    int rc = code == RT_OK && !opened->holds_reads ? files::execute(db, "COMMIT") : SQLITE_OK;
    if (rc != SQLITE_OK)
        code = files::report_sqlite(db, rc);
    if (code != RT_OK) {
        opened.reset();  // closes and unlocks; the error state stays as set
        return code;
    }
    state = std::move(opened);
    return RT_OK;
}

}  // namespace files

}  // namespace rt

using rt::FileDecl;
using rt::ViewDecl;
using rt::files::report_code;

int rt_file_open(FileDecl& file, int access_mode) {
    if (file.state)
        return report_code(rt::RT_ALREADY_OPEN);
    int code = rt::files::open_state(file, access_mode, false, file.state);
    if (code == rt::RT_OK)
        rt::files::remember_open(file);
    return code;
}

int rt_file_open(ViewDecl& view) {
    FileDecl& file = *view.file;
    if (!file.state)
        return report_code(rt::RT_NOT_OPEN);
    if (view.state)
        return report_code(rt::RT_ALREADY_OPEN);
    bool own_key = std::find(file.keys.begin(), file.keys.end(), view.order) != file.keys.end();
    if (!own_key || !rt::clip_view(view.filter).empty())
        return report_code(rt::RT_BAD_REQUEST);
    auto state = std::make_unique<rt::ViewState>(view.order);
    // A view starts where the file's sequence stands when it is in the same order.
    if (file.state->cursor.order() == view.order)
        state->cursor.copy_position(file.state->cursor);
    view.state = std::move(state);
    file.state->views.push_back(&view);
    return report_code(rt::RT_OK);
}

int rt_file_close(FileDecl& file) {
    if (!file.state)
        return report_code(rt::RT_NOT_OPEN);
    rt::close_quietly(file);
    return report_code(rt::RT_OK);
}

int rt_file_close(ViewDecl& view) {
    if (!view.state)
        return report_code(rt::RT_NOT_OPEN);
    rt::close_quietly(view);
    return report_code(rt::RT_OK);
}

std::string rt_file_name(const FileDecl& file) {
    return rt::files::data_file_path(file);
}
