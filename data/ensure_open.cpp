/*
 * Opens a record file, trying at most one repair chosen by the first open's error code: creating a
 * missing file or rebuilding invalid keys, each followed by a second open. A file that still
 * reports an error goes to ENSUREOPEN_FAILED, which warns and halts.
 */
#include "data/ensure_open.h"

#include "runtime/core/errors.h"
#include "runtime/core/halt.h"
#include "warnings/warn_user.h"

void ENSUREOPEN(rt::FileDecl& file, bool create_when_missing) {
    // Warnings name the file by its label, without the stored file's extension.
    const std::string& name = file.label;
    rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
    switch (rt_error_code()) {
        case rt::RT_OK:
        // A file already open counts as success, so repeated calls do no harm.
        case rt::RT_ALREADY_OPEN:
            return;
        case rt::RT_FILE_NOT_FOUND:
            if (!create_when_missing)
                break;  // an access failure: the final check reports it
            rt_file_create_missing(file);
            // A failed creation only warns; the open below still runs and decides the outcome.
            if (rt_error_code() != rt::RT_OK)
                WARNUSER(WARNING_FILE_CREATION_ERROR, name);
            rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
            if (rt_error_code() == rt::RT_OK)
                return;
            WARNUSER(WARNING_CREATED_FILE_OPEN_ERROR, name);
            break;
        case rt::RT_FILE_INVALID:
            WARNUSER(WARNING_DISK_ERROR, name);
            break;
        case rt::RT_KEY_INVALID:
            // A zero answer skips the rebuild, leaving the file to the final check.
            if (WARNUSER(WARNING_INVALID_KEY, name) != 0) {
                rt_file_rebuild_keys(file);
                if (rt_error_code() != rt::RT_OK)
                    WARNUSER(WARNING_KEY_REBUILD_ERROR, name);
                rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
            }
            break;
        default:
            break;
    }
    // Judges the reopen after a key rebuild, which has no check of its own.
    if (rt_error_code() == rt::RT_OK)
        return;
    ENSUREOPEN_FAILED(file);
}

void ENSUREOPEN_FAILED(const rt::FileDecl& file) {
    WARNUSER(WARNING_FILE_ACCESS_ERROR, file.label);
    rt_halt(FATAL_EXIT_STATUS, "Disk Error");
}
