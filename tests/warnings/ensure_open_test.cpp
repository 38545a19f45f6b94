// ENSUREOPEN: each situation a user can meet, produced for real on files in
// a temporary folder, with the warnings shown in order and how it ends. Every
// case runs in a child process, since most of them end the process.
#include "data/ensure_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "runtime/core/errors.h"
#include "runtime/ui/ui.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_files.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::run_in_child;

class EnsureOpen : public testing_support::TempDirTest {};

// Answers every box with `button` and writes "caption|text" of each to standard error.
void answer_with(int button) {
    rt::set_message_responder([button](const rt::MessageRequest& r) {
        std::fputs((r.caption + "|" + r.text + "\n").c_str(), stderr);
        return button;
    });
}

// A PARENT file with one record, closed again.
void make_parent_with_one_record() {
    ASSERT_EQ(testing_support::write_parents({7}), "");
}

// Whatever ENSUREOPEN returns to: a second open of the file then gives 52.
void ensure_open_and_report(bool create) {
    ENSUREOPEN(PARENT, create);
    std::fprintf(stderr, "returned, open again gives %d\n",
                 rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE));
}

const std::string END = ".  Press OK to end this application.";

TEST_F(EnsureOpen, AlreadyOpenFileReturnsWithoutAWarning) {
    make_parent_with_one_record();
    auto result = run_in_child([] {
        answer_with(rt::BUTTON_OK);
        if (rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) != 0)
            _exit(3);
        ensure_open_and_report(false);
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "returned, open again gives 52\n");
}

TEST_F(EnsureOpen, MissingFileWithCreateIsCreatedEmptyAndOpened) {
    auto result = run_in_child([] {
        answer_with(rt::BUTTON_OK);
        ensure_open_and_report(true);
        rt_file_set(PARENT, PAR_IDKEY);
        std::fprintf(stderr, "first read gives %d\n", rt_file_next(PARENT));
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "returned, open again gives 52\nfirst read gives 33\n");
    EXPECT_TRUE(std::ifstream("PARENT.db").good());
}

TEST_F(EnsureOpen, MissingFileWithoutCreateEndsWithDiskError) {
    auto result = run_in_child([] {
        answer_with(rt::BUTTON_OK);
        ensure_open_and_report(false);
    });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              "File Access Error|File (PARENT) could not be opened.  Error: " + rt::error_text(2) +
                  " (2).\nDisk Error\n");
    EXPECT_FALSE(std::ifstream("PARENT.db").good());
}

TEST_F(EnsureOpen, MissingFileThatCannotBeCreatedEndsWithCreationError) {
    auto result = run_in_child([] {
        answer_with(rt::BUTTON_OK);
        chmod(".", 0555);
        // Root writes through folder permissions; become an ordinary user for the attempt.
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(3);
        ensure_open_and_report(true);
    });
    EXPECT_EQ(result.exit_status, 1);
    const std::string& err = result.standard_error;
    EXPECT_EQ(err.rfind("File Creation Error|Error: (", 0), 0u) << err;
    EXPECT_NE(err.find(") creating PARENT" + END + "\nFile Creation Error!\n"), std::string::npos)
        << err;
    EXPECT_FALSE(std::ifstream("PARENT.db").good());
}

TEST_F(EnsureOpen, InvalidFileEndsWithInvalidFileAndIsLeftAlone) {
    {
        std::ofstream out("PARENT.db", std::ios::binary);
        out << "this is not a data file";
    }
    auto result = run_in_child([] {
        answer_with(rt::BUTTON_OK);
        ensure_open_and_report(true);
    });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, "Invalid File|Error: (" + rt::error_text(47) +
                                         " (47)) accessing PARENT" + END + "\nInvalid File!\n");
    EXPECT_EQ(testing_support::file_bytes("PARENT.db"), "this is not a data file");
}

TEST_F(EnsureOpen, InvalidKeyIsRebuiltWhenTheUserAgreesAndEndsTheApplicationWhenNot) {
    struct Case {
        int answer;
        int exit_status;
        std::string after;
    };
    const Case cases[] = {
        {rt::BUTTON_YES, 0, "returned, open again gives 52\nrecord 7 read\n"},
        {rt::BUTTON_NO, 1, "Invalid Key!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        make_parent_with_one_record();
        testing_support::run_sql(PARENT, "DROP INDEX \"IDKEY\"");
        auto result = run_in_child([&] {
            answer_with(c.answer);
            ensure_open_and_report(false);
            rt_file_set(PARENT, PAR_IDKEY);
            if (rt_file_next(PARENT) == 0)
                std::fprintf(stderr, "record %d read\n", PAR.PARENTID);
        });
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_EQ(
            result.standard_error,
            "Invalid Key|PARENT key file is invalid.  Do you want to rebuild the key?\n" + c.after);
    }
}

TEST_F(EnsureOpen, FileLockedByAnotherProcessEndsWithDiskError) {
    make_parent_with_one_record();
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        char c = rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    auto result = run_in_child([] {
        answer_with(rt::BUTTON_OK);
        ensure_open_and_report(false);
    });
    (void)!write(release[1], "x", 1);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              "File Access Error|File (PARENT) could not be opened.  Error: Access denied: the "
              "file is in use by another program (5).\nDisk Error\n");
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

}  // namespace
