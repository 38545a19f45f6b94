// Positioning, reading, positions, and the driver's options.
#include <charconv>

#include "runtime/core/errors.h"
#include "runtime/core/values.h"
#include "runtime/files/file_open.h"
#include "runtime/files/integrity.h"
#include "runtime/files/sqlite_errors.h"

namespace {

using rt::FileDecl;
using rt::KeyDecl;
using rt::ViewDecl;
using rt::files::Cursor;
using rt::files::Direction;
using rt::files::report;
using rt::files::Result;
using rt::files::result_of;

// The limit applies to the whole text including its trailing blanks: "7" with 511 blanks is still
// accepted, with 512 it gives RT_BAD_REQUEST.
constexpr std::size_t MAX_POSITION = 512;

// The position of the cursor's record, reporting RT_OK; empty, reporting
// RT_RECORD_NOT_FOUND, when it is on none.
std::string position_of(const Cursor& cursor) {
    std::optional<int64_t> recno = cursor.current();
    report(result_of(recno ? rt::RT_OK : rt::RT_RECORD_NOT_FOUND));
    return recno ? std::to_string(*recno) : std::string();
}

// A position is the decimal record number, exactly as position_of writes it,
// followed by blanks at most. Gives RT_OK with recno set, RT_RECORD_NOT_FOUND
// for a blank position, RT_BAD_REQUEST for anything else.
Result parse_position(std::string_view position, int64_t& recno) {
    std::string_view digits = rt::clip_view(position);
    if (digits.empty())
        return result_of(rt::RT_RECORD_NOT_FOUND);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), recno);
    // from_chars reads "12x" as 12 and "007" as 7. The end test refuses the first, and writing the
    // number out again refuses the second. A number too large for recno is caught by ec, and zero
    // and negative numbers by recno > 0.
    bool exact = ec == std::errc{} && end == digits.data() + digits.size() && recno > 0 &&
                 position.size() <= MAX_POSITION && std::to_string(recno) == digits;
    return result_of(exact ? rt::RT_OK : rt::RT_BAD_REQUEST);
}

// Reads the record at a position, checked, and hands it to use(row) while the
// statement still holds it; touches no buffer itself.
template <class Use>
Result fetch(FileDecl& file, std::string_view position, Use use) {
    int64_t recno = 0;
    if (Result parsed = parse_position(position, recno); !parsed.ok())
        return parsed;
    rt::files::Statement* stmt = nullptr;
    if (Result found = file.state->cache.seek({nullptr, rt::files::Bound::RECORD_NUMBER}, stmt);
        !found.ok())
        return found;
    stmt->bind(1, recno);
    int rc = stmt->step();
    rt::files::Row row;
    // A row that fails its check never reaches use, so the caller's buffers and cursor stay as
    // they were and the check's code is returned at the end.
    int code = rc == SQLITE_ROW ? rt::files::check_row(stmt->get(), file, row) : rt::RT_OK;
    if (rc == SQLITE_ROW && code == rt::RT_OK)
        use(row);
    // The reset comes only after use, because the row may still refer to the statement's memory,
    // and before every return below, so that the shared statement is not left standing on a row
    // while storage_result runs its own check on the connection. rc keeps what the step gave.
    stmt->reset();
    if (rc == SQLITE_DONE)
        return result_of(rt::RT_RECORD_NOT_FOUND);
    if (rc != SQLITE_ROW)
        return rt::files::storage_result(file.state->connection.db(), file, rc);
    return result_of(code);
}

Result read_file(FileDecl& file, Direction direction) {
    if (!file.state)
        return result_of(rt::RT_NOT_OPEN);
    rt::FileState& state = *file.state;
    return state.cursor.read(file, state.cache, direction, state.streams());
}

// The view brings its own cursor but reads through its file's cache and streams. view.file->state
// is used untested, so a view may have state only while its file is open.
Result read_view(ViewDecl& view, Direction direction) {
    if (!view.state)
        return result_of(rt::RT_NOT_OPEN);
    rt::FileState& state = *view.file->state;
    return view.state->cursor.read(*view.file, state.cache, direction, state.streams());
}

// Buffers and cursor change together or not at all: when the position is bad, the record is gone
// or its check fails, the lambda does not run.
Result reget_into(FileDecl& file, Cursor& cursor, std::string_view position) {
    return fetch(file, position, [&](const rt::files::Row& row) {
        rt::files::store_row(row, file);
        cursor.place_on(row);
    });
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts are needed because tolower is undefined for negative char values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Starts the file over in the order of key, which must be one of its own. Its views are sent back
// too, each to the start of its own order and not of key.
int rt_file_set(FileDecl& file, KeyDecl& key) {
    if (!file.state)
        return report(result_of(rt::RT_NOT_OPEN));
    if (key.file != &file)
        return report(result_of(rt::RT_BAD_REQUEST));
    file.state->cursor.place_at_start(&key);
    for (ViewDecl* view : file.state->views) view->state->cursor.place_at_start(view->order);
    return report(result_of(rt::RT_OK));
}

// Moves the file's cursor alone; unlike rt_file_set it leaves the views where they are. An open
// file gets RT_OK here, with no word on whether a record matches the key.
int rt_key_set(KeyDecl& key) {
    FileDecl& file = *key.file;
    if (!file.state)
        return report(result_of(rt::RT_NOT_OPEN));
    file.state->cursor.place_at_key(key, rt::files::BEFORE_ALL_RECORDS);
    return report(result_of(rt::RT_OK));
}

int rt_file_next(FileDecl& file) {
    return report(read_file(file, Direction::FORWARD));
}
int rt_file_next(ViewDecl& view) {
    return report(read_view(view, Direction::FORWARD));
}
int rt_file_previous(FileDecl& file) {
    return report(read_file(file, Direction::BACKWARD));
}
int rt_file_previous(ViewDecl& view) {
    return report(read_view(view, Direction::BACKWARD));
}

// An empty string stands both for a closed file and for a cursor on no record; only the reported
// code tells them apart.
std::string rt_file_position(const FileDecl& file) {
    if (!file.state) {
        report(result_of(rt::RT_NOT_OPEN));
        return {};
    }
    return position_of(file.state->cursor);
}

std::string rt_file_position(const ViewDecl& view) {
    if (!view.state) {
        report(result_of(rt::RT_NOT_OPEN));
        return {};
    }
    return position_of(view.state->cursor);
}

// The key serves just to find its file: the answer is the file cursor's position, whichever key
// that cursor follows.
std::string rt_key_position(const KeyDecl& key) {
    return rt_file_position(*key.file);
}

// The record is fetched to prove that it exists and to place the cursor before it. Nothing is
// stored in the file's buffers, in contrast to rt_file_reget, and on failure the cursor does not
// move.
int rt_file_reset(ViewDecl& view, std::string_view position) {
    if (!view.state)
        return report(result_of(rt::RT_NOT_OPEN));
    Cursor& cursor = view.state->cursor;
    return report(
        fetch(*view.file, position, [&](const rt::files::Row& row) { cursor.place_before(row); }));
}

int rt_file_reget(FileDecl& file, std::string_view position) {
    if (!file.state)
        return report(result_of(rt::RT_NOT_OPEN));
    return report(reget_into(file, file.state->cursor, position));
}

// The record lands in the buffers of the view's file, as views have none of their own here, but
// the cursor that moves is the view's; the file's own cursor stays.
int rt_file_reget(ViewDecl& view, std::string_view position) {
    if (!view.state)
        return report(result_of(rt::RT_NOT_OPEN));
    return report(reget_into(*view.file, view.state->cursor, position));
}

// Only a blank filter is accepted, and it clears the one in place. Any other text gives
// RT_BAD_REQUEST and leaves view.filter unchanged. The view need not be open.
int rt_set_object_property(ViewDecl& view, std::string_view filter) {
    if (!rt::clip_view(filter).empty())
        return report(result_of(rt::RT_BAD_REQUEST));
    view.filter.clear();
    return report(result_of(rt::RT_OK));
}

// The option must match as a whole, letter case aside: "quickscan=ON" is taken, "QUICKSCAN = on"
// is refused because blanks count. The answer is the setting now in force in its fixed spelling,
// or empty on an error.
std::string rt_file_send(FileDecl& file, std::string_view option) {
    if (!file.state) {
        report(result_of(rt::RT_NOT_OPEN));
        return {};
    }
    rt::FileState& state = *file.state;
    if (same_text(option, "QUICKSCAN=on")) {
        state.quickscan = true;
    } else if (same_text(option, "QUICKSCAN=off")) {
        // Streams are stopped before the flag drops, so that none is still running once quickscan
        // is false.
        state.stop_streams();
        state.quickscan = false;
    } else {
        report(result_of(rt::RT_BAD_REQUEST));
        return {};
    }
    report(result_of(rt::RT_OK));
    return state.quickscan ? "QUICKSCAN=on" : "QUICKSCAN=off";
}
