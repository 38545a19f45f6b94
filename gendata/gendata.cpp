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
    // here, and a file that is not open does no harm. A create refused for
    // access (another program holds the file, or the folder takes no new
    // file) is met by opening the file at once: ENSUREOPEN ends the
    // application on the refusal or on the missing file before any later file
    // has been emptied. Any other failure (a full disk) leaves the earlier
    // run's file in place and open to writes: generating into it would add a
    // second family to the first, so the run ends with the creation error.
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    // Another program holding one of the files would refuse its create only
    // after the files before it had been emptied. So each file is tried
    // first: one held elsewhere ends the run here, through ENSUREOPEN's
    // warning, while nothing has been changed yet.
    for (rt::FileDecl* file : ALL_FILES) {
        if (rt_file_open(*file, ENSUREOPEN_ACCESS_MODE) == rt::RT_ACCESS_DENIED)
            ENSUREOPEN(*file, false);
        rt_file_close(*file);
    }
    for (rt::FileDecl* file : ALL_FILES) {
        int code = rt_file_create(*file);
        if (code == rt::RT_ACCESS_DENIED) {
            ENSUREOPEN(*file, false);
        } else if (code != rt::RT_OK) {
            WARNUSER(WARNING_FILE_CREATION_ERROR, rt_file_name(*file));
        }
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
