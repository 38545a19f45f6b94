// The parent list's page: shifted or rebuilt by reading forward or backward
// from the rows at the page's ends, so that the cost of every request is
// bounded by one page, whatever the size of the file.
#include "browse/parent_page.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "runtime/core/errors.h"
#include "warnings/warn_user.h"

namespace {

// The number a typed character stands for: a digit gives its own value,
// anything that is not a number gives 0.
int32_t character_number(std::string_view text) {
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Whether a scroll, page or end request goes toward the start of the file.
bool toward_start(int event) {
    return event == rt::EVENT_SCROLL_UP || event == rt::EVENT_PAGE_UP ||
           event == rt::EVENT_SCROLL_TOP;
}

// The fill that reads toward the start of the file (`up`) or toward its end.
FillDirection towards(bool up) {
    return up ? FillDirection::BACKWARD : FillDirection::FORWARD;
}

}  // namespace

ParentPage::ParentPage(const rt::WindowHandle& window, int list) : window_(window), list_(list) {}

int32_t ParentPage::visible_rows() const {
    return rt_property_number(rt_get_property(window_, list_, rt::PROP_VISIBLE_ROWS));
}

void ParentPage::read_error() {
    WARNUSER(WARNING_RECORD_RETRIEVAL_ERROR, "Parent");
    rt_post_event(rt::EVENT_CLOSE_WINDOW);
}

void ParentPage::row_to_record() {
    PAR.PARENTID = queue_.PARENTID;
    PAR.STRING = queue_.STRING;
}

void ParentPage::record_to_row() {
    queue_.PARENTID = PAR.PARENTID;
    queue_.STRING = PAR.STRING;
    queue_.POSITION = rt_file_position(view_);
}

void ParentPage::post_selection() {
    if (selection_posted_)
        return;
    selection_posted_ = true;
    rt_post_event(rt::EVENT_NEW_SELECTION, list_);
}

void ParentPage::reset_view() {
    rt_file_close(view_);
    rt_file_set(PARENT, PAR_IDKEY);
    // The driver keeps no filter but the empty one: the view reads every record.
    rt_set_object_property(view_, "");
    rt_file_open(view_);
    view_at_an_end_ = true;
}

void ParentPage::reread_current() {
    if (rows() == 0)
        return;
    current_row_ = rt_choice(list_);
    rt_queue_get_at(queue_, current_row_);
    // The outcome is not looked at: when the record is gone, the record
    // buffer keeps the row's values, and locating by them finds the next one.
    rt_file_reget(view_, queue_.POSITION.view());
}

int32_t ParentPage::fill(FillDirection direction, int32_t count, bool add_rows) {
    assert(count >= 0);
    if (count > 1) {
        rt_file_send(PARENT, "QUICKSCAN=on");
        quickscan_on_ = true;
    }
    const bool forward = direction == FillDirection::FORWARD;
    // What the fill finds out about the page's place in the file: an empty
    // page filled from a reset view begins at the end the fill starts from;
    // a read that finds no record puts the page at that end; a row dropped or
    // added at an end leaves that end unknown.
    const int near_end = forward ? rt::PAGE_AT_START : rt::PAGE_AT_END;
    const int far_end = forward ? rt::PAGE_AT_END : rt::PAGE_AT_START;
    if (add_rows && rows() == 0)
        page_place_ = view_at_an_end_ ? near_end : rt::PAGE_INSIDE;
    if (rows() != 0) {
        // Continue from the row at the end the fill goes past: re-reading it
        // puts the view's cursor on it.
        rt_queue_get_at(queue_, forward ? rows() : 1);
        rt_file_reset(view_, queue_.POSITION.view());
        int code = rt_file_next(view_);
        if (code != rt::RT_OK && code != rt::RT_NO_RECORD) {
            read_error();
            return count;
        }
    }
    while (count != 0) {
        int code = forward ? rt_file_next(view_) : rt_file_previous(view_);
        if (code == rt::RT_NO_RECORD) {
            if (add_rows)
                page_place_ |= far_end;
            break;
        }
        if (code != rt::RT_OK) {
            read_error();
            return count;
        }
        if (add_rows) {
            // Make room at the far end first.
            while (rows() > 0 && rows() >= visible_rows()) {
                rt_queue_get_at(queue_, forward ? 1 : rows());
                rt_queue_delete(queue_);
                page_place_ &= ~near_end;
            }
            page_place_ &= ~far_end;
            record_to_row();
            if (forward) {
                rt_queue_append(queue_);
            } else {
                rt_queue_insert_at(queue_, 1);
            }
        }
        --count;
    }
    if (quickscan_on_) {
        rt_file_send(PARENT, "QUICKSCAN=off");
        quickscan_on_ = false;
    }
    if (add_rows)
        rt_set_property(window_, list_, rt::PROP_PAGE_PLACE, page_place_);
    return count;
}

void ParentPage::fill_page(PageStart start) {
    rt_set_cursor(rt::CURSOR_WAIT);
    // The position of the record to keep current while the page is rebuilt;
    // blank for none.
    rt::FixedText<512> kept;
    if (start == PageStart::AT_LOCATED) {
        kept = rt_file_position(view_);
        rt_file_reset(view_, kept.view());
        view_at_an_end_ = false;
        start = PageStart::FROM_START;
    } else {
        reset_view();
    }
    rt_queue_free(queue_);

    const bool at_end = start == PageStart::AT_END;
    int32_t left =
        fill(at_end ? FillDirection::BACKWARD : FillDirection::FORWARD, visible_rows(), true);
    if (!kept.blank() && left != 0) {
        // The end of the file came before the page was full: complete it with
        // the records before its first row.
        if (rows() == 0)
            reset_view();
        fill(FillDirection::BACKWARD, left, true);
    }

    if (rows() == 0) {
        rt_clear_value(PAR.PARENTID);
        rt_clear_value(PAR.STRING);
        current_row_ = 0;
    } else {
        if (!kept.blank()) {
            current_row_ = 0;
            for (int32_t row = 1; row <= rows(); ++row) {
                rt_queue_get_at(queue_, row);
                if (queue_.POSITION == kept) {
                    current_row_ = row;
                    break;
                }
            }
            if (current_row_ == 0)
                current_row_ = rows();
        } else {
            current_row_ = at_end ? rt_queue_records(queue_) : 1;
        }
        rt_set_property(window_, list_, rt::PROP_SELECTED, current_row_);
        row_to_record();
    }
    rt_set_cursor(rt::CURSOR_NORMAL);
}

void ParentPage::locate() {
    rt_file_close(view_);
    rt_key_set(PAR_IDKEY);
    // As in reset_view: the view reads every record.
    rt_set_object_property(view_, "");
    rt_file_open(view_);
    view_at_an_end_ = false;
    rt_queue_free(queue_);

    // Read the first parent at or after the key without adding it.
    const bool found = fill(FillDirection::FORWARD, 1, false) == 0;
    fill_page(found ? PageStart::AT_LOCATED : PageStart::AT_END);
    post_selection();
}

void ParentPage::refresh(bool forced) {
    const uint8_t old_order = sort_order_;
    sort_order_ = ORDER_IDKEY;
    bool rebuilt = false;
    if (old_order == ORDER_NONE) {
        reread_current();
        reset_view();
        fill_page(PageStart::FROM_START);
        post_selection();
        rebuilt = true;
    } else if (forced) {
        // Re-read the current row's record so that the buffer holds its
        // present key, then rebuild the page around it.
        reread_current();
        reset_view();
        locate();
        rebuilt = true;
    }
    if (rows() != 0) {
        rt_queue_get_at(queue_, current_row_);
        row_to_record();
    }
    if (rebuilt) {
        // Switching streaming on and off at once ends every running read of
        // PARENT: the rebuilt page leaves no statement open.
        rt_file_send(PARENT, "QUICKSCAN=on");
        rt_file_send(PARENT, "QUICKSCAN=off");
    }
}

void ParentPage::selected(int keycode) {
    selection_posted_ = false;
    if (keycode == rt::KEY_MOUSE_RIGHT) {
        // A popup menu of no items, which shows nothing and gives 0; the
        // current row and the trees stay as they are.
        rt_popup("");
        return;
    }
    if (rows() == 0)
        return;
    current_row_ = rt_choice(list_);
    rt_queue_get_at(queue_, current_row_);
    row_to_record();
}

void ParentPage::scroll(int event) {
    if (rows() == 0)
        return;
    const bool up = toward_start(event);
    switch (event) {
        case rt::EVENT_SCROLL_UP:
        case rt::EVENT_SCROLL_DOWN:
            scroll_row(up);
            break;
        case rt::EVENT_PAGE_UP:
        case rt::EVENT_PAGE_DOWN:
            scroll_page(up);
            break;
        case rt::EVENT_SCROLL_TOP:
        case rt::EVENT_SCROLL_BOTTOM:
            to_end(up);
            break;
        default:
            break;
    }
    rt_set_property(window_, list_, rt::PROP_SELECTED, current_row_);
    post_selection();
}

void ParentPage::scroll_row(bool up) {
    if (up && current_row_ > 1) {
        --current_row_;
    } else if (!up && current_row_ < rows()) {
        ++current_row_;
    } else {
        // On the edge row: one record comes in there and the selection stays.
        fill(towards(up), 1, true);
    }
}

void ParentPage::scroll_page(bool up) {
    const int32_t left = fill(towards(up), visible_rows(), true);
    if (left == 0)
        return;
    // The fill met an end of the file early: move the selection by the rest
    // of the page, as far as the rows go.
    if (up) {
        current_row_ = std::max<int32_t>(current_row_ - left, 1);
    } else {
        current_row_ = std::min<int32_t>(current_row_ + left, rows());
    }
}

void ParentPage::to_end(bool top) {
    rt_queue_free(queue_);
    reset_view();
    // The first page reads forward from the start, the last backward from the end.
    fill(top ? FillDirection::FORWARD : FillDirection::BACKWARD, visible_rows(), true);
    current_row_ = top ? 1 : rows();
}

void ParentPage::key(int keycode, std::string_view character) {
    if (rows() != 0 && keycode != rt::KEY_MOUSE_LEFT_DOUBLE && !rt::text_equal(character, "")) {
        PAR.PARENTID = character_number(character);
        locate();
    }
    post_selection();
}

void ParentPage::close() {
    rt_queue_free(queue_);
    rt_file_close(view_);
}
