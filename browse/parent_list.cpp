// The parent list: one page of PARENT records in IDKEY order, read through
// PARENTVIEW, shifted or rebuilt by reading forward or backward from the rows
// at the page's ends. The queue never holds more rows than the list shows at
// once, so the cost of every request is bounded by one page, whatever the
// size of the file.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "browse/big_browse.h"
#include "runtime/core/errors.h"
#include "warnings/warn_user.h"

namespace {

// The number of rows the parent list shows at once, asked afresh each time.
int32_t visible_rows(rt::WindowHandle window) {
    return rt_property_number(rt_get_property(window, PARENT_LIST, rt::PROP_VISIBLE_ROWS));
}

// The number a typed character stands for: a digit gives its own value,
// anything that is not a number gives 0.
int32_t character_number(std::string_view text) {
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Whether the current scroll, page or end request goes toward the start of the file.
bool toward_start() {
    int event = rt_event();
    return event == rt::EVENT_SCROLL_UP || event == rt::EVENT_PAGE_UP ||
           event == rt::EVENT_SCROLL_TOP;
}

}  // namespace

void BigBrowse::PARENTTORECORD() {
    PAR.PARENTID = PARENTQUEUE.PARENTID;
    PAR.STRING = PARENTQUEUE.STRING;
}

void BigBrowse::RECORDTOPARENT() {
    PARENTQUEUE.PARENTID = PAR.PARENTID;
    PARENTQUEUE.STRING = PAR.STRING;
    PARENTQUEUE.POSITION = rt_file_position(PARENTVIEW);
}

void BigBrowse::POSTPARENTSELECTION() {
    // At most one new-selection event for the list waits at a time.
    if (SELECTIONPOSTED != 0)
        return;
    SELECTIONPOSTED = 1;
    rt_post_event(rt::EVENT_NEW_SELECTION, PARENT_LIST);
}

void BigBrowse::RESETPARENTVIEW() {
    rt_file_close(PARENTVIEW);
    rt_file_set(PARENT, PAR_IDKEY);
    rt_set_object_property(PARENTVIEW, "");
    rt_file_open(PARENTVIEW);
    view_at_an_end = true;
}

void BigBrowse::GETPARENT() {
    if (ROWCOUNT == 0)
        return;
    CURRENTROW = rt_choice(PARENT_LIST);
    rt_queue_get_at(PARENTQUEUE, CURRENTROW);
    // The outcome is not looked at: when the record is gone, the record
    // buffer keeps the row's values, and locating by them finds the next one.
    rt_file_reget(PARENTVIEW, PARENTQUEUE.POSITION.view());
}

void BigBrowse::FILLPARENTS() {
    if (ITEMSTOFILL > 1) {
        rt_file_send(PARENT, "QUICKSCAN=on");
        QUICKSCANON = 1;
    }
    auto read_error = [] {
        WARNUSER(WARNING_RECORD_RETRIEVAL_ERROR, "Parent");
        rt_post_event(rt::EVENT_CLOSE_WINDOW);
    };
    const bool forward = FILLDIRECTION == FORWARD;
    // What the fill finds out about the page's place in the file: an empty
    // page filled from a reset view begins at the end the fill starts from;
    // a read that finds no record puts the page at that end; a row dropped or
    // added at an end leaves that end unknown.
    const int near_end = forward ? rt::PAGE_AT_START : rt::PAGE_AT_END;
    const int far_end = forward ? rt::PAGE_AT_END : rt::PAGE_AT_START;
    if (ADDROWS == 1 && ROWCOUNT == 0)
        page_place = view_at_an_end ? near_end : rt::PAGE_INSIDE;
    if (ROWCOUNT != 0) {
        // Continue from the row at the end the fill goes past: re-reading it
        // puts the view's cursor on it.
        rt_queue_get_at(PARENTQUEUE, FILLDIRECTION == FORWARD ? ROWCOUNT : 1);
        rt_file_reset(PARENTVIEW, PARENTQUEUE.POSITION.view());
        int code = rt_file_next(PARENTVIEW);
        if (code != rt::RT_OK && code != rt::RT_NO_RECORD) {
            read_error();
            return;
        }
    }
    while (ITEMSTOFILL != 0) {
        int code =
            FILLDIRECTION == FORWARD ? rt_file_next(PARENTVIEW) : rt_file_previous(PARENTVIEW);
        if (code == rt::RT_NO_RECORD) {
            if (ADDROWS == 1)
                page_place |= far_end;
            break;
        }
        if (code != rt::RT_OK) {
            read_error();
            return;
        }
        if (ADDROWS == 1) {
            // Make room at the far end first.
            while (ROWCOUNT > 0 && ROWCOUNT >= visible_rows(WINDOW)) {
                rt_queue_get_at(PARENTQUEUE, FILLDIRECTION == FORWARD ? 1 : ROWCOUNT);
                rt_queue_delete(PARENTQUEUE);
                --ROWCOUNT;
                page_place &= ~near_end;
            }
            page_place &= ~far_end;
            RECORDTOPARENT();
            if (FILLDIRECTION == FORWARD) {
                rt_queue_append(PARENTQUEUE);
            } else {
                rt_queue_insert_at(PARENTQUEUE, 1);
            }
            ++ROWCOUNT;
        }
        --ITEMSTOFILL;
    }
    if (QUICKSCANON == 1) {
        rt_file_send(PARENT, "QUICKSCAN=off");
        QUICKSCANON = 0;
    }
    if (ADDROWS == 1)
        rt_set_property(WINDOW, PARENT_LIST, rt::PROP_PAGE_PLACE, page_place);
    ADDROWS = 1;
}

void BigBrowse::FILLPARENTPAGE() {
    rt_set_cursor(rt::CURSOR_WAIT);
    if (REFRESHMODE == MODE_AT_LOCATED) {
        CURRENTPOSITION = rt_file_position(PARENTVIEW);
        rt_file_reset(PARENTVIEW, CURRENTPOSITION.view());
        view_at_an_end = false;
        REFRESHMODE = MODE_FROM_START;
    } else {
        CURRENTPOSITION = "";
        RESETPARENTVIEW();
    }
    rt_queue_free(PARENTQUEUE);
    ROWCOUNT = 0;

    ITEMSTOFILL = visible_rows(WINDOW);
    FILLDIRECTION = REFRESHMODE == MODE_AT_END ? BACKWARD : FORWARD;
    FILLPARENTS();
    if (!CURRENTPOSITION.blank() && ITEMSTOFILL != 0) {
        // The end of the file came before the page was full: complete it with
        // the records before its first row.
        if (ROWCOUNT == 0)
            RESETPARENTVIEW();
        FILLDIRECTION = BACKWARD;
        FILLPARENTS();
    }

    if (ROWCOUNT == 0) {
        rt_clear_value(PAR.PARENTID);
        rt_clear_value(PAR.STRING);
        CURRENTROW = 0;
    } else {
        if (!CURRENTPOSITION.blank()) {
            CURRENTROW = 0;
            for (int32_t row = 1; row <= ROWCOUNT; ++row) {
                rt_queue_get_at(PARENTQUEUE, row);
                if (PARENTQUEUE.POSITION == CURRENTPOSITION) {
                    CURRENTROW = row;
                    break;
                }
            }
            if (CURRENTROW == 0)
                CURRENTROW = ROWCOUNT;
        } else {
            CURRENTROW = REFRESHMODE == MODE_AT_END ? rt_queue_records(PARENTQUEUE) : 1;
        }
        rt_set_property(WINDOW, PARENT_LIST, rt::PROP_SELECTED, CURRENTROW);
        PARENTTORECORD();
    }
    rt_set_cursor(rt::CURSOR_NORMAL);
    REFRESHMODE = MODE_IDLE;
}

void BigBrowse::LOCATEPARENT() {
    rt_file_close(PARENTVIEW);
    rt_key_set(PAR_IDKEY);
    rt_set_object_property(PARENTVIEW, "");
    rt_file_open(PARENTVIEW);
    view_at_an_end = false;
    rt_queue_free(PARENTQUEUE);
    ROWCOUNT = 0;

    // Read the first parent at or after the key without adding it.
    ITEMSTOFILL = 1;
    FILLDIRECTION = FORWARD;
    ADDROWS = 0;
    FILLPARENTS();
    ADDROWS = 1;
    REFRESHMODE = ITEMSTOFILL == 0 ? MODE_AT_LOCATED : MODE_AT_END;
    FILLPARENTPAGE();
    POSTPARENTSELECTION();
}

void BigBrowse::REFRESHPARENTS() {
    uint8_t old_order = SORTORDER;
    SORTORDER = ORDER_IDKEY;
    bool rebuilt = false;
    if (old_order == ORDER_NONE) {
        GETPARENT();
        RESETPARENTVIEW();
        REFRESHMODE = MODE_FROM_START;
        FILLPARENTPAGE();
        POSTPARENTSELECTION();
        rebuilt = true;
    } else if (FORCEREFRESH == 1) {
        // Re-read the current row's record so that the buffer holds its
        // present key, then rebuild the page around it.
        GETPARENT();
        RESETPARENTVIEW();
        LOCATEPARENT();
        rebuilt = true;
    }
    if (ROWCOUNT != 0) {
        rt_queue_get_at(PARENTQUEUE, CURRENTROW);
        PARENTTORECORD();
    }
    if (rebuilt) {
        rt_file_send(PARENT, "QUICKSCAN=on");
        rt_file_send(PARENT, "QUICKSCAN=off");
    }
}

void BigBrowse::PARENTSELECTED() {
    SELECTIONPOSTED = 0;
    if (rt_keycode() == rt::KEY_MOUSE_RIGHT) {
        // A popup menu made from an empty item list; whatever it gives, the
        // current row and the trees stay as they are.
        rt_popup("");
        return;
    }
    if (ROWCOUNT == 0)
        return;
    CURRENTROW = rt_choice(PARENT_LIST);
    rt_queue_get_at(PARENTQUEUE, CURRENTROW);
    PARENTTORECORD();
}

void BigBrowse::PARENTSCROLL() {
    if (ROWCOUNT == 0)
        return;
    switch (rt_event()) {
        case rt::EVENT_SCROLL_UP:
        case rt::EVENT_SCROLL_DOWN:
            SCROLLPARENTS();
            break;
        case rt::EVENT_PAGE_UP:
        case rt::EVENT_PAGE_DOWN:
            PAGEPARENTS();
            break;
        case rt::EVENT_SCROLL_TOP:
        case rt::EVENT_SCROLL_BOTTOM:
            PARENTSTOEND();
            break;
        default:
            break;
    }
    rt_set_property(WINDOW, PARENT_LIST, rt::PROP_SELECTED, CURRENTROW);
    POSTPARENTSELECTION();
}

void BigBrowse::SCROLLPARENTS() {
    bool up = toward_start();
    if (up && CURRENTROW > 1) {
        --CURRENTROW;
    } else if (!up && CURRENTROW < ROWCOUNT) {
        ++CURRENTROW;
    } else {
        // On the edge row: one record comes in there and the selection stays.
        ITEMSTOFILL = 1;
        FILLDIRECTION = up ? BACKWARD : FORWARD;
        FILLPARENTS();
    }
}

void BigBrowse::PAGEPARENTS() {
    bool up = toward_start();
    ITEMSTOFILL = visible_rows(WINDOW);
    FILLDIRECTION = up ? BACKWARD : FORWARD;
    FILLPARENTS();
    if (ITEMSTOFILL == 0)
        return;
    // The fill met an end of the file early: move the selection by the rest
    // of the page, as far as the rows go.
    if (up) {
        CURRENTROW = std::max<int32_t>(CURRENTROW - ITEMSTOFILL, 1);
    } else {
        CURRENTROW = std::min<int32_t>(CURRENTROW + ITEMSTOFILL, ROWCOUNT);
    }
}

void BigBrowse::PARENTSTOEND() {
    bool top = toward_start();
    rt_queue_free(PARENTQUEUE);
    ROWCOUNT = 0;
    RESETPARENTVIEW();
    ITEMSTOFILL = visible_rows(WINDOW);
    FILLDIRECTION = top ? FORWARD : BACKWARD;
    FILLPARENTS();
    CURRENTROW = top ? 1 : ROWCOUNT;
}

void BigBrowse::PARENTKEY() {
    if (ROWCOUNT != 0 && rt_keycode() != rt::KEY_MOUSE_LEFT_DOUBLE) {
        std::string character = rt_keychar();
        if (!rt::text_equal(character, "")) {
            PAR.PARENTID = character_number(character);
            LOCATEPARENT();
        }
    }
    POSTPARENTSELECTION();
}
