// ENSUREOPEN: each situation a user can meet, produced for real on files in
// a temporary folder, with the warnings shown in order and how it ends. Every
// case runs in a child process, since most of them end the process.
#include "data/ensure_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "runtime/core/errors.h"
#include "runtime/ui/ui.h"
#include "tests/support/child_process.h"
#include "tests/support/messages.h"
#include "tests/support/stepped_child.h"
#include "tests/support/stored_files.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::answer_with;
using testing_support::exclamation_box;
using testing_support::run_in_child;
using testing_support::tell_messages;
using testing_support::told;
using Boxes = std::vector<rt::MessageRequest>;

// Each test works in a temporary folder, so relative names such as PARENT.db refer to files there.
class EnsureOpen : public testing_support::TempDirTest {};

// A PARENT file with one record, closed again.
void make_parent_with_one_record() {
    // write_parents gives an empty string on success and otherwise a text, which the assertion
    // prints. The 7 is the PARENTID that the key test reads back.
    ASSERT_EQ(testing_support::write_parents({7}), "");
}

// Whatever ENSUREOPEN returns to: a second open of the file then gives 52.
void ensure_open_and_report(bool create) {
    // When ENSUREOPEN ends the process, the line below is never printed. Its presence in the
    // output thus shows that the call returned, and the 52 that it left the file open.
    ENSUREOPEN(PARENT, create);
    std::fprintf(stderr, "returned, open again gives %d\n",
                 rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE));
}

// The common tail of the boxes that announce the end of the application.
const std::string END = ".  Press OK to end this application.";

TEST_F(EnsureOpen, AlreadyOpenFileReturnsWithoutAWarning) {
    make_parent_with_one_record();
    auto result = run_in_child([] {
        tell_messages();
        // Status 3 marks a failed preparation, apart from the 0 and 1 that the cases expect of
        // ENSUREOPEN.
        if (rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) != 0)
            _exit(3);
        ensure_open_and_report(false);
    });
    EXPECT_EQ(result.exit_status, 0);
    // The whole output is compared, so a message box, which would be written there too, makes the
    // test fail.
    EXPECT_EQ(result.standard_error, "returned, open again gives 52\n");
}

TEST_F(EnsureOpen, MissingFileWithCreateIsCreatedEmptyAndOpened) {
    auto result = run_in_child([] {
        tell_messages();
        ensure_open_and_report(true);
        // Reading has to start from a set position. In the new file the first read then gives 33
        // at once, as there is no record to find.
        rt_file_set(PARENT, PAR_IDKEY);
        std::fprintf(stderr, "first read gives %d\n", rt_file_next(PARENT));
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "returned, open again gives 52\nfirst read gives 33\n");
    EXPECT_TRUE(std::ifstream("PARENT.db").good());
}

// With create false a missing file must stay missing, so the test ends by checking that no
// PARENT.db has appeared.
TEST_F(EnsureOpen, MissingFileWithoutCreateEndsWithDiskError) {
    auto result = run_in_child([] {
        tell_messages();
        ensure_open_and_report(false);
    });
    EXPECT_EQ(result.exit_status, 1);
    const testing_support::Told seen = told(result.standard_error);
    // This box belongs to a warning after which WARNUSER returns, so the halt with "Disk Error" is
    // ENSUREOPEN's own doing.
    EXPECT_EQ(seen.boxes, Boxes{exclamation_box("File (PARENT) could not be opened.  Error: " +
                                                    rt::error_text(rt::RT_FILE_NOT_FOUND) + " (2).",
                                                "File Access Error")});
    // What is left of standard error once the boxes are taken out: the halt reason, and no
    // "returned" line.
    EXPECT_EQ(seen.rest, "Disk Error\n");
    EXPECT_FALSE(std::ifstream("PARENT.db").good());
}

TEST_F(EnsureOpen, MissingFileThatCannotBeCreatedEndsWithCreationError) {
    auto result = run_in_child([] {
        tell_messages();
        // The order matters: the folder is made read-only first, while the process still has its
        // rights, and then they are dropped. Without the second step a test run as root could
        // create the file in spite of the folder's mode.
        chmod(".", 0555);
        testing_support::drop_privileges();
        ensure_open_and_report(true);
    });
    // The child could not give up its rights, so the case cannot be produced here. It is skipped
    // and not counted as a failure.
    if (result.exit_status == testing_support::NO_ORDINARY_USER)
        GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(result.exit_status, 1);
    const testing_support::Told seen = told(result.standard_error);
    // Stops the test unless there is exactly one box, since the next line takes the first element.
    ASSERT_EQ(seen.boxes.size(), 1u) << result.standard_error;
    const rt::MessageRequest& box = seen.boxes[0];
    EXPECT_EQ(box.caption, "File Creation Error");
    EXPECT_EQ(box.icon, rt::ICON_EXCLAMATION);
    EXPECT_EQ(box.buttons, rt::BUTTON_OK);
    // Only the start and the end of the text are fixed; the error description between them is left
    // open.
    EXPECT_TRUE(box.text.starts_with("Error: (")) << box.text;
    EXPECT_TRUE(box.text.ends_with(") creating PARENT" + END)) << box.text;
    EXPECT_EQ(seen.rest, "File Creation Error!\n");
    EXPECT_FALSE(std::ifstream("PARENT.db").good());
}

// Create is true on purpose: it may make a missing file, but must not replace one that exists and
// cannot be read as a data file. The bytes are compared at the end for that reason.
TEST_F(EnsureOpen, InvalidFileEndsWithInvalidFileAndIsLeftAlone) {
    {
        // The inner block closes the stream, so the text is on disk before the child opens the
        // file.
        std::ofstream out("PARENT.db", std::ios::binary);
        out << "this is not a data file";
    }
    auto result = run_in_child([] {
        tell_messages();
        ensure_open_and_report(true);
    });
    EXPECT_EQ(result.exit_status, 1);
    const testing_support::Told seen = told(result.standard_error);
    // The two closing brackets are right: the description ends in its own "(47)", and the second
    // one closes "Error: (".
    EXPECT_EQ(seen.boxes, Boxes{exclamation_box("Error: (" + rt::error_text(rt::RT_FILE_INVALID) +
                                                    " (47)) accessing PARENT" + END,
                                                "Invalid File")});
    EXPECT_EQ(seen.rest, "Invalid File!\n");
    EXPECT_EQ(testing_support::file_bytes("PARENT.db"), "this is not a data file");
}

TEST_F(EnsureOpen, InvalidKeyIsRebuiltWhenTheUserAgreesAndEndsTheApplicationWhenNot) {
    // The button the user presses, the child's exit status, and what standard error holds besides
    // the box.
    struct Case {
        int answer;
        int exit_status;
        std::string after;
    };
    const Case cases[] = {
        {rt::BUTTON_YES, 0, "returned, open again gives 52\nrecord 7 read\n"},
        {rt::BUTTON_NO, 1, "Invalid Key!\n"},
    };
    // Both cases must show this same question, with Yes as the default button.
    const rt::MessageRequest question{
        "PARENT key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
        rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Prepared again for each case, since the first answer, Yes, leaves the key rebuilt.
        make_parent_with_one_record();
        // Dropping the index behind the key makes the key invalid while the record itself stays in
        // the file.
        testing_support::run_sql(PARENT, "DROP INDEX \"IDKEY\"");
        auto result = run_in_child([&] {
            tell_messages(answer_with(c.answer));
            ensure_open_and_report(false);
            // Reads through the rebuilt key, to show that it leads to record 7 again. After No the
            // process has already ended and this is not reached.
            rt_file_set(PARENT, PAR_IDKEY);
            if (rt_file_next(PARENT) == 0)
                std::fprintf(stderr, "record %d read\n", PAR.PARENTID);
        });
        EXPECT_EQ(result.exit_status, c.exit_status);
        const testing_support::Told seen = told(result.standard_error);
        EXPECT_EQ(seen.boxes, Boxes{question});
        EXPECT_EQ(seen.rest, c.after);
    }
}

TEST_F(EnsureOpen, FileLockedByAnotherProcessEndsWithDiskError) {
    make_parent_with_one_record();
    // The holder opens the file, reports the result and then waits in that step, so that the file
    // stays open in another process while the second child tries it.
    testing_support::SteppedChild holder([](testing_support::Reporter& reporter) {
        reporter.report(rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE));
    });
    // Starts at a value that is not RT_OK, so a report that never arrived cannot pass for a
    // successful open.
    int64_t held = -1;
    ASSERT_TRUE(holder.next(held));
    ASSERT_EQ(held, rt::RT_OK);
    auto result = run_in_child([] {
        tell_messages();
        ensure_open_and_report(false);
    });
    // Comes only after the second child has finished; let go earlier, the file might be free by
    // the time ENSUREOPEN tries it.
    holder.resume();
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_EQ(result.exit_status, 1);
    const testing_support::Told seen = told(result.standard_error);
    EXPECT_EQ(seen.boxes,
              Boxes{exclamation_box("File (PARENT) could not be opened.  Error: Access denied: "
                                    "the file is in use by another program (5).",
                                    "File Access Error")});
    EXPECT_EQ(seen.rest, "Disk Error\n");
}

}  // namespace
