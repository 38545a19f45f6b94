// Faults of the program's surroundings: a data folder it may not write, a
// full disk, missing or damaged icon files, and a second instance of the
// program holding the files. Each gives the program's warning and loses no
// data; none crashes it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "gendata/gendata.h"
#include "runtime/ui/test_hooks.h"
#include "tests/reliability/browse_scripts.h"
#include "tests/reliability/family_files.h"
#include "tests/reliability/told_messages.h"
#include "tests/support/browse_script.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk.h"
#include "tests/support/program_test.h"
#include "tests/support/stepped_child.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

using testing_support::ChildResult;
using testing_support::Reporter;
using testing_support::run_in_child;
using testing_support::SteppedChild;

// The run showed exactly one box, with the caption, and then ended with the
// halt's reason.
void expect_one_warning_end(const ChildResult& result, const std::string& caption,
                            const std::string& reason) {
    EXPECT_EQ(result.exit_status, 1) << result.standard_error;
    EXPECT_EQ(told_captions(result.standard_error), std::vector<std::string>{caption})
        << result.standard_error;
    EXPECT_NE(result.standard_error.find("\n" + reason + "\n"), std::string::npos)
        << result.standard_error;
}

void expect_disk_error_end(const ChildResult& result) {
    expect_one_warning_end(result, "File Access Error", "Disk Error");
}

void expect_creation_error_end(const ChildResult& result) {
    expect_one_warning_end(result, "File Creation Error", "File Creation Error!");
}

// Everything in the working directory but the data files: what a refused
// generation must not leave behind (its temporary files among them).
std::vector<std::string> other_entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() != ".db")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

class Surroundings : public testing_support::ProgramTest {
  protected:
    void TearDown() override {
        std::filesystem::permissions(dir(), std::filesystem::perms::owner_all);
        ProgramTest::TearDown();
    }
};

void set_mode(const std::filesystem::path& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

TEST_F(Surroundings, ReadOnlyFolderRefusesOrKeepsEveryFileAsItWas) {
    generate_family();
    const FolderBytes before = data_file_bytes();
    set_mode(dir(), 0555);

    // Files the user may not write: the browse's first open is refused, and
    // so is the generator's first create, with one warning each.
    for (const auto& [name, bytes] : before) set_mode(name, 0444);
    {
        SCOPED_TRACE("files read-only too: browse");
        expect_disk_error_end(run_program(browse_and_close, true));
        SCOPED_TRACE("files read-only too: generate");
        expect_creation_error_end(run_program(GENDATA, true));
    }
    EXPECT_TRUE(data_file_bytes() == before);

    // Writable files in a folder that takes no new file: the browse reads
    // them; the generator cannot replace the first one and ends there with
    // one warning, so every file keeps its records, none doubled.
    for (const auto& [name, bytes] : before) set_mode(name, 0666);
    {
        SCOPED_TRACE("folder read-only: browse");
        const ChildResult browse = run_program(browse_and_close, true);
        EXPECT_EQ(browse.exit_status, 0) << browse.standard_error;
        EXPECT_TRUE(told_captions(browse.standard_error).empty()) << browse.standard_error;
    }
    {
        SCOPED_TRACE("folder read-only: generate");
        expect_creation_error_end(run_program(GENDATA, true));
    }
    EXPECT_TRUE(data_file_bytes() == before);
    set_mode(dir(), 0755);
    expect_complete_family();
}

// A folder shared by everyone (sticky, writable by all) holding another
// user's writable files: an ordinary user may write into them and make new
// files beside them, but may not rename over them. The generator ends at the
// first create that could not replace its file, with one warning; no file
// holds anything but the family it held, and no temporary file is left.
TEST_F(Surroundings, StickyFolderOfAnotherUsersFilesEndsAtTheFirstRefusedCreate) {
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user can only be made here as root";
    generate_family();
    for (const auto& [name, bytes] : data_file_bytes()) set_mode(name, 0666);
    const FolderBytes before = data_file_bytes();
    set_mode(dir(), 01777);
    const ChildResult generate = run_program(GENDATA, true);
    if (generate.exit_status == testing_support::NO_ORDINARY_USER)
        GTEST_SKIP() << "cannot become an ordinary user";
    expect_creation_error_end(generate);
    EXPECT_NE(generate.standard_error.find(") creating PARENT."), std::string::npos)
        << generate.standard_error;
    set_mode(dir(), 0755);
    EXPECT_TRUE(data_file_bytes() == before);
    EXPECT_EQ(other_entries(), std::vector<std::string>{});
    expect_complete_family();
}

// Repairs the browse needs before it can go on: a missing file to create, a
// damaged key to rebuild; with the boxes shown when the surroundings refuse.
struct Repair {
    const char* title;
    std::function<void()> make_needed;
    std::vector<std::string> boxes;
};

const std::vector<Repair>& browse_repairs() {
    static const std::vector<Repair> repairs = {
        {"a missing file",
         [] { std::filesystem::remove(rt_file_name(GRAND3)); },
         {"File Creation Error"}},
        {"a dropped key index",
         [] { testing_support::run_sql(GRAND3, "DROP INDEX IDKEY"); },
         {"Invalid Key", "Key Rebuild Error"}},
    };
    return repairs;
}

// The browse meets the refused repair: it ends with the repair's warnings and
// changes no file.
void expect_repair_refused(const Repair& repair, bool unprivileged) {
    const FolderBytes before = data_file_bytes();
    const ChildResult browse = run_program(browse_and_close, unprivileged);
    EXPECT_EQ(browse.exit_status, 1) << browse.standard_error;
    EXPECT_EQ(told_captions(browse.standard_error), repair.boxes) << browse.standard_error;
    EXPECT_TRUE(data_file_bytes() == before);
}

TEST_F(Surroundings, RepairsTheBrowseNeedsInAReadOnlyFolderEndTheProgram) {
    for (const Repair& repair : browse_repairs()) {
        SCOPED_TRACE(repair.title);
        set_mode(dir(), 0755);
        generate_family();
        repair.make_needed();
        for (const auto& [name, bytes] : data_file_bytes()) set_mode(name, 0666);
        set_mode(dir(), 0555);
        expect_repair_refused(repair, true);
    }
}

// After a generator run that met a full disk, each file is either the whole
// family or empty: never part of a run, never an earlier run with more added.
// A run that left any file short told the user.
void expect_whole_or_empty_files(const ChildResult& run) {
    EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1)
        << run.exit_status << run.standard_error;
    bool all_complete = true;
    for (rt::FileDecl* file : ALL_FILES) {
        const Inspection seen = inspect(*file);
        SCOPED_TRACE(file->label + ": " + describe(seen));
        EXPECT_TRUE(seen.contents == Contents::EMPTY || seen.contents == Contents::COMPLETE ||
                    seen.contents == Contents::MISSING);
        all_complete = all_complete && seen.contents == Contents::COMPLETE;
    }
    if (!all_complete) {
        EXPECT_FALSE(told_captions(run.standard_error).empty()) << "failure shown as success";
    }
}

TEST_F(Surroundings, GenerationOnAFullDiskLeavesEachFileWholeOrEmpty) {
    for (rlim_t limit : {0, 2048, 4096, 8192, 12288, 16384, 24576, 32768, 65536}) {
        SCOPED_TRACE("files limited to " + std::to_string(limit) + " bytes");
        generate_family();
        const ChildResult run = run_in_child([limit] {
            testing_support::tell_messages();
            const testing_support::FullDisk full(limit);
            if (!full.held())
                _exit(98);
            GENDATA();
        });
        expect_whole_or_empty_files(run);
        // With room again, the next run fills every file.
        generate_family();
        expect_complete_family();
        if (HasFailure())
            return;
    }
}

// A small file system of its own that fills up for real.
class SmallDisk : public Surroundings {
  protected:
    void SetUp() override {
        Surroundings::SetUp();
        std::filesystem::create_directory("disk");
        if (mount("tmpfs", "disk", "tmpfs", 0, "size=640k") != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        }
        mounted_ = true;
        std::filesystem::current_path("disk");
    }
    void TearDown() override {
        for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
        if (mounted_) {
            std::filesystem::current_path(dir());
            umount2("disk", MNT_DETACH);
        }
        Surroundings::TearDown();
    }

    // Fills the disk, then frees `room` bytes again.
    static void fill_leaving(std::size_t room) {
        {
            std::ofstream filler("filler", std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), block.size()) && filler.flush()) {
            }
        }
        std::error_code error;
        const auto size = std::filesystem::file_size("filler", error);
        std::filesystem::resize_file("filler", size > room ? size - room : 0, error);
    }

  private:
    bool mounted_ = false;
};

TEST_F(SmallDisk, GenerationOnAFullFileSystemLeavesEachFileWholeOrEmpty) {
    for (std::size_t room : {0, 4096, 8192, 16384, 32768, 65536, 131072}) {
        SCOPED_TRACE("room left: " + std::to_string(room) + " bytes");
        std::filesystem::remove("filler");
        generate_family();
        fill_leaving(room);
        expect_whole_or_empty_files(run_program(GENDATA));
        std::filesystem::remove("filler");
        generate_family();
        expect_complete_family();
        if (HasFailure())
            return;
    }
}

TEST_F(SmallDisk, RepairsTheBrowseNeedsOnAFullFileSystemEndTheProgram) {
    for (const Repair& repair : browse_repairs()) {
        SCOPED_TRACE(repair.title);
        std::filesystem::remove("filler");
        generate_family();
        repair.make_needed();
        fill_leaving(0);
        expect_repair_refused(repair, false);
    }
}

// Another instance of the program browsing the files: it holds them with
// write denied to others.
void browse_holding_files(Reporter& reporter) {
    testing_support::MessageRecorder answered;
    testing_support::run_script(BIGBROWSE, [&] {
        reporter.report(1);  // the files are open; wait until the test is done
        return false;
    });
    reporter.report(rt_file_close(PARENT) == rt::RT_NOT_OPEN ? 0 : 1);
}

// Starts another instance of the program and waits until it holds its files.
std::unique_ptr<SteppedChild> start_other_instance(void (*body)(Reporter&)) {
    auto other = std::make_unique<SteppedChild>(body);
    int64_t value = 0;
    EXPECT_TRUE(other->next(value)) << "the other instance ended early";
    return other;
}

TEST_F(Surroundings, SecondInstanceMeetingTheHeldFilesEndsWithDiskErrorAndLosesNothing) {
    generate_family();
    const FolderBytes before = data_file_bytes();
    const std::unique_ptr<SteppedChild> first = start_other_instance(browse_holding_files);
    {
        SCOPED_TRACE("browse");
        expect_disk_error_end(run_program(browse_and_close));
    }
    {
        SCOPED_TRACE("generate");
        expect_disk_error_end(run_program(GENDATA));
    }
    first->resume();
    int64_t value = 0;
    ASSERT_TRUE(first->next(value));
    EXPECT_EQ(value, 0) << "the first instance did not give its files back";
    first->resume();
    EXPECT_EQ(first->wait(), 0);
    EXPECT_TRUE(data_file_bytes() == before);
}

// Another instance that generated the family and then browsed it: it still
// holds the four files the browse does not use, which the generator left open.
void generate_browse_and_hold(Reporter& reporter) {
    const testing_support::MessageRecorder answered;
    GENDATA();
    browse_and_close();
    reporter.report(1);
}

TEST_F(Surroundings, SecondInstanceMeetingFilesLeftOpenByAGenerationStopsThere) {
    generate_family();
    const FolderBytes before = data_file_bytes();
    const std::unique_ptr<SteppedChild> first = start_other_instance(generate_browse_and_hold);
    const FolderBytes held = data_file_bytes();
    {
        SCOPED_TRACE("browse: its seven files are free");
        const ChildResult browse = run_program(browse_and_close);
        EXPECT_EQ(browse.exit_status, 0) << browse.standard_error;
        EXPECT_TRUE(told_captions(browse.standard_error).empty()) << browse.standard_error;
    }
    {
        SCOPED_TRACE("generate");
        expect_disk_error_end(run_program(GENDATA));
    }
    first->resume();
    EXPECT_EQ(first->wait(), 0);
    // Every file is tried before any is made anew, so the held GRAND2 ends
    // the run before anything was emptied: every file is as the first
    // instance left it.
    const FolderBytes after = data_file_bytes();
    for (rt::FileDecl* file : ALL_FILES) {
        const std::string name = rt_file_name(*file);
        SCOPED_TRACE(name);
        EXPECT_TRUE(after.at(name) == held.at(name));
        EXPECT_EQ(inspect(*file).contents, Contents::COMPLETE);
    }
    EXPECT_EQ(before.size(), after.size());
}

}  // namespace
}  // namespace reliability
