// WARNUSER: every warning's box, what follows the answer, and the error
// description it is built from. Each case runs in a child process, since five
// of the warnings end the process.
#include "warnings/warn_user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/ui/ui.h"
#include "tests/support/child_process.h"
#include "tests/support/messages.h"

namespace {

using testing_support::exclamation_box;
using testing_support::run_in_child;

const int OK = rt::BUTTON_OK;
const int YES = rt::BUTTON_YES;
const int NO = rt::BUTTON_NO;

// Every case sets the same error, calls WARNUSER in a child and compares exit status and output.
// The invalid key appears twice, since Yes returns and No ends the process.
TEST(WarnUser, EachCodeShowsItsBoxAndEndsOrReturns) {
    // Runtime error 2 is current for every case: D = "<text> (2)".
    const std::string D = rt::error_text(2) + " (2)";
    const std::string end = ".  Press OK to end this application.";
    // The answer is the button pressed in the child, and the box is the request WARNUSER must
    // make. An exit status of 1 goes with a halt reason in the last field, 0 with a returned
    // value.
    struct Case {
        int code;
        const char* name;
        int answer;
        rt::MessageRequest box;
        int exit_status;
        std::string after;  // the halt reason, or what WARNUSER returned
    };
    // The names also try the clipping: "CHILD2    " must appear without its trailing blanks, and
    // an empty name leaves two blanks in "from the  file". "Parent" shows that the case of letters
    // is kept.
    const Case cases[] = {
        {WARNING_DISK_ERROR, "CHILD1", OK,
         exclamation_box("Error: (" + D + ") accessing CHILD1" + end, "Invalid File"), 1,
         "Invalid File!\n"},
        {WARNING_INVALID_KEY,
         "PARENT",
         YES,
         {"PARENT key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
          rt::ICON_QUESTION, YES | NO, YES},
         0,
         "returned " + std::to_string(YES) + "\n"},
        {WARNING_INVALID_KEY,
         "PARENT",
         NO,
         {"PARENT key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
          rt::ICON_QUESTION, YES | NO, YES},
         1,
         "Invalid Key!\n"},
        {WARNING_KEY_REBUILD_ERROR, "GRAND3", OK,
         exclamation_box("Error: (" + D + ") repairing key for GRAND3" + end, "Key Rebuild Error"),
         1, "Error Rebuilding Key!\n"},
        {WARNING_FILE_CREATION_ERROR, "GREAT4", OK,
         exclamation_box("Error: (" + D + ") creating GREAT4" + end, "File Creation Error"), 1,
         "File Creation Error!\n"},
        {WARNING_CREATED_FILE_OPEN_ERROR, "GREAT4", OK,
         exclamation_box("Error: (" + D + ") opening created file:GREAT4" + end,
                         "File Creation Error"),
         1, "File Creation Error!\n"},
        {WARNING_FILE_ACCESS_ERROR, "CHILD2    ", OK,
         exclamation_box("File (CHILD2) could not be opened.  Error: " + D + ".",
                         "File Access Error"),
         0, "returned " + std::to_string(OK) + "\n"},
        {WARNING_RECORD_RETRIEVAL_ERROR, "Parent", OK,
         exclamation_box(
             "Error: (" + D +
                 ") attempting to access a record from the Parent file.  Returning to previous "
                 "window.",
             "Record Retrieval Error"),
         0, "returned " + std::to_string(OK) + "\n"},
        {WARNING_RECORD_RETRIEVAL_ERROR, "", OK,
         exclamation_box(
             "Error: (" + D +
                 ") attempting to access a record from the  file.  Returning to previous window.",
             "Record Retrieval Error"),
         0, "returned " + std::to_string(OK) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " name '" + c.name + "' answer " +
                     std::to_string(c.answer));
        auto result = run_in_child([&] {
            // Has to be set up before the warning, so that the box is written to standard error
            // and answered without a user.
            testing_support::tell_messages(testing_support::answer_with(c.answer));
            // The error is set inside the child, in the process where WARNUSER reads it, and
            // before the call, since the description is taken at entry.
            rt::set_error(2);
            int32_t returned = WARNUSER(c.code, c.name);
            // Reached only when the warning returns; in the cases with status 1 the process has
            // ended inside the call.
            std::fprintf(stderr, "returned %d\n", returned);
        });
        EXPECT_EQ(result.exit_status, c.exit_status);
        // Compares the whole output, so the box must come first, must be the only one, and must be
        // followed by exactly the halt reason or the returned value.
        EXPECT_EQ(result.standard_error, testing_support::told_line(c.box) + c.after);
    }
}

// Runs in the test's own process, since error_description shows no box and ends nothing. The cases
// share one error state, so the second also checks that a runtime error takes the place of the
// driver error set before it.
TEST(WarnUser, DescriptionComesFromTheDriverAfterADriverErrorElseFromTheRuntime) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*set)();
        std::string expected;
    };
    // Trailing blanks go from both driver texts, so "778  " becomes "(778)". In the last case 200
    // letters and " (1)" are cut to 150 characters, so the code is lost altogether.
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

// No child is needed, since this warning returns after OK. The recorder has to exist before the
// call, to take the box in place of a user. Text and code of the driver error must both appear in
// the message.
TEST(WarnUser, TheBoxDescribesTheErrorCurrentAtEntry) {
    testing_support::MessageRecorder recorder;
    rt::set_driver_error("database or disk is full", "13");
    WARNUSER(WARNING_RECORD_RETRIEVAL_ERROR, "Great3");
    EXPECT_EQ(recorder.texts(),
              std::vector<std::string>{
                  "Error: (database or disk is full (13)) attempting to access a record from the "
                  "Great3 file.  "
                  "Returning to previous window."});
}

}  // namespace
