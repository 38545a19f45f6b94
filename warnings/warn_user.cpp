/*
 * Turns a warning code and a file name into a message box and decides whether the program goes on
 * after it. WARNUSER first describes the current error, then looks for the code in a table of
 * warnings that end the application, and leaves the other codes to a switch. A warning that
 * returns gives the caller the button pressed.
 */
#include "warnings/warn_user.h"

#include "runtime/core/errors.h"
#include "runtime/core/halt.h"
#include "runtime/core/values.h"
#include "runtime/ui/ui.h"

namespace {

// The four warnings that end the application after their OK box, all of the
// form "Error: (D)" <what failed> N ".  Press OK to end this application."
struct FatalWarning {
    int32_t code;
    // Carries its own blanks, since it is placed directly between ")" and the name.
    const char* what_failed;
    const char* caption;
    const char* halt_reason;
};

constexpr FatalWarning FATAL_WARNINGS[] = {
    {WARNING_DISK_ERROR, " accessing ", "Invalid File", "Invalid File!"},
    {WARNING_KEY_REBUILD_ERROR, " repairing key for ", "Key Rebuild Error",
     "Error Rebuilding Key!"},
    {WARNING_FILE_CREATION_ERROR, " creating ", "File Creation Error", "File Creation Error!"},
    {WARNING_CREATED_FILE_OPEN_ERROR, " opening created file:", "File Creation Error",
     "File Creation Error!"},
};

int ok_box(const std::string& text, const char* caption) {
    return rt_message(text, caption, rt::ICON_EXCLAMATION, rt::BUTTON_OK, rt::BUTTON_OK);
}

}  // namespace

std::string error_description() {
    // Holds 150 characters at most, so a long error text can push the code in brackets out.
    rt::FixedText<150> description;
    if (rt_error_code() == rt::RT_DRIVER_ERROR) {
        description =
            rt_clip(rt_driver_error_text()) + " (" + rt_clip(rt_driver_error_code()) + ")";
    } else {
        description = rt_clip(rt_error_text()) + " (" + std::to_string(rt_error_code()) + ")";
    }
    return std::string(description.clipped());
}

int32_t WARNUSER(int32_t code, std::string_view name) {
    // Taken before a box is shown, so the text is that of the error current at entry.
    const std::string D = error_description();
    const std::string N = rt_clip(name);
    for (const FatalWarning& w : FATAL_WARNINGS) {
        if (w.code != code)
            continue;
        ok_box("Error: (" + D + ")" + w.what_failed + N + ".  Press OK to end this application.",
               w.caption);
        rt_halt(FATAL_EXIT_STATUS, w.halt_reason);
    }
    switch (code) {
        case WARNING_INVALID_KEY: {
            const int answer = rt_message(
                N + " key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
                rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES);
            // Every answer but Yes ends the application, so a caller that gets control back may
            // rebuild the key.
            if (answer != rt::BUTTON_YES)
                rt_halt(FATAL_EXIT_STATUS, "Invalid Key!");
            return answer;
        }
        case WARNING_FILE_ACCESS_ERROR:
            return ok_box("File (" + N + ") could not be " + "opened.  Error: " + D + ".",
                          "File Access Error");
        case WARNING_RECORD_RETRIEVAL_ERROR:
            return ok_box("Error: (" + D + ") attempting to access a " + "record from the " + N +
                              " file.  Returning to " + "previous window.",
                          "Record Retrieval Error");
        default:
            // A code of no known warning shows no box.
            return 0;
    }
}
