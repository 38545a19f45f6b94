// How the data generator meets files that refuse its work: the checked key
// rebuild of PARENT, and appends and batch ends that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/gendata/gendata_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/foreign_files.h"
#include "tests/support/full_disk.h"
#include "tests/support/messages.h"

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
        messages.clear();
        procedure.rebuild_keys();
        EXPECT_EQ(recorder.texts(), c.expected_reports);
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
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error: (" + rt::error_text(rt::RT_NOT_OPEN) + " (" +
                                    std::to_string(rt::RT_NOT_OPEN) + ")) adding a record to " +
                                    GRAND2.label + ".");
    for (rt::FileDecl* file : ALL_FILES) {
        if (file == &GRAND2)
            continue;
        SCOPED_TRACE(file->label);
        EXPECT_EQ(read_file(*file), expected_records(static_cast<int>(file->fields.size()) - 1));
    }
}

// A full disk fails appends or the end of the batches for real in the storage
// layer. Nothing refused counts, each file is reported once with the driver's
// own text, and the run goes on to its end.
TEST_F(Failures, FullDiskIsReportedOncePerFileAndRefusedRecordsDoNotCount) {
    using Step = void (GenData::*)();
    const Step steps[] = {&GenData::open_window, &GenData::recreate_files, &GenData::begin_batches,
                          &GenData::generate,    &GenData::rebuild_keys,   &GenData::end_batches,
                          &GenData::close_window};
    struct Case {
        const char* name;
        Step step_with_full_disk;
        int32_t counted;
        std::string doing;
        std::vector<const rt::FileDecl*> reported;  // in the order reported
    };
    const Case cases[] = {
        {"appends",
         &GenData::generate,
         0,
         "adding a record to ",
         // The order in which the files first meet an append.
         {&PARENT, &CHILD1, &GRAND1, &GREAT1, &GRAND2, &GREAT2, &CHILD2, &GRAND3, &GREAT3, &GRAND4,
          &GREAT4}},
        {"batch ends",
         &GenData::end_batches,
         1316,
         "saving the records of ",
         {ALL_FILES.begin(), ALL_FILES.end()}},
    };
    const std::string prefix = "Error: (" + rt::error_text(rt::RT_DRIVER_ERROR) + " (90): ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        GenData procedure;
        for (Step step : steps) {
            if (step != c.step_with_full_disk) {
                (procedure.*step)();
                continue;
            }
            const testing_support::FullDisk full;
            EXPECT_TRUE(full.held());
            (procedure.*step)();
        }
        EXPECT_EQ(procedure.RECORDSCREATED, c.counted);
        ASSERT_EQ(messages.size(), c.reported.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(c.reported[i]->label);
            EXPECT_EQ(messages[i].text.rfind(prefix, 0), 0u) << messages[i].text;
            std::string ending = ") " + c.doing + c.reported[i]->label + ".";
            EXPECT_TRUE(messages[i].text.ends_with(ending)) << messages[i].text;
            EXPECT_GT(messages[i].text.size(), prefix.size() + ending.size()) << "no driver text";
        }
    }
}

// Something else than a data file under a file's name: a link, a pipe or a
// folder. The generator never opens, follows or replaces it: the run ends at
// that file with the creation warning, the files after it as they were.
// Nothing hangs.
TEST_F(Failures, ForeignObjectsUnderAFilesNameEndTheRunWithOneWarning) {
    using testing_support::Foreign;
    for (Foreign kind : {Foreign::NAMED_PIPE, Foreign::LINK_TO_DEVICE, Foreign::DANGLING_LINK,
                         Foreign::SELF_LINK, Foreign::FOLDER}) {
        SCOPED_TRACE(testing_support::foreign_title(kind));
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            std::filesystem::remove_all(entry.path());
        testing_support::make_foreign(kind, rt_file_name(GRAND2));
        const std::filesystem::file_type made =
            std::filesystem::symlink_status(rt_file_name(GRAND2)).type();
        auto result = testing_support::run_in_child([] {
            testing_support::tell_messages();
            GENDATA();
        });
        EXPECT_EQ(testing_support::told_captions(result.standard_error),
                  std::vector<std::string>{"File Creation Error"})
            << result.standard_error;
        EXPECT_EQ(result.exit_status, 1) << result.standard_error;
        EXPECT_TRUE(result.standard_error.find(") creating GRAND2.") != std::string::npos)
            << result.standard_error;
        EXPECT_FALSE(std::filesystem::exists(rt_file_name(GRAND3)))
            << "a file after the refused one was made";
        EXPECT_EQ(std::filesystem::symlink_status(rt_file_name(GRAND2)).type(), made);
        EXPECT_FALSE(std::filesystem::exists(testing_support::DANGLING_LINK_TARGET));
    }
}

// In a folder where nothing can be made, the first create fails: the run
// ends there with the creation warning naming the file by its label, its
// only box, before anything is generated or left behind.
TEST_F(Failures, FileThatCannotBeMadeEndsTheRunWithOneCreationWarning) {
    auto result = testing_support::run_in_child([] {
        testing_support::tell_messages();
        chmod(".", 0555);
        testing_support::drop_privileges();
        GENDATA();
    });
    if (result.exit_status == testing_support::NO_ORDINARY_USER)
        GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(result.exit_status, 1);
    const std::string& err = result.standard_error;
    const testing_support::Told told = testing_support::told(err);
    ASSERT_EQ(told.boxes.size(), 1u) << err;
    const rt::MessageRequest& box = told.boxes[0];
    EXPECT_EQ(box.caption, "File Creation Error");
    EXPECT_TRUE(box.text.starts_with("Error: (")) << box.text;
    EXPECT_TRUE(box.text.ends_with(") creating PARENT.  Press OK to end this application."))
        << box.text;
    // The window runtime may note things of its own first; the halt reason ends it.
    EXPECT_TRUE(told.rest.ends_with("File Creation Error!\n")) << told.rest;
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

}  // namespace
}  // namespace gendata_test
