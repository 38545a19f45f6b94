// WARNUSER: every warning's box, what follows the answer, and the error
// description it is built from. Each case runs in a child process, since five
// of the warnings end the process.
#include "warnings/warn_user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/ui/ui.h"
#include "tests/support/child_process.h"

namespace {

using testing_support::run_in_child;

// The responder writes each box to standard error in one line and answers
// with the given button, so the parent sees the box and then the halt reason.
void answer_with(int button) {
    rt::set_message_responder([button](const rt::MessageRequest& r) {
        std::string line = "box|" + r.text + "|" + r.caption + "|" + std::to_string(r.icon) + "|" +
                           std::to_string(r.buttons) + "|" + std::to_string(r.default_button) +
                           "\n";
        std::fputs(line.c_str(), stderr);
        return button;
    });
}

std::string box(const std::string& text, const std::string& caption, int icon, int buttons,
                int def) {
    return "box|" + text + "|" + caption + "|" + std::to_string(icon) + "|" +
           std::to_string(buttons) + "|" + std::to_string(def) + "\n";
}

const int OK = rt::BUTTON_OK;
const int YES = rt::BUTTON_YES;
const int NO = rt::BUTTON_NO;
const int EXCL = rt::ICON_EXCLAMATION;
const int QUES = rt::ICON_QUESTION;

TEST(WarnUser, EachCodeShowsItsBoxAndEndsOrReturns) {
    // Runtime error 2 is current for every case: D = "<text> (2)".
    const std::string D = rt::error_text(2) + " (2)";
    const std::string end = ".  Press OK to end this application.";
    struct Case {
        int code;
        const char* name;
        int answer;
        std::string box;
        int exit_status;
        std::string after;  // the halt reason, or what WARNUSER returned
    };
    const Case cases[] = {
        {WARNING_DISK_ERROR, "CHILD1", OK,
         box("Error: (" + D + ") accessing CHILD1" + end, "Invalid File", EXCL, OK, OK), 1,
         "Invalid File!\n"},
        {WARNING_INVALID_KEY, "PARENT", YES,
         box("PARENT key file is invalid.  Do you want to rebuild the key?", "Invalid Key", QUES,
             YES | NO, YES),
         0, "returned " + std::to_string(YES) + "\n"},
        {WARNING_INVALID_KEY, "PARENT", NO,
         box("PARENT key file is invalid.  Do you want to rebuild the key?", "Invalid Key", QUES,
             YES | NO, YES),
         1, "Invalid Key!\n"},
        {WARNING_KEY_REBUILD_ERROR, "GRAND3", OK,
         box("Error: (" + D + ") repairing key for GRAND3" + end, "Key Rebuild Error", EXCL, OK,
             OK),
         1, "Error Rebuilding Key!\n"},
        {WARNING_FILE_CREATION_ERROR, "GREAT4", OK,
         box("Error: (" + D + ") creating GREAT4" + end, "File Creation Error", EXCL, OK, OK), 1,
         "File Creation Error!\n"},
        {WARNING_CREATED_FILE_OPEN_ERROR, "GREAT4", OK,
         box("Error: (" + D + ") opening created file:GREAT4" + end, "File Creation Error", EXCL,
             OK, OK),
         1, "File Creation Error!\n"},
        {WARNING_FILE_ACCESS_ERROR, "CHILD2    ", OK,
         box("File (CHILD2) could not be opened.  Error: " + D + ".", "File Access Error", EXCL, OK,
             OK),
         0, "returned " + std::to_string(OK) + "\n"},
        {WARNING_RECORD_RETRIEVAL_ERROR, "Parent", OK,
         box("Error: (" + D +
                 ") attempting to access a record from the Parent file.  Returning to previous "
                 "window.",
             "Record Retrieval Error", EXCL, OK, OK),
         0, "returned " + std::to_string(OK) + "\n"},
        {WARNING_RECORD_RETRIEVAL_ERROR, "", OK,
         box("Error: (" + D +
                 ") attempting to access a record from the  file.  Returning to previous window.",
             "Record Retrieval Error", EXCL, OK, OK),
         0, "returned " + std::to_string(OK) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " name '" + c.name + "' answer " +
                     std::to_string(c.answer));
        auto result = run_in_child([&] {
            answer_with(c.answer);
            rt::set_error(2);
            int32_t returned = WARNUSER(c.code, c.name);
            std::fprintf(stderr, "returned %d\n", returned);
        });
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_EQ(result.standard_error, c.box + c.after);
    }
}

TEST(WarnUser, DescriptionComesFromTheDriverAfterADriverErrorElseFromTheRuntime) {
    struct Case {
        const char* what;
        void (*set)();
        std::string expected;
    };
    const Case cases[] = {
        {"driver error", [] { rt::set_driver_error("disk I/O error   ", "778  "); },
         "disk I/O error (778)"},
        {"runtime error", [] { rt::set_error(rt::RT_FILE_INVALID); },
         rt::error_text(rt::RT_FILE_INVALID) + " (47)"},
        {"cut at 150", [] { rt::set_driver_error(std::string(200, 'x'), "1"); },
         std::string(150, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(error_description(), c.expected);
    }
}

TEST(WarnUser, TheBoxDescribesTheErrorCurrentAtEntry) {
    std::string shown;
    rt::set_message_responder([&](const rt::MessageRequest& r) {
        shown = r.text;
        return rt::BUTTON_OK;
    });
    rt::set_driver_error("database or disk is full", "13");
    WARNUSER(WARNING_RECORD_RETRIEVAL_ERROR, "Great3");
    rt::set_message_responder({});
    EXPECT_EQ(shown,
              "Error: (database or disk is full (13)) attempting to access a record from the "
              "Great3 file.  "
              "Returning to previous window.");
}

}  // namespace
