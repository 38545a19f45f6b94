// The data generator: recreates the eleven data files and fills them with the
// fixed sample family while the window "GENDATA$WINDOW" shows the progress.
//
// GenData is the procedure (a class as the README's style section sets out);
// its member functions are the steps of one run and also share the data
// files' record buffers. GENDATA() makes one and runs it.
//
// One run appends 1316 records: four parents; under each parent four CHILD1
// and four CHILD2 records; under each child four records in each of its two
// grandchild files; under each grandchild four records in its great-grandchild
// file. The ids of a record are its path from the parent and STRING spells that
// path ("P3C2G4T1"). Each file receives its records depth first, which is also
// its key order. The procedure serves no event and cannot be cancelled.
//
// After run(): the eleven files are open, hold exactly the generated records,
// their keys are rebuilt and their batches ended; the window is released and
// the normal cursor restored. The new family replaced the old one as a whole:
// until the switch, and after any failure or crash before it, the old files
// are as they were. A file that cannot be opened ends the application inside
// ENSUREOPEN.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/dictionary.h"
#include "data/relations.h"
#include "runtime/files/files.h"
#include "runtime/ui/ui.h"

// Control numbers of the progress window.
enum GenDataControl : int {
    PARENT_PROGRESS = 1,  // "Creating Files..." at first, then the parent being generated
    CHILD_PROGRESS = 2,   // the child being generated
    GRAND_PROGRESS = 3,   // the grandchild being generated
    GREAT_PROGRESS = 4,   // the great-grandchild being generated
    COUNT_DISPLAY = 5,    // RECORDSCREATED through the picture "n6"
};

// Records generated under each parent, child and grandchild, and parents in all.
inline constexpr int32_t RECORDS_PER_RELATION = 4;

class GenData {
  public:
    GenData() = default;
    virtual ~GenData() = default;
    GenData(const GenData&) = delete;
    GenData& operator=(const GenData&) = delete;

    // The whole procedure: the steps below in their order.
    void run();

    // RECORDSCREATED is 0; the window is built with RECORDSCREATED bound to its
    // count display and open, its first line reads "Creating Files...", the
    // display has been refreshed once and the cursor is the wait cursor.
    void open_window();
    // Every file has been closed (unchecked), the eleven made the family of a
    // replacement, created empty beside the old files and opened through
    // ENSUREOPEN without creating, in the fixed order of ALL_FILES; every file
    // is open after it, and the old files are as they were. A name that cannot
    // be replaced ends the application before anything is written: held by
    // another instance with ENSUREOPEN's access warning, else (a link, a
    // folder, a pipe or device, a read-only file, another user's file) with
    // WARNING_FILE_CREATION_ERROR naming it. A create that fails (a full disk)
    // ends it with that warning too, the new files removed.
    void recreate_files();
    // A batch of writes has begun on every file (unchecked).
    void begin_batches();
    // All records have been appended in the order of appends, the progress
    // lines set after each append and the display refreshed after each
    // great-grandchild record. REQUIRES: open_window() and recreate_files().
    void generate();
    // Every file's key has been rebuilt. Only PARENT's rebuild is checked: a
    // non-zero error code then is reported through rt_stop with the runtime's
    // message text, and the other rebuilds go on unchecked.
    void rebuild_keys();
    // Every file's batch has ended (unchecked: the replacement keeps a failure).
    void end_batches();
    // The new family has been switched in for the old one as a whole. When any
    // write to it failed (a full disk) the old family stays as it was, the new
    // files are removed, and WARNING_FILE_CREATION_ERROR names the file whose
    // write failed and ends the application.
    void switch_in();
    // The normal cursor is restored, the display refreshed a last time (the
    // count reads 1316 after a full run) and the window closed and released.
    void close_window();

    // Generation of one child file's records under the current parent, of one
    // of its grandchild files' records under the current child, and of that
    // grandchild file's great-grandchild records under the current grandchild
    // (the files as FAMILY relates them).
    void generate_children(const ChildFile& children);
    void generate_grands(const ChildFile& children, const GrandFile& grands);
    void generate_greats(const GrandFile& grands);

    // Appends the file's record buffer. Only a record actually stored counts in
    // RECORDSCREATED; after a failed append generation goes on, and the switch
    // keeps the old family.
    void append(rt::FileDecl& file);
    // Sets a progress line to the file's name, a colon and two blanks, and the
    // id in plain decimal: "Child1:  3".
    void show_progress(int control, std::string_view name, int32_t id);
    // Brings the window up to date on screen (rt_display of all controls).
    // Tests observe the window at each refresh by overriding it; the benchmark
    // measures a run without refreshes the same way.
    virtual void refresh();

    int32_t RECORDSCREATED = 0;
    rt::WindowHandle WINDOW = 0;
    // The replacement of the family, from recreate_files to switch_in; a run
    // cut short (the procedure destroyed before its switch) leaves the old
    // family as it was.
    rt::FileReplacement replacement;
};

// Runs the data generator: what the frame's "Generate Data" calls.
void GENDATA();
