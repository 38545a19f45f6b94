/*
 * Runs the application frame on a Main object that lives only as long as the call to MAIN. The
 * frame is loaded and opened before the loop starts, and each event goes through TAKEEVENT until
 * rt_next_event returns something other than 0. GENDATA and BIGBROWSE are called within a pass, so
 * the frame's loop goes on only when they return.
 */
#include "shell/main_frame.h"

#include "browse/big_browse.h"
#include "gendata/gendata.h"

void Main::run() {
    FRAME = rt_frame_load("MAIN$APPFRAME");
    if (rt_keycode() == rt::KEY_MOUSE_RIGHT)
        rt_set_keycode(0);
    rt_window_open(FRAME);
    WINDOWOPENED = 1;
    rt_set_property(FRAME, 0, rt::PROP_ICON, "~winpyr.ico");
    rt_accept_start();
    do {
        TAKEEVENT();
    } while (rt_next_event() == 0);
    CLOSEFRAME();
}

void Main::TAKEEVENT() {
    // If gain-focus comes first, it sets WINDOWINITIALIZED and a later open-window event
    // redisplays nothing.
    if (rt_event() == rt::EVENT_OPEN_WINDOW && WINDOWINITIALIZED == 0) {
        REFRESHFRAME();
        WINDOWINITIALIZED = 1;
    }
    if (rt_event() == rt::EVENT_GAIN_FOCUS) {
        REFRESHFRAME();
        WINDOWINITIALIZED = 1;
    }
    switch (rt_accepted()) {
        case MENU_GENERATE_DATA:
            GENDATA();
            REFRESHFRAME();
            break;
        case MENU_BROWSE_ALL:
            BIGBROWSE();
            REFRESHFRAME();
            break;
        default:
            break;
    }
}

void Main::REFRESHFRAME() {
    if (rt_property_number(rt_get_property(FRAME, 0, rt::PROP_NO_REFRESH)) != 0)
        return;
    rt_display();
}

void Main::CLOSEFRAME() {
    if (WINDOWOPENED == 1)
        rt_window_close(FRAME);
    rt_accept_end();
}

void MAIN() {
    Main procedure;
    procedure.run();
}
