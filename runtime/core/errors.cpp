/*
 * Keeps the outcome of the latest operation in one static object. Each setter overwrites all four
 * fields, so no text from an earlier failure survives a later success. The global readers return
 * copies, and a code's own text is looked up only when it is asked for and no cause was stored.
 */
#include "runtime/core/errors.h"

namespace rt {
namespace detail {

struct ErrorState {
    int code = RT_OK;
    std::string cause;  // replaces the code's own text when not empty
    std::string driver_text;
    std::string driver_code;
};

// Built on the first call, so static initialisers elsewhere can set or read an error whatever
// order they run in.
ErrorState& state() {
    static ErrorState s;
    return s;
}

}  // namespace detail
using detail::ErrorState;
using detail::state;

// Called after every record read: clearing is cheaper than assigning empty texts.
void set_error(int code) {
    ErrorState& s = state();
    s.code = code;
    s.cause.clear();
    s.driver_text.clear();
    s.driver_code.clear();
}

// The texts are copied into the state, so the caller's buffers may go once this returns.
void set_error(int code, std::string_view cause, std::string_view driver_text,
               std::string_view driver_code) {
    ErrorState& s = state();
    s.code = code;
    s.cause = cause;
    s.driver_text = driver_text;
    s.driver_code = driver_code;
}

void set_driver_error(std::string_view text, std::string_view code) {
    // With the cause empty, rt_error_text() answers "File driver error"; the storage layer's
    // message comes only from rt_driver_error_text().
    set_error(RT_DRIVER_ERROR, {}, text, code);
}

std::string error_text(int code) {
    switch (code) {
        case RT_OK:
            return "No error";
        case RT_FILE_NOT_FOUND:
            return "File not found";
        case RT_ACCESS_DENIED:
            return "Access denied";
        case RT_NO_RECORD:
            return "No record available";
        case RT_RECORD_NOT_FOUND:
            return "Record not found";
        case RT_BAD_RECORD:
            return "Record damaged: a stored value does not fit its field";
        case RT_NOT_OPEN:
            return "File not open";
        case RT_BAD_REQUEST:
            return "Invalid request";
        case RT_KEY_INVALID:
            return "Key invalid";
        case RT_FILE_INVALID:
            return "Invalid file";
        case RT_ALREADY_OPEN:
            return "File already open";
        case RT_DRIVER_ERROR:
            return "File driver error";
        // Reached by numbers outside ErrorCode, such as 1.
        default:
            return "Unknown error";
    }
}

}  // namespace rt

int rt_error_code() {
    return rt::detail::state().code;
}
std::string rt_error_text() {
    const rt::detail::ErrorState& s = rt::detail::state();
    return s.cause.empty() ? rt::error_text(s.code) : s.cause;
}
std::string rt_driver_error_text() {
    return rt::detail::state().driver_text;
}
std::string rt_driver_error_code() {
    return rt::detail::state().driver_code;
}
