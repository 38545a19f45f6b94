// The file seen from other processes and from failing storage: a second
// program instance meets the lock, a killed or halted program leaves its file
// as it was before its unfinished batch, and writes that the folder or the
// disk refuse give an error code and lose nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/halt.h"
#include "tests/files/sample_file.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk.h"
#include "tests/support/planted_journals.h"
#include "tests/support/stepped_child.h"

namespace files_test {
namespace {

// Another program instance is a stepped child that reports its body's result
// code and then holds on until it is let go or killed; it makes no test
// assertions of its own. code_of waits for that report.
int64_t code_of(testing_support::SteppedChild& other) {
    int64_t code = -1;
    return other.next(code) ? code : -1;
}

// Opens the file and appends many records inside a batch that it never ends;
// enough of them that the database file itself is written before the end.
int open_and_leave_batch_unfinished(SampleFile& sample) {
    if (rt_file_open(sample.file, SAMPLE_OPEN_MODE) != 0 || rt_file_begin_batch(sample.file) != 0)
        return rt_error_code();
    for (int32_t i = 0; i < 100000; ++i) {
        sample.compose({100 + i, i, "batch"});
        if (rt_file_append(sample.file) != 0)
            return rt_error_code();
    }
    return 0;
}

class ProcessTest : public SampleTest {
  protected:
    // Another instance appends inside a batch until the file itself has been
    // written, and is killed there.
    void kill_inside_a_batch() {
        SampleFile theirs;
        testing_support::SteppedChild other([&](testing_support::Reporter& reporter) {
            reporter.report(open_and_leave_batch_unfinished(theirs));
        });
        ASSERT_TRUE(other.started());
        ASSERT_EQ(code_of(other), 0);
        other.kill_now();
    }

    // Moves the named files into a new folder "locked", writable themselves
    // but in a folder that takes no change, and runs body in a child that
    // enters that folder and gives up root's rights there (root writes
    // anywhere, whatever the modes say). The folders above must let that user
    // pass, as SQLite resolves the file's full path. The folder is writable
    // again and the working directory is back here when it returns; a child
    // that found no ordinary user exits with NO_ORDINARY_USER.
    testing_support::ChildResult run_unprivileged_in_locked_folder(
        const std::vector<std::string>& names, const std::function<void()>& body) {
        chmod(dir().c_str(), 0755);
        std::filesystem::create_directory("locked");
        for (const std::string& name : names) {
            std::filesystem::rename(name, "locked/" + name);
            chmod(("locked/" + name).c_str(), 0666);
        }
        std::filesystem::current_path("locked");
        chmod(".", 0555);
        testing_support::ChildResult child = testing_support::run_in_child([&] {
            testing_support::drop_privileges();
            body();
        });
        chmod(".", 0755);
        std::filesystem::current_path("..");
        return child;
    }

    // The file opens here and holds exactly the standard records.
    void expect_standard_file() {
        ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0) << rt_error_text();
        EXPECT_EQ(read_all(sample_), SAMPLE_KEY_ORDER);
        EXPECT_EQ(rt_file_close(sample_.file), 0);
    }
};

TEST_F(ProcessTest, FileHeldByAnotherInstanceIsRefusedAndUntouched) {
    SampleFile theirs;
    testing_support::SteppedChild other([&](testing_support::Reporter& reporter) {
        reporter.report(rt_file_open(theirs.file, SAMPLE_OPEN_MODE));
    });
    ASSERT_TRUE(other.started());
    ASSERT_EQ(code_of(other), 0);
    const std::string before = file_bytes(sample_.path());
    for (const auto& refused : std::vector<std::function<int()>>{
             [&] { return rt_file_open(sample_.file, SAMPLE_OPEN_MODE); },
             [&] { return rt_file_open(sample_.file, rt::ACCESS_READ | rt::DENY_NONE); },
             [&] { return rt_file_rebuild_keys(sample_.file); },
             [&] { return rt_file_create(sample_.file); }}) {
        EXPECT_EQ(refused(), rt::RT_ACCESS_DENIED);
        EXPECT_EQ(rt_error_text(), "Access denied: the file is in use by another program");
    }
    EXPECT_EQ(file_bytes(sample_.path()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    other.resume();
    EXPECT_EQ(other.wait(), 0);
    expect_standard_file();
}

TEST_F(ProcessTest, KilledBatchLeavesTheFileAsBeforeIt) {
    const std::string before = file_bytes(sample_.path());
    ASSERT_NO_FATAL_FAILURE(kill_inside_a_batch());
    const std::string journal = sample_.path() + "-journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    EXPECT_NE(file_bytes(sample_.path()), before);  // the batch had reached the file itself
    expect_standard_file();
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(file_bytes(sample_.path()), before);
}

// A recovery cut short by a crash while it wrote the journal's result into
// the file leaves a mix of the result's pages and the crash's: the journal is
// still there, and the next open recovers the same file from it.
TEST_F(ProcessTest, RecoveryCutShortRecoversTheSameFileAtTheNextOpen) {
    const std::string before = file_bytes(sample_.path());
    ASSERT_NO_FATAL_FAILURE(kill_inside_a_batch());
    const std::string journal = sample_.path() + "-journal";
    const std::string crashed = file_bytes(sample_.path());
    const std::string journal_bytes = file_bytes(journal);
    ASSERT_NE(crashed, before);
    const std::size_t page = testing_support::page_size_of(before);
    for (std::size_t cut : {page, before.size() / page / 2 * page, before.size()}) {
        SCOPED_TRACE("the result written up to byte " + std::to_string(cut));
        write_bytes(sample_.path(), before.substr(0, cut) + crashed.substr(cut));
        write_bytes(journal, journal_bytes);
        expect_standard_file();
        EXPECT_EQ(file_bytes(sample_.path()), before);
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

// The same in a folder that takes no change: the journal's result is written
// into the file, which may be written, and the journal, which cannot be
// removed, stays beside it as a finished one that no open plays back again.
TEST_F(ProcessTest, KilledBatchIsRecoveredInAReadOnlyFolderToo) {
    const std::string before = file_bytes(sample_.path());
    ASSERT_NO_FATAL_FAILURE(kill_inside_a_batch());
    const std::string journal = sample_.path() + "-journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    ASSERT_NE(file_bytes(sample_.path()), before);
    testing_support::ChildResult child =
        run_unprivileged_in_locked_folder({sample_.path(), journal}, [] {
            std::string seen;
            for (int round = 0; round < 2; ++round) {
                SampleFile again;
                seen += "open=" + std::to_string(rt_file_open(again.file, SAMPLE_OPEN_MODE));
                seen += read_all(again) == SAMPLE_KEY_ORDER ? " as before;" : " other records;";
                rt_file_close(again.file);
            }
            fputs(seen.c_str(), stderr);
        });
    if (child.exit_status == testing_support::NO_ORDINARY_USER)
        GTEST_SKIP() << "could not take an unprivileged uid";
    EXPECT_EQ(child.exit_status, 0);
    EXPECT_EQ(child.standard_error, "open=0 as before;open=0 as before;");
    EXPECT_EQ(file_bytes("locked/" + sample_.path()), before);
    ASSERT_TRUE(std::filesystem::exists("locked/" + journal));
    EXPECT_EQ(file_bytes("locked/" + journal)[0], '\0');
}

TEST_F(ProcessTest, KilledAfterAnAppendOutsideABatchKeepsTheAppend) {
    SampleFile theirs;
    testing_support::SteppedChild other([&](testing_support::Reporter& reporter) {
        if (rt_file_open(theirs.file, SAMPLE_OPEN_MODE) != 0 ||
            read_all(theirs) != SAMPLE_KEY_ORDER)
            return reporter.report(rt_error_code() != 0 ? rt_error_code() : 1);
        theirs.compose({0, 0, "first"});
        reporter.report(rt_file_append(theirs.file));
    });
    ASSERT_TRUE(other.started());
    ASSERT_EQ(code_of(other), 0);
    other.kill_now();
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    std::vector<std::string> names = read_all(sample_);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "first");
    EXPECT_EQ(names.size(), SAMPLE_KEY_ORDER.size() + 1);
}

TEST_F(ProcessTest, HaltClosesOpenFilesAndRollsBackTheirBatch) {
    testing_support::ChildResult child = testing_support::run_in_child([] {
        SampleFile theirs;
        int code = open_and_leave_batch_unfinished(theirs);
        rt_halt(code == 0 ? 3 : 4, "Halted inside a batch");
    });
    EXPECT_EQ(child.exit_status, 3);
    EXPECT_NE(child.standard_error.find("Halted inside a batch"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(sample_.path() + "-journal"));
    expect_standard_file();
}

TEST_F(ProcessTest, HaltAfterAnOpenDeclarationWasDestroyedStillEndsCleanly) {
    testing_support::ChildResult child = testing_support::run_in_child([] {
        {
            SampleFile gone;
            if (rt_file_open(gone.file, SAMPLE_OPEN_MODE) != 0)
                _exit(4);
        }
        rt_halt(5, "Halted after a declaration went away");
    });
    EXPECT_EQ(child.exit_status, 5);
    EXPECT_NE(child.standard_error.find("Halted after a declaration went away"), std::string::npos);
    expect_standard_file();
}

// The program's own declarations have static storage and may still be open
// when the program ends normally: their destructors close them then.
TEST_F(ProcessTest, NormalEndWithAFileOpenClosesItAndDropsTheBatch) {
    testing_support::ChildResult child = testing_support::run_in_child([] {
        static SampleFile kept;
        if (rt_file_open(kept.file, SAMPLE_OPEN_MODE) != 0 || rt_file_begin_batch(kept.file) != 0)
            _exit(4);
        kept.compose({9, 9, "lost"});
        if (rt_file_append(kept.file) != 0)
            _exit(4);
        std::exit(6);
    });
    EXPECT_EQ(child.exit_status, 6) << child.standard_error;
    EXPECT_FALSE(std::filesystem::exists(sample_.path() + "-journal"));
    expect_standard_file();
}

// An unprivileged child tries to write in a folder that allows no writing.
TEST_F(ProcessTest, WriteInAReadOnlyFolderIsAnErrorAndLosesNothing) {
    const std::string before = file_bytes(sample_.path());
    testing_support::ChildResult child = run_unprivileged_in_locked_folder({sample_.path()}, [] {
        SampleFile theirs;
        std::string codes = "open=" + std::to_string(rt_file_open(theirs.file, SAMPLE_OPEN_MODE));
        theirs.compose({9, 9, "lost"});
        codes += " append=" + std::to_string(rt_file_append(theirs.file));
        rt_file_begin_batch(theirs.file);
        int append = rt_file_append(theirs.file);
        int end = rt_file_end_batch(theirs.file);
        codes += " batch=" + std::to_string(append != 0 ? append : end);
        rt_file_close(theirs.file);
        codes += " create=" + std::to_string(rt_file_create(theirs.file));
        fputs(codes.c_str(), stderr);
    });
    if (child.exit_status == testing_support::NO_ORDINARY_USER)
        GTEST_SKIP() << "could not take an unprivileged uid";
    EXPECT_EQ(child.exit_status, 0);
    EXPECT_EQ(child.standard_error, "open=0 append=5 batch=5 create=5");
    EXPECT_EQ(file_bytes("locked/" + sample_.path()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("locked"), {}), 1);
}

// A full disk, made by a file-size limit on the child: the batch fails with
// an error code and the file keeps what it had.
TEST_F(ProcessTest, WriteOnAFullDiskIsAnErrorAndLosesNothing) {
    const std::string before = file_bytes(sample_.path());
    testing_support::ChildResult child = testing_support::run_in_child([&] {
        const testing_support::FullDisk full(before.size());
        if (!full.held())
            _exit(98);
        SampleFile theirs;
        int code = open_and_leave_batch_unfinished(theirs);
        if (code == 0)
            code = rt_file_end_batch(theirs.file);
        fputs(("code=" + std::to_string(code) + " driver=" + rt_driver_error_code()).c_str(),
              stderr);
        _exit(code == 0 ? 1 : 0);
    });
    EXPECT_EQ(child.exit_status, 0) << child.standard_error;
    EXPECT_EQ(child.standard_error.rfind("code=90 driver=", 0), 0u) << child.standard_error;
    expect_standard_file();
    EXPECT_EQ(file_bytes(sample_.path()), before);
}

// A create whose new file cannot be written (the size limit stops it at its
// first page) fails with an error code and leaves the old file and nothing else.
TEST_F(ProcessTest, CreateThatCannotBeWrittenLeavesTheOldFile) {
    const std::string before = file_bytes(sample_.path());
    testing_support::ChildResult child = testing_support::run_in_child([] {
        const testing_support::FullDisk full(512);
        if (!full.held())
            _exit(98);
        SampleFile theirs;
        fputs(("code=" + std::to_string(rt_file_create(theirs.file))).c_str(), stderr);
    });
    EXPECT_EQ(child.exit_status, 0);
    EXPECT_EQ(child.standard_error, "code=90");
    EXPECT_EQ(file_bytes(sample_.path()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    expect_standard_file();
}

TEST_F(ProcessTest, CreateRemovesWhatAKilledCreateLeftAndNothingElse) {
    // A create killed between making its temporary file and renaming it leaves
    // files of these names; the next create of the same file removes them.
    const std::string left = sample_.path() + ".new-a1B2c3";
    const std::vector<std::string> leftovers = {left, left + "-journal"};
    const std::vector<std::string> kept = {sample_.path() + ".new-toolong7", "OTHER.db.new-a1B2c3",
                                           sample_.path() + ".old"};
    for (const std::string& name : leftovers) std::ofstream(name) << "left";
    for (const std::string& name : kept) std::ofstream(name) << "kept";
    ASSERT_EQ(rt_file_create(sample_.file), 0) << rt_error_text();
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
    ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    EXPECT_TRUE(read_all(sample_).empty());
    EXPECT_EQ(rt_file_close(sample_.file), 0);
}

}  // namespace
}  // namespace files_test
