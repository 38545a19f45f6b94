// The steps of the data generator around the generation itself: the window,
// recreating and opening the files, the batches and the key rebuilds.
#include "gendata/gendata.h"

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
    close_window();
}

void GenData::open_window() {
    RECORDSCREATED = 0;
    reported_files_.clear();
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
    // Another instance holding one of the files would refuse its create only
    // after the files before it had been replaced, so every file's lock is
    // tested first. A held file is opened through ENSUREOPEN, whose open is
    // refused at the lock before anything of the file is read and which ends
    // the run with its access warning while nothing has changed. (Released
    // in between, the file opens and is closed again.)
    for (rt::FileDecl* file : ALL_FILES) {
        if (!rt_file_in_use(*file))
            continue;
        ENSUREOPEN(*file, false);
        rt_file_close(*file);
    }
    // A create that did not replace the file leaves the earlier run's file in
    // place, open to writes: generating into it would mix a second family
    // with the first. So the run ends at the first failed create, before any
    // record is appended: as an access failure when another instance took the
    // file meanwhile, else with the creation warning.
    for (rt::FileDecl* file : ALL_FILES) {
        if (rt_file_create(*file) == rt::RT_OK)
            continue;
        if (rt_error_code() == rt::RT_ACCESS_DENIED && rt_file_in_use(*file))
            ENSUREOPEN_FAILED(*file);
        WARNUSER(WARNING_FILE_CREATION_ERROR, file->label);
    }
    for (rt::FileDecl* file : ALL_FILES) ENSUREOPEN(*file, false);
}

void GenData::begin_batches() {
    for (rt::FileDecl* file : ALL_FILES) rt_file_begin_batch(*file);
}

void GenData::rebuild_keys() {
    for (rt::FileDecl* file : ALL_FILES) {
        rt_file_rebuild_keys(*file);
        if (file == &PARENT && rt_error_code() != rt::RT_OK)
            rt_stop(rt_error_text());
    }
}

void GenData::end_batches() {
    for (rt::FileDecl* file : ALL_FILES) {
        if (rt_file_end_batch(*file) != rt::RT_OK)
            report_failure(*file, "saving the records of ");
    }
}

void GenData::close_window() {
    rt_set_cursor();
    refresh();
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
