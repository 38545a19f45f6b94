// How the data generator meets files that refuse its work: the checked key
// rebuild of PARENT, and appends and batch ends that fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "data/dictionary.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/gendata/gendata_fixture.h"

namespace gendata_test {
namespace {

using Failures = GenDataTest;

// A closed file whose stored file is gone: a rebuild, which opens a closed
// file itself, then fails with "file not found".
void make_unrebuildable(rt::FileDecl& file) {
    rt_file_close(file);
    std::filesystem::remove(file.label + ".db");
}

TEST_F(Failures, OnlyParentsFailedKeyRebuildIsReported) {
    struct Case {
        rt::FileDecl* file;
        std::vector<std::string> expected_reports;
    };
    const Case cases[] = {
        {&PARENT, {rt::error_text(rt::RT_FILE_NOT_FOUND)}},
        {&CHILD1, {}},
        {&GRAND3, {}},
        {&GREAT4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file->label);
        GenData procedure;
        procedure.open_window();
        procedure.recreate_files();
        procedure.begin_batches();
        procedure.generate();
        make_unrebuildable(*c.file);
        reports.clear();
        procedure.rebuild_keys();
        EXPECT_EQ(reports, c.expected_reports);
        procedure.close_window();
    }
}

// A file closed behind the generator's back refuses every append: its records
// do not count, it is reported once (its failed batch end included), and the
// other ten files are filled as usual.
TEST_F(Failures, RefusedAppendsAreReportedOnceAndNotCounted) {
    GenData procedure;
    procedure.open_window();
    procedure.recreate_files();
    procedure.begin_batches();
    rt_file_close(GRAND2);
    procedure.generate();
    procedure.rebuild_keys();
    procedure.end_batches();
    procedure.close_window();

    EXPECT_EQ(procedure.RECORDSCREATED, 1316 - 64);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Error: (" + rt::error_text(rt::RT_NOT_OPEN) + " (" +
                              std::to_string(rt::RT_NOT_OPEN) + ")) adding a record to " +
                              rt_file_name(GRAND2) + ".");
    for (rt::FileDecl* file : ALL_FILES) {
        if (file == &GRAND2)
            continue;
        SCOPED_TRACE(file->label);
        EXPECT_EQ(read_file(*file), expected_records(static_cast<int>(file->fields.size()) - 1));
    }
}

// While no file may grow (the disk is full), every append fails for real in
// the storage layer: nothing counts, and each file is reported once with the
// driver's own text.
TEST_F(Failures, FullDiskStopsCountingAndReportsEachFileOnce) {
    GenData procedure;
    procedure.open_window();
    procedure.recreate_files();
    procedure.begin_batches();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    sighandler_t saved_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    procedure.generate();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);

    procedure.rebuild_keys();
    procedure.end_batches();
    procedure.close_window();

    EXPECT_EQ(procedure.RECORDSCREATED, 0);
    // One report per file, in the order the files first meet an append.
    const rt::FileDecl* first_appends[] = {&PARENT, &CHILD1, &GRAND1, &GREAT1, &GRAND2, &GREAT2,
                                           &CHILD2, &GRAND3, &GREAT3, &GRAND4, &GREAT4};
    ASSERT_EQ(reports.size(), std::size(first_appends));
    const std::string prefix = "Error: (" + rt::error_text(rt::RT_DRIVER_ERROR) + " (90): ";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(first_appends[i]->label);
        EXPECT_EQ(reports[i].rfind(prefix, 0), 0u) << reports[i];
        std::string ending = ") adding a record to " + rt_file_name(*first_appends[i]) + ".";
        EXPECT_TRUE(reports[i].ends_with(ending)) << reports[i];
        EXPECT_GT(reports[i].size(), prefix.size() + ending.size()) << "no driver text";
    }
    for (rt::FileDecl* file : ALL_FILES) EXPECT_TRUE(read_file(*file).empty()) << file->label;
}

}  // namespace
}  // namespace gendata_test
