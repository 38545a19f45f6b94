// A family switch that a crash cut off is finished only with the files this
// program made for it, one instance changes a folder's family at a time, a
// file-size limit is an ordinary failure, and a recovery's private copies
// never outlive the next start.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/reliability/browse_scripts.h"
#include "tests/reliability/family_files.h"
#include "tests/reliability/told_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/kill_at_change.h"
#include "tests/support/messages.h"
#include "tests/support/planted_journals.h"
#include "tests/support/program_test.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::folder_bytes;
using testing_support::run_in_child;

// Runs Generate Data in a child in the folder given, armed to raise signal
// after its nth change there; gives what the child told.
ChildResult generate_in(const std::string& folder, long long n, int signal = SIGKILL) {
    return run_in_child([&] {
        if (chdir(folder.c_str()) != 0)
            _exit(3);
        testing_support::tell_messages();
        testing_support::arm_kill_at(n, signal);
        GENDATA();
        testing_support::tell_changes();
    });
}

// The changes a whole Generate Data makes in the folder as it stands now,
// which it leaves as it was.
long long changes_of_a_run(const std::string& folder) {
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    const testing_support::FolderBytes before = folder_bytes();
    fs::current_path(back);
    const ChildResult run = generate_in(folder, 1LL << 40);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    fs::current_path(folder);
    testing_support::put_back(before);
    fs::current_path(back);
    return testing_support::changes_told(run.standard_error);
}

// Whether the folder holds a record in its renaming phase and every new file.
bool unrenamed_switch_in(const std::string& folder) {
    const std::string record = testing_support::file_bytes(folder + "/files.switch");
    bool all = record.find("\nrenaming\n") != std::string::npos;
    for (rt::FileDecl* file : ALL_FILES)
        all = all && fs::exists(folder + "/" + rt_file_name(*file) + ".new");
    return all;
}

// Leaves the folder as a Generate Data killed right after its record turned
// to renaming does: every new file complete and durable, none renamed. Gives
// the change the run was killed after, found from the run's end.
long long leave_switch_unrenamed(const std::string& folder) {
    const long long changes = changes_of_a_run(folder);
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    const testing_support::FolderBytes before = folder_bytes();
    fs::current_path(back);
    for (long long n = changes; n > changes - 40 && n > 0; --n) {
        EXPECT_EQ(generate_in(folder, n).exit_status, -1);
        if (unrenamed_switch_in(folder))
            return n;
        fs::current_path(folder);
        testing_support::put_back(before);
        fs::current_path(back);
    }
    ADD_FAILURE() << "no run left its switch unrenamed";
    return 0;
}

// Expects the child to have shown exactly one box, with the caption given
// and a text that holds the words given.
void expect_one_box(const ChildResult& child, const char* caption, const std::string& words) {
    const testing_support::Told told = testing_support::told(child.standard_error);
    ASSERT_EQ(told.boxes.size(), 1u) << child.standard_error;
    EXPECT_EQ(told.boxes[0].caption, caption);
    EXPECT_NE(told.boxes[0].text.find(words), std::string::npos) << told.boxes[0].text;
}

// The old family, made by a run of the program in the working directory.
void make_old_family() {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    generate_family();
}

// Another family's switch, cut off before its renames, in "elsewhere".
void other_family_unrenamed() {
    fs::create_directory("elsewhere");
    generate_in("elsewhere", 1LL << 40);
    leave_switch_unrenamed("elsewhere");
}

// The old family; the same with the program's own switch to a new family cut
// off before its renames; and another family's record and new files, so cut
// off in another folder.
class PlantedSwitch : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        make_old_family();
        old_ = folder_bytes();
        leave_switch_unrenamed(".");
        unrenamed_ = folder_bytes();
        other_family_unrenamed();
        for (const auto& entry : fs::directory_iterator("elsewhere")) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".new") || name == "files.switch")
                others_[name] = testing_support::file_bytes(entry.path().string());
        }
        fs::remove_all("elsewhere");
    }

    testing_support::FolderBytes old_;
    testing_support::FolderBytes unrenamed_;
    testing_support::FolderBytes others_;
};

// A record in its renaming phase with new files that are not the ones this
// program made for it, in this folder, over these old files: the start
// refuses it with "Invalid File" naming the file, and renames, removes or
// writes nothing. The program's own record beside them is finished.
TEST_F(PlantedSwitch, ARecordIsSettledOnlyWithTheFilesMadeForIt) {
    struct Case {
        const char* title;
        std::function<void()> plant;
        const char* named;  // in the box; null: no box, the new family in place
    };
    const std::vector<Case> cases = {
        {"the program's own switch, cut off before its renames",
         [&] { testing_support::put_back(unrenamed_); }, nullptr},
        {"another family's eleven new files and their record",
         [&] {
             testing_support::put_back(old_);
             for (const auto& [name, bytes] : others_) testing_support::write_bytes(name, bytes);
         },
         "PARENT.db is not the file the switch record replaces"},
        {"a PARENT.db.new of random bytes",
         [&] {
             testing_support::put_back(unrenamed_);
             std::mt19937 random(7);
             std::string bytes(fs::file_size("PARENT.db.new"), '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             testing_support::write_bytes("PARENT.db.new", bytes);
         },
         "PARENT.db.new is not the file"},
        {"an empty GREAT4.db.new",
         [&] {
             testing_support::put_back(unrenamed_);
             testing_support::write_bytes("GREAT4.db.new", "");
         },
         "GREAT4.db.new is not the file"},
        {"a lone CHILD1.db.new",
         [&] {
             testing_support::put_back(unrenamed_);
             for (rt::FileDecl* file : ALL_FILES) {
                 if (file != &CHILD1)
                     fs::remove(rt_file_name(*file) + ".new");
             }
         },
         "PARENT.db is not the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.plant();
        const testing_support::FolderBytes before = folder_bytes();
        const ChildResult browse = run_program(browse_and_close);
        if (c.named == nullptr) {
            EXPECT_TRUE(told_captions(browse.standard_error).empty()) << browse.standard_error;
            EXPECT_FALSE(fs::exists("files.switch"));
            expect_complete_family();
            continue;
        }
        expect_one_box(browse, "Invalid File", c.named);
        EXPECT_EQ(browse.exit_status, 1);
        EXPECT_TRUE(folder_bytes() == before) << "a file was renamed, removed or written";
    }
}

// In a folder that every user may write to, with the sticky bit, another
// user plants a record copied from a switch of theirs and a new PARENT.db.new
// that anyone may write: the start refuses the record, naming it, and
// PARENT.db stays the user's own.
TEST_F(PlantedSwitch, AnotherUsersRecordInASharedFolderIsRefused) {
    if (geteuid() != 0) {
        std::printf("skipped: another user can be played only by root\n");
        return;
    }
    testing_support::put_back(old_);
    chmod(".", 01777);
    const ChildResult planted = run_in_child([this] {
        testing_support::drop_privileges();
        testing_support::write_bytes("files.switch", others_.at("files.switch"));
        testing_support::write_bytes("PARENT.db.new", others_.at("PARENT.db.new"));
        chmod("PARENT.db.new", 0666);
    });
    if (planted.exit_status == testing_support::NO_ORDINARY_USER) {
        std::printf("skipped: cannot become an ordinary user\n");
        return;
    }
    ASSERT_EQ(planted.exit_status, 0) << planted.standard_error;
    const testing_support::FolderBytes before = folder_bytes();
    const ChildResult browse = run_program(browse_and_close);
    expect_one_box(browse, "Invalid File", "files.switch belongs to another user");
    EXPECT_TRUE(folder_bytes() == before) << "a file was renamed, removed or written";
    struct stat parent {};
    ASSERT_EQ(lstat("PARENT.db", &parent), 0);
    EXPECT_EQ(parent.st_uid, 0u);
    chmod(".", 0700);
}

class TwoInstances : public testing_support::ProgramTest {};

// Instance A runs Generate Data over a family that lacks GRAND1 and is
// stopped at points of its switch; instance B's Browse All runs meanwhile.
// While A's record is there, B is refused with "File Access Error" and makes
// no file; afterwards A ends without a box and the new family is whole.
TEST_F(TwoInstances, AnOpenThatMeetsASwitchInProgressIsRefusedAndCreatesNothing) {
    make_old_family();
    fs::remove("GRAND1.db");
    const testing_support::FolderBytes old_family = folder_bytes();
    const long long changes = changes_of_a_run(".");
    const long long phase = leave_switch_unrenamed(".");
    ASSERT_GT(phase, 0);
    for (long long n : {phase - 1, phase, phase + 2, phase + 5, phase + 12, phase + 14}) {
        SCOPED_TRACE("A stopped after change " + std::to_string(n) + " of " +
                     std::to_string(changes));
        testing_support::put_back(old_family);
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        const pid_t a = fork();
        ASSERT_GE(a, 0);
        if (a == 0) {
            close(pipe_fds[0]);
            dup2(pipe_fds[1], STDERR_FILENO);
            testing_support::tell_messages();
            testing_support::arm_kill_at(n, SIGSTOP);
            GENDATA();
            _exit(0);
        }
        close(pipe_fds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(a, &status, WUNTRACED), a);
        ASSERT_TRUE(WIFSTOPPED(status));
        const bool recorded = fs::exists("files.switch");
        const ChildResult b = run_program(browse_and_close);
        kill(a, SIGCONT);
        std::string a_told;
        char buffer[4096];
        for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            a_told.append(buffer, static_cast<std::size_t>(got));
        close(pipe_fds[0]);
        ASSERT_EQ(waitpid(a, &status, 0), a);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << a_told;
        EXPECT_TRUE(told_captions(a_told).empty()) << a_told;
        const std::vector<std::string> b_boxes = told_captions(b.standard_error);
        if (recorded) {
            EXPECT_EQ(b_boxes, std::vector<std::string>{"File Access Error"}) << b.standard_error;
        } else {
            EXPECT_TRUE(b_boxes.empty()) << b.standard_error;
        }
        for (const auto& entry : fs::directory_iterator("."))
            EXPECT_TRUE(entry.path().extension() == ".db") << entry.path() << " left";
        expect_complete_family();
        if (HasFailure())
            return;
    }
}

class Limits : public testing_support::ProgramTest {};

// Under a file-size limit a write past it fails (EFBIG) once the program
// ignores SIGXFSZ, as its start does: Generate Data ends with "File Creation
// Error" and the old family is exactly as it was, nothing of the new left.
// Without that, the signal would end the process.
TEST_F(Limits, AFileSizeLimitIsAFileCreationErrorAndKeepsTheOldFamily) {
    for (rlim_t limit : {4 * 1024, 12 * 1024, 24 * 1024}) {
        SCOPED_TRACE("a limit of " + std::to_string(limit) + " bytes");
        make_old_family();
        const testing_support::FolderBytes before = folder_bytes();
        const ChildResult run = run_in_child([limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{limit, limit};
            setrlimit(RLIMIT_FSIZE, &small);
            testing_support::tell_messages();
            GENDATA();
        });
        EXPECT_EQ(told_captions(run.standard_error),
                  std::vector<std::string>{"File Creation Error"})
            << run.standard_error;
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_TRUE(folder_bytes() == before) << "the old family changed or something was left";
    }
}

class PrivateCopies : public testing_support::ProgramTest {};

// A recovery killed while it writes the file back leaves its private copy
// folder (mode 0700, nobody else may read the user's records there); the next
// start removes it, and leaves alone a folder of that name of another user.
TEST_F(PrivateCopies, CopiesAKillLeftAreRemovedAtTheNextStart) {
    make_old_family();
    const std::string temporary = fs::absolute("temporary").string();
    fs::create_directory(temporary);
    const testing_support::ScopedEnv in("TMPDIR", temporary);
    // Another user's folder of the same name: only root can make one here.
    const std::string foreign = temporary + "/relation-test-recovery-other";
    const bool as_root = geteuid() == 0;
    if (as_root) {
        fs::create_directory(foreign);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }
    for (int kill_at = 1; kill_at <= 3; ++kill_at) {
        SCOPED_TRACE("killed after change " + std::to_string(kill_at) + " of the recovery");
        testing_support::plant_file(
            "PARENT.db-journal",
            testing_support::crash_journal(testing_support::file_bytes("PARENT.db")));
        const ChildResult killed = run_in_child([kill_at] {
            testing_support::arm_kill_at(kill_at);
            rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE);
        });
        EXPECT_EQ(killed.exit_status, -1);
        fs::remove("PARENT.db-journal");
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temporary)) {
        if (entry.path() == foreign)
            continue;
        left.push_back(entry.path().string());
        EXPECT_EQ(fs::status(entry.path()).permissions(), fs::perms::owner_all);
    }
    EXPECT_EQ(left.size(), 3u);
    const ChildResult start = run_in_child([] { rt_file_settle_replacement(); });
    EXPECT_EQ(start.exit_status, 0);
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(temporary))
        after.push_back(entry.path().string());
    EXPECT_EQ(after, as_root ? std::vector<std::string>{foreign} : std::vector<std::string>{});
}

class LateFailure : public testing_support::ProgramTest {};

// A rename that fails once the record says the new family is complete (a
// folder put in CHILD1.db's place after the checks): the box says the next
// start puts the new files in place, not that the old files were kept; once
// the folder is gone, the next start does so.
TEST_F(LateFailure, AFailureAfterTheRenamesBeganSaysTheNextStartFinishesTheSwitch) {
    make_old_family();
    const ChildResult run = run_in_child([] {
        testing_support::tell_messages();
        GenData procedure;
        procedure.open_window();
        procedure.recreate_files();
        procedure.begin_batches();
        procedure.generate();
        procedure.rebuild_keys();
        procedure.end_batches();
        fs::remove("CHILD1.db");
        fs::create_directories("CHILD1.db/in the way");
        procedure.switch_in();
    });
    expect_one_box(run, "File Creation Error", "the next start puts the new files in place");
    fs::remove_all("CHILD1.db");
    ASSERT_EQ(rt_file_settle_replacement(), rt::RT_OK) << rt_error_text();
    EXPECT_FALSE(fs::exists("files.switch"));
    expect_complete_family();
}

class VanishedJournal : public testing_support::ProgramTest {};

// A crash's journal that is removed between the open's look at it and the
// recovery's copy of it: the browse ends with "File Access Error" naming the
// journal and the cause, and never makes PARENT.db anew.
TEST_F(VanishedJournal, AJournalGoneBeforeItsCopyIsAFileAccessErrorAndChangesNothing) {
    make_old_family();
    testing_support::plant_file("PARENT.db-journal", testing_support::crash_journal(
                                                         testing_support::file_bytes("PARENT.db")));
    const std::string parent = testing_support::file_bytes("PARENT.db");
    const ChildResult browse = run_in_child([] {
        testing_support::tell_messages();
        testing_support::after_next_temporary_folder([] { fs::remove("PARENT.db-journal"); });
        ENSUREOPEN(PARENT, true);
    });
    expect_one_box(browse, "File Access Error", "PARENT.db-journal: No such file or directory");
    EXPECT_EQ(browse.exit_status, 1);
    EXPECT_EQ(testing_support::file_bytes("PARENT.db"), parent);
}

}  // namespace
}  // namespace reliability
