/*
 * Sets the help file, then stays in MAIN until the frame's loop ends.
 */
#include "shell/program.h"

#include "runtime/ui/ui.h"
#include "shell/main_frame.h"

void PROGRAM() {
    rt_set_help_file(HELP_FILE, "");
    MAIN();
}
