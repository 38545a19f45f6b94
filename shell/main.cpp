// Process start-up: the runtime started, the first instance registered, a
// Generate Data that a crash cut off settled, the program body run, the
// runtime shut down, exit status 0. A runtime that cannot start (no display
// to show windows on) has said so on standard error, and the process ends
// with status 1.
//
// The process itself, its descriptor limit (far above the 255 files it could
// need), hardware floating point and Qt's unbounded event queue need no
// preparation here.
#include <csignal>

#include "runtime/files/files.h"
#include "runtime/ui/ui.h"
#include "shell/instance.h"
#include "shell/program.h"

int main() {
    // A file-size limit then fails the write (EFBIG), which the driver reports.
    signal(SIGXFSZ, SIG_IGN);
    if (rt_runtime_init(257, 500) == 0)
        return 1;
    {
        InstanceRegistration registration;
        // A Generate Data that a crash cut off is finished or undone before
        // any file is opened. Should that fail, the first open tries again
        // and reports it.
        (void)rt_file_settle_replacement();
        PROGRAM();
    }
    rt_runtime_shutdown();
    return 0;
}
