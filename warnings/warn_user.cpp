#include "warnings/warn_user.h"

#include "runtime/core/errors.h"
#include "runtime/core/halt.h"
#include "runtime/core/values.h"
#include "runtime/ui/ui.h"

namespace {

// How one warning looks and what follows the answer.
struct Warning {
    rt::MessageIcon icon;
    int buttons;
    int default_button;
    const char* caption;
    const char* halt_reason;  // halts after the answer; for the Yes/No box only after No
};

}  // namespace

std::string error_description() {
    rt::FixedText<150> description;
    if (rt_error_code() == rt::RT_DRIVER_ERROR) {
        description = rt_clip(rt_driver_error_text()) + " (" + rt_clip(rt_driver_error_code()) + ")";
    } else {
        description = rt_clip(rt_error_text()) + " (" + std::to_string(rt_error_code()) + ")";
    }
    return std::string(description.clipped());
}

int32_t WARNUSER(int32_t code, std::string_view name) {
    const std::string D = error_description();
    const std::string N = rt_clip(name);
    const std::string end = ".  Press OK to end this application.";
    std::string text;
    Warning w{rt::ICON_EXCLAMATION, rt::BUTTON_OK, rt::BUTTON_OK, "", nullptr};
    switch (code) {
        case WARNING_DISK_ERROR:
            text = "Error: (" + D + ") accessing " + N + end;
            w.caption = "Invalid File";
            w.halt_reason = "Invalid File!";
            break;
        case WARNING_INVALID_KEY:
            text = N + " key file is invalid.  Do you want to rebuild the key?";
            w = {rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES, "Invalid Key",
                 "Invalid Key!"};
            break;
        case WARNING_KEY_REBUILD_ERROR:
            text = "Error: (" + D + ") repairing key for " + N + end;
            w.caption = "Key Rebuild Error";
            w.halt_reason = "Error Rebuilding Key!";
            break;
        case WARNING_FILE_CREATION_ERROR:
            text = "Error: (" + D + ") creating " + N + end;
            w.caption = "File Creation Error";
            w.halt_reason = "File Creation Error!";
            break;
        case WARNING_CREATED_FILE_OPEN_ERROR:
            text = "Error: (" + D + ") opening created file:" + N + end;
            w.caption = "File Creation Error";
            w.halt_reason = "File Creation Error!";
            break;
        case WARNING_FILE_ACCESS_ERROR:
            text = "File (" + N + ") could not be " + "opened.  Error: " + D + ".";
            w.caption = "File Access Error";
            break;
        case WARNING_RECORD_RETRIEVAL_ERROR:
            text = "Error: (" + D + ") attempting to access a " + "record from the " + N +
                   " file.  Returning to " + "previous window.";
            w.caption = "Record Retrieval Error";
            break;
        default:
            return 0;
    }
    const int answer = rt_message(text, w.caption, w.icon, w.buttons, w.default_button);
    if (code == WARNING_INVALID_KEY) {
        if (answer == rt::BUTTON_YES) return answer;
        rt_halt(FATAL_EXIT_STATUS, w.halt_reason);
    }
    if (w.halt_reason != nullptr) rt_halt(FATAL_EXIT_STATUS, w.halt_reason);
    return answer;
}
