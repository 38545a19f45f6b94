// The files this process holds open, so that rt_halt can close them, and the
// old files that creates replaced, held until no more syncs are near.
//
// The kernel frees a removed file's blocks and drops its cached pages when its
// last descriptor closes, on the closing thread. For a large file that takes
// milliseconds: letting go of an old 10^6-record file took a run that replaced
// it a quarter longer, whether at once (the syncs that follow wait behind it)
// or at the run's end. So a create keeps the replaced file's
// descriptor (the name already leads to the new file), and at a quiet point
// (a batch ends or a file closes and no open file is left in a batch) the
// kept descriptors go to a thread that closes them (background_close.h). The
// process's end closes whatever is still kept.
#pragma once

#include "runtime/files/files.h"

namespace rt::files {

// Records an open file. The first call registers the halt clean-up, which
// closes every file still recorded (an unfinished batch is rolled back).
void remember_open(FileDecl& file);
// Forgets a file that is being closed; nothing when it was not recorded.
void forget_open(FileDecl& file);

// Keeps the descriptor of a file that a create replaced, until the next quiet
// point; fd is then owned here.
void keep_replaced(int fd);
// When no open file is in a batch, hands the kept descriptors to the closing
// thread; nothing else.
void release_replaced_when_quiet();

}  // namespace rt::files
