// MAIN: the application frame "Relation Test" and its event loop.
//
// Main is the procedure (a class as the README's style section sets out);
// MAIN() makes one and runs it.
//
// run() builds the frame from "MAIN$APPFRAME", clears a remembered right-mouse
// key code, opens the frame (WINDOWOPENED = 1), sets its icon "~winpyr.ico"
// and serves its events until the frame is closed (Exit or the frame's own
// close), then closes the frame once and leaves the loop. Each pass:
//   open-window, the first time only (WINDOWINITIALIZED still 0): REFRESHFRAME
//   gain-focus: REFRESHFRAME, and WINDOWINITIALIZED = 1
//   then the menu choice (rt_accepted) is dispatched: "Generate Data" and
//   "Browse All" are the program's own; every other item is a standard action
//   the runtime has carried out already.
// REFRESHFRAME redisplays the frame unless its refresh-suppression flag is set.
#pragma once

#include <cstdint>

#include "runtime/ui/ui.h"

// Ids of the frame's menu items that the program itself acts on.
enum MainMenuId : int {
    MENU_GENERATE_DATA = -2,
    MENU_BROWSE_ALL = -3,
};

class Main {
  public:
    void run();

    void TAKEEVENT();     // one pass: the current event by kind, then the menu choice
    void REFRESHFRAME();  // redisplay the frame unless it is not to be refreshed now
    void CLOSEFRAME();    // the end routine: close the frame once, leave the loop

    rt::WindowHandle FRAME = 0;  // the frame's handle
    int32_t WINDOWOPENED = 0;
    int32_t WINDOWINITIALIZED = 0;
};

void MAIN();
