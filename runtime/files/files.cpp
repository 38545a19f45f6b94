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

Result open_state(FileDecl& file, int access_mode, bool accept_bad_keys,
                  std::unique_ptr<FileState>& state) {
    if (!valid_declaration(file))
        return result_of(RT_BAD_REQUEST);
    // A member of a replaced family is its new file, which nobody else sees:
    // its changes need no journal on disk and no syncs (family_switch.h).
    // Any other file is opened only once a switch a crash cut off is settled.
    const bool fresh = file.replacement != nullptr;
    if (!fresh) {
        if (Result settled = settle_before_open(); !settled.ok())
            return settled;
    }
    auto opened = std::make_unique<FileState>(file);
    opened->access_mode = access_mode;
    opened->fresh = fresh;
    Result result = opened->connection.open(fresh ? member_path(file) : data_file_path(file),
                                            access_mode, file);
    sqlite3* db = opened->connection.db();
    if (result.ok() && fresh)
        result = sqlite_result(
            db, execute(db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF"));
    // The checks read in one transaction, which takes and drops SQLite's lock
    // once rather than for every statement. An exclusive opener keeps it as
    // its read hold (FileState::start_hold).
    if (result.ok())
        result = sqlite_result(db, execute(db, "BEGIN DEFERRED"));
    if (result.ok())
        result = check_schema(db, file, opened->connection.file_size());
    // A file that was not closed cleanly has had its journal recovered by
    // now: what it holds is looked at page by page, here as on the copy.
    if (result.ok() && opened->connection.hot_journal())
        result = full_check(db, file);
    if (result.code == RT_KEY_INVALID && accept_bad_keys)
        result = result_of(RT_OK);
    opened->holds_reads = opened->connection.exclusive();
    int rc = result.ok() && !opened->holds_reads ? execute(db, "COMMIT") : SQLITE_OK;
    if (rc != SQLITE_OK)
        result = sqlite_result(db, rc);
    if (!result.ok()) {
        opened.reset();  // closes and unlocks
        return result;
    }
    state = std::move(opened);
    return result;
}

}  // namespace files

}  // namespace rt

using rt::FileDecl;
using rt::ViewDecl;
using rt::files::report;
using rt::files::result_of;

int rt_file_open(FileDecl& file, int access_mode) {
    if (file.state)
        return report(result_of(rt::RT_ALREADY_OPEN));
    const rt::files::Result result = rt::files::open_state(file, access_mode, false, file.state);
    if (result.ok())
        rt::files::remember_open(file);
    return report(result);
}

int rt_file_open(ViewDecl& view) {
    FileDecl& file = *view.file;
    if (!file.state)
        return report(result_of(rt::RT_NOT_OPEN));
    if (view.state)
        return report(result_of(rt::RT_ALREADY_OPEN));
    bool own_key = std::find(file.keys.begin(), file.keys.end(), view.order) != file.keys.end();
    if (!own_key || !rt::clip_view(view.filter).empty())
        return report(result_of(rt::RT_BAD_REQUEST));
    auto state = std::make_unique<rt::ViewState>(view.order);
    // A view starts where the file's sequence stands when it is in the same order.
    if (file.state->cursor.order() == view.order)
        state->cursor.copy_position(file.state->cursor);
    view.state = std::move(state);
    file.state->views.push_back(&view);
    return report(result_of(rt::RT_OK));
}

int rt_file_close(FileDecl& file) {
    if (!file.state)
        return report(result_of(rt::RT_NOT_OPEN));
    rt::close_quietly(file);
    return report(result_of(rt::RT_OK));
}

int rt_file_close(ViewDecl& view) {
    if (!view.state)
        return report(result_of(rt::RT_NOT_OPEN));
    rt::close_quietly(view);
    return report(result_of(rt::RT_OK));
}

std::string rt_file_name(const FileDecl& file) {
    return rt::files::data_file_path(file);
}
