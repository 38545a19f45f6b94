// The steps of the data generator around the generation itself: the window,
// recreating and opening the files, the batches and the key rebuilds.
#include "gendata/gendata.h"

#include <string>

#include "data/ensure_open.h"
#include "runtime/core/errors.h"
#include "warnings/warn_user.h"

void GenData::run() {
    open_window();
    recreate_files();
    begin_batches();
    generate();
    rebuild_keys();
    end_batches();
    switch_in();
    close_window();
}

void GenData::open_window() {
    RECORDSCREATED = 0;
    WINDOW = rt_window_load("GENDATA$WINDOW", {&RECORDSCREATED});
    rt_window_open(WINDOW);
    rt_set_property(WINDOW, PARENT_PROGRESS, rt::PROP_TEXT, "Creating Files...");
    refresh();
    rt_set_cursor(rt::CURSOR_WAIT);
}

void GenData::recreate_files() {
    // Closing is not examined: files left open by an earlier run are closed
    // here, and a file that is not open does no harm.
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    // The new family is made beside the old one and switched in only when
    // complete (switch_in), so every failure before that leaves the user's
    // files as they were. What can be checked before anything is written is
    // checked first: a file that another instance holds ends the run with
    // ENSUREOPEN's access warning, any other name that cannot be replaced
    // with the creation warning.
    rt::FileDecl* refused = nullptr;
    if (replacement.begin(ALL_FILES, refused) != rt::RT_OK) {
        if (rt_error_code() == rt::RT_ACCESS_DENIED && rt_file_in_use(*refused))
            ENSUREOPEN_FAILED(*refused);
        WARNUSER(WARNING_FILE_CREATION_ERROR, refused->label);
    }
    // A failed create has removed every new file already.
    for (rt::FileDecl* file : ALL_FILES) {
        if (rt_file_create(*file) != rt::RT_OK)
            WARNUSER(WARNING_FILE_CREATION_ERROR, file->label);
    }
    for (rt::FileDecl* file : ALL_FILES) ENSUREOPEN(*file, false);
}

void GenData::begin_batches() {
    for (rt::FileDecl* file : ALL_FILES) rt_file_begin_batch(*file);
}

void GenData::rebuild_keys() {
    // In a run each file is open and new, its key kept since its create, so
    // each rebuild finds nothing to do and PARENT's check nothing to report.
    for (rt::FileDecl* file : ALL_FILES) {
        rt_file_rebuild_keys(*file);
        if (file == &PARENT && rt_error_code() != rt::RT_OK)
            rt_stop(rt_error_text());
    }
}

void GenData::end_batches() {
    for (rt::FileDecl* file : ALL_FILES) rt_file_end_batch(*file);
}

void GenData::switch_in() {
    rt::FileDecl* failed = nullptr;
    if (replacement.switch_in(failed) != rt::RT_OK)
        WARNUSER(WARNING_FILE_CREATION_ERROR, failed->label);
}

void GenData::close_window() {
    rt_set_cursor();
    refresh();
    // A run takes a moment only, so its window may never be seen: the frame's
    // status bar keeps a note of it, short enough for the bar's first zone at
    // the frame's own size.
    rt_set_property(WINDOW, 0, rt::PROP_STATUS_TEXT,
                    std::to_string(RECORDSCREATED) + " records written.");
    rt_window_release(WINDOW);
    WINDOW = 0;
}

void GenData::refresh() {
    rt_display();
}

void GENDATA() {
    GenData procedure;
    procedure.run();
}
