// How the data generator meets files that refuse its work. Whatever fails
// before the new family is switched in (a name that cannot be replaced, a
// file another instance holds, a full disk, a write refused, a kill) leaves
// every old file exactly as it was and nothing of the new family behind, and
// the user sees one warning naming the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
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

namespace fs = std::filesystem;

using Failures = GenDataTest;

// Everything in the working directory: each name with its kind, a regular
// file with its bytes (nothing else is opened), a link with its target.
using Folder = std::map<std::string, std::string>;

Folder folder_now() {
    Folder folder;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        const fs::file_type type = fs::symlink_status(entry.path()).type();
        if (type == fs::file_type::regular)
            folder[name] = "file " + file_bytes(name);
        else if (type == fs::file_type::symlink)
            folder[name] = "link " + fs::read_symlink(entry.path()).string();
        else
            folder[name] = "kind " + std::to_string(static_cast<int>(type));
    }
    return folder;
}

// The family of an earlier run, each file's first record changed so that a
// file made anew can never pass for it.
void make_old_family() {
    auto result = run_in_child([] { GENDATA(); });
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    for (rt::FileDecl* file : ALL_FILES)
        run_sql(rt_file_name(*file), "UPDATE records SET STRING = 'OLD' WHERE recno = 1");
}

// The generator killed at its 512th refresh, halfway through the records.
class KilledGenData : public GenData {
  public:
    void refresh() override {
        GenData::refresh();
        if (++refreshes_ == 512)
            raise(SIGKILL);
    }

  private:
    int refreshes_ = 0;
};

// A file system with room for one generated family (252 KiB) and half of
// another.
constexpr std::size_t SMALL_FILE_SYSTEM = 384 * 1024;

// For an ordinary user who owns none of it.
void make_everything_writable() {
    for (const auto& entry : fs::directory_iterator(".")) chmod(entry.path().c_str(), 0666);
    chmod(".", 0777);
}

TEST_F(Failures, EveryFailureBeforeTheSwitchLeavesTheOldFamilyWithOneWarning) {
    const std::string creation = "File Creation Error";
    struct Case {
        std::string title;
        std::function<void()> in_parent;  // after the old family is made
        std::function<void()> in_child;   // just before the run
        std::vector<std::string> captions;
        std::string names;  // what the first box's text contains
        bool ordinary_user = false;
        std::size_t file_system = 0;  // the size of a small file system to run on, if any
    };
    const std::string grand2 = rt_file_name(GRAND2);
    std::vector<Case> cases = {
        // What lies under a journal's name goes with the old file at the
        // switch, but a folder cannot.
        {"a folder in a journal's place",
         [] { fs::create_directory(rt_file_name(CHILD1) + "-journal"); },
         {},
         {creation},
         ") creating CHILD1."},
        {"a link to the file elsewhere",
         [&] {
             fs::create_directory("else");
             fs::rename(grand2, "else/" + grand2);
             fs::create_symlink("else/" + grand2, grand2);
         },
         {},
         {creation},
         ") creating GRAND2."},
        {"a file held by another instance",
         [] { ASSERT_EQ(rt_file_open(GREAT3, ENSUREOPEN_ACCESS_MODE), rt::RT_OK); },
         {},
         {"File Access Error"},
         "File (GREAT3) could not be opened."},
        {"a read-only file",
         [&] {
             make_everything_writable();
             chmod(grand2.c_str(), 0444);
         },
         [] { drop_privileges(); },
         {creation},
         ") creating GRAND2.",
         true},
        {"another user's file in a shared folder",
         [&] {
             make_everything_writable();
             chmod(".", 01777);
             // The others are the ordinary user's own, as drop_privileges makes it.
             for (const auto& entry : fs::directory_iterator("."))
                 ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
             ASSERT_EQ(chown(grand2.c_str(), 4321, 4321), 0);
         },
         [] { drop_privileges(); },
         {creation},
         ") creating GRAND2.",
         true},
        {"a disk full from the start",
         {},
         [] { static const FullDisk full; },
         {creation},
         ") creating PARENT."},
        {"a disk that fills while the records are saved",
         {},
         [] { static const FullDisk full(24 * 1024); },
         {creation},
         ") creating GREAT1."},
        // Room for one family but not for two: the old one and the new one
        // are both on the disk until the switch.
        {"a small file system that holds the family",
         {},
         {},
         {creation},
         "disk is full",
         false,
         SMALL_FILE_SYSTEM},
        {"a kill halfway",
         {},
         [] {
             KilledGenData procedure;
             procedure.run();
         },
         {},
         ""},
    };
    // Anything but a regular file under a file's name.
    for (testing_support::Foreign kind :
         {testing_support::Foreign::NAMED_PIPE, testing_support::Foreign::LINK_TO_DEVICE,
          testing_support::Foreign::DANGLING_LINK, testing_support::Foreign::SELF_LINK,
          testing_support::Foreign::FOLDER}) {
        const std::string title = testing_support::foreign_title(kind);
        cases.push_back({title + " in a file's place",
                         [&grand2, kind] {
                             fs::remove(grand2);
                             testing_support::make_foreign(kind, grand2);
                         },
                         {},
                         {creation},
                         ") creating GRAND2."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::optional<SmallFileSystem> small;
        if (c.file_system != 0 && !small.emplace(c.file_system).held()) {
            std::printf("skipped %s: cannot mount a file system\n", c.title.c_str());
            continue;
        }
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        chmod(".", 0700);
        make_old_family();
        if (c.in_parent)
            c.in_parent();
        const Folder before = folder_now();
        auto result = run_in_child([&] {
            tell_messages();
            if (c.in_child)
                c.in_child();
            GENDATA();
        });
        rt_file_close(GREAT3);
        if (c.ordinary_user && result.exit_status == NO_ORDINARY_USER) {
            std::printf("skipped %s: cannot become an ordinary user\n", c.title.c_str());
            continue;
        }
        const Told told = testing_support::told(result.standard_error);
        ASSERT_EQ(told.boxes.size(), c.captions.size()) << result.standard_error;
        for (std::size_t i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ(told.boxes[i].caption, c.captions[i]);
        if (c.captions.empty())
            EXPECT_EQ(result.exit_status, -1) << "not killed";
        else {
            EXPECT_EQ(result.exit_status, 1) << result.standard_error;
            EXPECT_NE(told.boxes[0].text.find(c.names), std::string::npos) << told.boxes[0].text;
        }
        // The next start settles whatever the run left before it opens a file.
        ASSERT_EQ(rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE), rt::RT_OK);
        rt_file_close(PARENT);
        EXPECT_TRUE(folder_now() == before) << "the old family changed or something was left";
    }
}

// A file whose writes are refused (closed behind the generator's back) does
// not count its records, and the switch then keeps the old family, naming
// that file; the replacement has ended and a next one runs.
TEST_F(Failures, RefusedWritesKeepTheOldFamilyAndNameTheFile) {
    make_old_family();
    const Folder before = folder_now();
    GenData procedure;
    procedure.open_window();
    procedure.recreate_files();
    procedure.begin_batches();
    rt_file_close(GRAND2);
    procedure.generate();
    procedure.rebuild_keys();
    procedure.end_batches();
    EXPECT_EQ(procedure.RECORDSCREATED, 1316 - 64);
    rt::FileDecl* failed = nullptr;
    EXPECT_EQ(procedure.replacement.switch_in(failed), rt::RT_NOT_OPEN);
    EXPECT_EQ(failed, &GRAND2);
    procedure.close_window();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(folder_now() == before);

    GenData again;
    again.run();
    EXPECT_TRUE(messages.empty());
    for (rt::FileDecl* file : ALL_FILES) {
        SCOPED_TRACE(file->label);
        EXPECT_EQ(read_file(*file), expected_records(static_cast<int>(file->fields.size()) - 1));
    }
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
        // Closed, with its new file gone: the rebuild, which opens a closed
        // file itself, fails with "file not found".
        rt_file_close(*c.file);
        fs::remove(rt_file_name(*c.file) + ".new");
        messages.clear();
        procedure.rebuild_keys();
        EXPECT_EQ(recorder.texts(), c.expected_reports);
        procedure.end_batches();
        rt::FileDecl* failed = nullptr;
        EXPECT_EQ(procedure.replacement.switch_in(failed), rt::RT_FILE_NOT_FOUND);
        EXPECT_EQ(failed, c.file);
        procedure.close_window();
    }
}

// In a folder where nothing can be made, the first create fails: the run
// ends there with the creation warning naming the file by its label, its
// only box, before anything is generated or left behind.
TEST_F(Failures, FileThatCannotBeMadeEndsTheRunWithOneCreationWarning) {
    auto result = run_in_child([] {
        tell_messages();
        chmod(".", 0555);
        drop_privileges();
        GENDATA();
    });
    if (result.exit_status == NO_ORDINARY_USER)
        GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(result.exit_status, 1);
    const std::string& err = result.standard_error;
    const Told told = testing_support::told(err);
    ASSERT_EQ(told.boxes.size(), 1u) << err;
    const rt::MessageRequest& box = told.boxes[0];
    EXPECT_EQ(box.caption, "File Creation Error");
    EXPECT_TRUE(box.text.starts_with("Error: (")) << box.text;
    EXPECT_TRUE(box.text.ends_with(") creating PARENT.  Press OK to end this application."))
        << box.text;
    // The window runtime may note things of its own first; the halt reason ends it.
    EXPECT_TRUE(told.rest.ends_with("File Creation Error!\n")) << told.rest;
    EXPECT_TRUE(fs::is_empty(dir()));
}

}  // namespace
}  // namespace gendata_test
