// The program killed (SIGKILL) in the middle of its writes: right after each
// change a data generation makes to the folder, in one run and in two runs in
// a row, and at many points of key rebuilds on a big file. Afterwards every
// file opens, at worst with a key that a rebuild mends, and passes SQLite's
// full check; every record reads back whole; a generation leaves the old
// family or the new one, never some of each; and a batch leaves what the file
// held before it or everything it wrote, never part of it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/reliability/browse_scripts.h"
#include "tests/reliability/family_files.h"
#include "tests/reliability/told_messages.h"
#include "tests/support/kill_at_change.h"
#include "tests/support/messages.h"
#include "tests/support/power_cut.h"
#include "tests/support/program_test.h"
#include "tests/support/stepped_child.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

using testing_support::changes_told;
using testing_support::Reporter;
using testing_support::SteppedChild;
using testing_support::tell_changes;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "unopenable";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
                return 1;
            },
            &verdict, nullptr);
    }
    sqlite3_close(db);
    return verdict;
}

using Records = std::vector<testing_support::StoredRecord>;
using Family = std::map<const rt::FileDecl*, Records>;

Family read_family() {
    Family family;
    for (rt::FileDecl* file : ALL_FILES) {
        if (rt_file_open(*file, ENSUREOPEN_ACCESS_MODE) != rt::RT_OK)
            continue;
        family[file] = testing_support::read_file(*file);
        rt_file_close(*file);
    }
    return family;
}

Family new_family() {
    Family family;
    for (rt::FileDecl* file : ALL_FILES)
        family[file] = testing_support::expected_records(static_cast<int>(file->fields.size()) - 1);
    return family;
}

// The program's Generate Data in a child, killed right after its nth change
// of the folder (kill_at_change.h): false when it ended before. Its standard
// error ends with the number of changes it made.
bool generate_killed_at(long long n, long long* changes = nullptr) {
    const testing_support::ChildResult run = testing_support::run_in_child([n] {
        testing_support::tell_messages();
        testing_support::arm_kill_at(n);
        GENDATA();
        tell_changes();
    });
    if (run.exit_status != 0)
        return true;
    EXPECT_TRUE(told_captions(run.standard_error).empty()) << run.standard_error;
    if (changes != nullptr)
        *changes = changes_told(run.standard_error);
    return false;
}

// Appends to the open file in one batch and is killed: in_commit, after the
// batch end's next-to-last change (the last pages are written into the file,
// its journal, which holds what the file was, not yet let go); else before
// the end, while the batch's pages wait in memory and its journal beside the
// file is not yet one that SQLite plays back.
void cut_off_batch(rt::FileDecl& file, bool in_commit) {
    const auto batch = [&file, in_commit](long long kill_at) {
        return testing_support::run_in_child([&file, in_commit, kill_at] {
            if (rt_file_open(file, ENSUREOPEN_ACCESS_MODE) != rt::RT_OK ||
                rt_file_begin_batch(file) != rt::RT_OK)
                _exit(3);
            for (int n = 0; n < 2000; ++n) rt_file_append(file);
            if (!in_commit)
                raise(SIGKILL);
            testing_support::arm_kill_at(kill_at);
            rt_file_end_batch(file);
            tell_changes();
            _exit(4);
        });
    };
    long long kill_at = 0;
    if (in_commit) {
        const FolderBytes before = data_file_bytes();
        const testing_support::ChildResult counted = batch(1LL << 40);
        const long long made = changes_told(counted.standard_error);
        ASSERT_GE(made, 0) << counted.standard_error;
        testing_support::put_back(before);
        kill_at = made - 2;
    }
    EXPECT_EQ(batch(kill_at).exit_status, -1);
    EXPECT_TRUE(std::filesystem::exists(rt_file_name(file) + "-journal"));
}

class KilledGeneration : public testing_support::ProgramTest {
  protected:
    // The family a user has before the runs: one run's family with each
    // file's first record changed, and CHILD1 left by a batch whose commit a
    // kill cut off after its journal was written: the file half-written,
    // its hot journal beside it, which holds what the file was.
    void SetUp() override {
        ProgramTest::SetUp();
        generate_family();
        for (rt::FileDecl* file : ALL_FILES)
            testing_support::run_sql(rt_file_name(*file),
                                     "UPDATE records SET STRING = 'OLD' WHERE recno = 1");
        old_ = read_family();
        cut_off_batch(CHILD1, true);
        old_bytes_ = data_file_bytes();
    }

    // After the runs, a start: it settles what they left before it opens a
    // file, and then every file is a sound file of the old family or every
    // file one of the new, with nothing of a run left beside them (the new
    // family has no journal: the old CHILD1's went with it).
    void expect_one_family_after_a_start() {
        ASSERT_EQ(rt_file_settle_replacement(), rt::RT_OK);
        std::vector<std::string> journals;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".db-journal"))
                journals.push_back(name);
            else
                EXPECT_TRUE(name.ends_with(".db")) << name << " left";
        }
        const Family seen = read_family();
        const bool old = seen.at(&PARENT) == old_.at(&PARENT);
        if (old)
            EXPECT_TRUE(seen == old_) << "some files old, some new";
        else {
            EXPECT_TRUE(seen == new_family()) << "some files new, some old or damaged";
            EXPECT_TRUE(journals.empty()) << journals.front() << " beside the new family";
        }
        for (rt::FileDecl* file : ALL_FILES)
            EXPECT_EQ(integrity(rt_file_name(*file)), "ok") << file->label;
    }

    Family old_;
    FolderBytes old_bytes_;
};

TEST_F(KilledGeneration, AKillAtAnyChangeLeavesTheOldFamilyOrTheNew) {
    long long changes = 0;
    ASSERT_FALSE(generate_killed_at(1LL << 40, &changes));
    ASSERT_GT(changes, 11);
    for (long long n = 1; n <= changes; ++n) {
        SCOPED_TRACE("killed after change " + std::to_string(n) + " of " + std::to_string(changes));
        testing_support::put_back(old_bytes_);
        EXPECT_TRUE(generate_killed_at(n));
        expect_one_family_after_a_start();
        if (HasFailure())
            return;
    }
}

// Runs body in a child that records the calls it makes in the folder
// (kill_at_change.h), and gives them.
std::vector<testing_support::FileCall> calls_of(const std::function<void()>& body) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("relation-test-calls-" + std::to_string(getpid())))
                                 .string();
    const testing_support::ChildResult run = testing_support::run_in_child([&] {
        testing_support::start_recording();
        body();
        testing_support::save_calls(path, testing_support::recorded_calls());
    });
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    std::vector<testing_support::FileCall> calls = testing_support::load_calls(path);
    std::filesystem::remove(path);
    return calls;
}

enum class Outcome { OLD, NEW, REFUSED, LOST };

// A start in a folder of the files given, in the folder "state": it settles
// what it finds and opens every file as the program does (a key the open
// calls invalid rebuilt, as the user's Yes does). Gives whether every file
// then holds the old family or the new one, one was refused (why says which
// and why), or neither.
Outcome start_in(const FolderBytes& files, const Family& old, std::string& why) {
    std::filesystem::create_directory("state");
    std::filesystem::current_path("state");
    testing_support::put_back(files);
    Outcome outcome = Outcome::LOST;
    if (rt_file_settle_replacement() != rt::RT_OK) {
        why = "the start: " + rt_error_text();
        outcome = Outcome::REFUSED;
    } else {
        Family seen;
        for (rt::FileDecl* file : ALL_FILES) {
            int code = rt_file_open(*file, ENSUREOPEN_ACCESS_MODE);
            if (code == rt::RT_KEY_INVALID && rt_file_rebuild_keys(*file) == rt::RT_OK)
                code = rt_file_open(*file, ENSUREOPEN_ACCESS_MODE);
            if (code == rt::RT_OK) {
                seen[file] = testing_support::read_file(*file);
                rt_file_close(*file);
            } else if (code != rt::RT_FILE_NOT_FOUND && outcome != Outcome::REFUSED) {
                why = file->label + ": " + rt_error_text() + " " + rt_driver_error_text();
                outcome = Outcome::REFUSED;
            }
        }
        if (outcome != Outcome::REFUSED)
            outcome = seen == old            ? Outcome::OLD
                      : seen == new_family() ? Outcome::NEW
                                             : Outcome::LOST;
    }
    std::filesystem::current_path("..");
    return outcome;
}

// Power cuts at every point of two Generate Data runs in a row, of the
// settle of a switch cut off before its renames and of the recovery of
// CHILD1's crash journal: each
// state a cut may leave under the two models (power_cut.h), sampled, opens as
// the old family or the new one.
TEST_F(KilledGeneration, APowerCutAtAnyPointLeavesTheOldFamilyOrTheNew) {
    using testing_support::FileCall;
    struct Scenario {
        const char* title;
        FolderBytes before;
        std::function<void()> run;
    };
    testing_support::put_back(old_bytes_);
    const auto switch_inodes = testing_support::inodes_now();
    const std::vector<FileCall> switch_calls = calls_of([] { GENDATA(); });
    int syncs = 0;
    for (const FileCall& call : switch_calls)
        syncs += call.kind == FileCall::SYNC || call.kind == FileCall::SYNC_FOLDER ? 1 : 0;
    std::printf("syncs of a Generate Data: %d\n", syncs);
    const FolderBytes unrenamed = testing_support::folder_before(
        old_bytes_, switch_inodes, switch_calls,
        [](const FileCall& call) { return call.kind == FileCall::RENAME; });
    const Scenario scenarios[] = {
        {"two Generate Data runs in a row", old_bytes_,
         [] {
             GENDATA();
             GENDATA();
         }},
        {"the settle of a switch cut off before its renames", unrenamed,
         [] { (void)rt_file_settle_replacement(); }},
        {"the recovery of CHILD1's journal", old_bytes_,
         [] {
             if (rt_file_open(CHILD1, ENSUREOPEN_ACCESS_MODE) == rt::RT_OK)
                 rt_file_close(CHILD1);
         }},
    };
    std::mt19937 random(2027);
    for (testing_support::PowerModel model :
         {testing_support::PowerModel::ORDERED, testing_support::PowerModel::POSIX_MINIMUM}) {
        const char* model_name =
            model == testing_support::PowerModel::ORDERED ? "ordered" : "POSIX minimum";
        std::map<Outcome, int> counts;
        for (const Scenario& scenario : scenarios) {
            SCOPED_TRACE(std::string(scenario.title) + ", " + model_name);
            testing_support::put_back(scenario.before);
            const auto inodes = testing_support::inodes_now();
            const std::vector<FileCall> calls = calls_of(scenario.run);
            ASSERT_FALSE(calls.empty());
            testing_support::for_each_cut_state(
                scenario.before, inodes, calls, model, 3, random,
                [&](const FolderBytes& state, const std::string& how) {
                    std::string why;
                    const Outcome outcome = start_in(state, old_, why);
                    ++counts[outcome];
                    EXPECT_NE(outcome, Outcome::LOST) << how;
                    EXPECT_NE(outcome, Outcome::REFUSED) << how << ": " << why;
                });
            if (HasFailure())
                return;
        }
        std::printf("%s model: %d old, %d new, %d refused, %d lost\n", model_name,
                    counts[Outcome::OLD], counts[Outcome::NEW], counts[Outcome::REFUSED],
                    counts[Outcome::LOST]);
    }
}

// Two runs in a row, each killed, with no start between them: the second
// run settles what the first left before it replaces anything.
TEST_F(KilledGeneration, TwoKilledRunsInARowLeaveTheOldFamilyOrTheNew) {
    long long changes = 0;
    ASSERT_FALSE(generate_killed_at(1LL << 40, &changes));
    // Points spread over the run, and close together over its switch, which
    // comes at its end.
    std::vector<long long> points;
    for (long long n = 1; n < changes - 24; n += (changes - 24) / 4) points.push_back(n);
    for (long long n = changes - 24; n <= changes; n += 6) points.push_back(n);
    for (long long first : points) {
        for (long long second : points) {
            SCOPED_TRACE("killed after changes " + std::to_string(first) + " and " +
                         std::to_string(second) + " of " + std::to_string(changes));
            testing_support::put_back(old_bytes_);
            EXPECT_TRUE(generate_killed_at(first));
            generate_killed_at(second);
            expect_one_family_after_a_start();
            if (HasFailure())
                return;
        }
    }
}

// A create of one file over a file that a crash left half-written, its hot
// journal beside it, killed right after each of its changes: the file then
// opens as the journal restores it or as the new empty file, or the open
// refuses it with the journal kept; never a file that opens without a word
// and is not sound.
using KilledCreate = testing_support::ProgramTest;

TEST_F(KilledCreate, AKillAtAnyChangeLeavesTheOldFileWithItsJournalOrTheNewOne) {
    generate_family();
    const Records old =
        testing_support::expected_records(static_cast<int>(CHILD1.fields.size()) - 1);
    cut_off_batch(CHILD1, true);
    const FolderBytes before = data_file_bytes();
    const auto create_killed_at = [](long long n) {
        return testing_support::run_in_child([n] {
            testing_support::arm_kill_at(n);
            const int code = rt_file_create(CHILD1);
            tell_changes();
            _exit(code == rt::RT_OK ? 0 : 3);
        });
    };
    const testing_support::ChildResult counted = create_killed_at(1LL << 40);
    ASSERT_EQ(counted.exit_status, 0) << counted.standard_error;
    const long long changes = changes_told(counted.standard_error);
    ASSERT_GT(changes, 2);
    for (long long n = 1; n <= changes; ++n) {
        SCOPED_TRACE("killed after change " + std::to_string(n) + " of " + std::to_string(changes));
        testing_support::put_back(before);
        EXPECT_EQ(create_killed_at(n).exit_status, -1);
        const bool journal = std::filesystem::exists(rt_file_name(CHILD1) + "-journal");
        const int code = rt_file_open(CHILD1, ENSUREOPEN_ACCESS_MODE);
        if (code == rt::RT_FILE_INVALID) {
            EXPECT_TRUE(journal && std::filesystem::exists(rt_file_name(CHILD1) + "-journal"))
                << "a refused file without its journal";
            continue;
        }
        ASSERT_EQ(code, rt::RT_OK);
        const Records seen = testing_support::read_file(CHILD1);
        rt_file_close(CHILD1);
        EXPECT_TRUE(seen == old || seen.empty()) << seen.size() << " records";
        EXPECT_EQ(integrity(rt_file_name(CHILD1)), "ok");
        if (HasFailure())
            return;
    }
}

// A batch cut off by a kill leaves its journal beside the file, and the
// folder may take no change afterwards (read-only for the user): the browse
// still opens every file, finds it as before the batch and changes nothing.
using KilledBatch = testing_support::ProgramTest;

TEST_F(KilledBatch, CutOffBatchReadsAsBeforeItAlsoInAReadOnlyFolder) {
    generate_family();
    for (rt::FileDecl* file : {&PARENT, &CHILD1, &GREAT4}) cut_off_batch(*file, false);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    std::filesystem::permissions(
        ".", std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
    const FolderBytes before = data_file_bytes();
    const testing_support::ChildResult browse = run_program(browse_and_close, true);
    EXPECT_EQ(browse.exit_status, 0) << browse.standard_error;
    EXPECT_TRUE(told_captions(browse.standard_error).empty()) << browse.standard_error;
    EXPECT_TRUE(data_file_bytes() == before);
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    EXPECT_TRUE(read_family() == new_family());
}

// A great-grandchild file of many records in key order, kept for comparison.
std::vector<testing_support::StoredRecord> write_big_great_file(int records) {
    std::vector<testing_support::Record> written;
    for (int n = 0; n < records; ++n) {
        std::string text = 'T' + std::to_string(n);
        text.resize(10, ' ');
        written.push_back({{n / 64 + 1, n / 16 % 4 + 1, n / 4 % 4 + 1, n % 4 + 1}, text});
    }
    EXPECT_EQ(testing_support::write_records(GREAT1, written), "");
    std::vector<testing_support::StoredRecord> stored;
    for (const testing_support::Record& r : written) stored.push_back({r.ids, r.text});
    return stored;
}

// Rebuilds GREAT1's key in a child: of the open file (as the generator does)
// or of the closed file whose key index was dropped (as ENSUREOPEN does).
void rebuild_in_child(Reporter& reporter, bool open_first) {
    if (open_first && rt_file_open(GREAT1, ENSUREOPEN_ACCESS_MODE) != rt::RT_OK)
        return;
    reporter.report(0);
    reporter.report(rt_file_rebuild_keys(GREAT1));
}

class KilledRebuild : public testing_support::ProgramTest {};

TEST_F(KilledRebuild, KeyRebuildOfABigFileLeavesEveryRecordAndAMendableKey) {
    const std::vector<testing_support::StoredRecord> written = write_big_great_file(60000);
    ASSERT_FALSE(HasFailure());
    struct Case {
        const char* title;
        bool open_first;
        const char* damage;  // SQL run on the file before each rebuild
    };
    const Case cases[] = {
        {"rebuild of the open file", true, ""},
        {"rebuild of the closed file after its key was dropped", false, "DROP INDEX IDKEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto body = [&](Reporter& reporter) { rebuild_in_child(reporter, c.open_first); };
        // How long one rebuild takes, then kills spread over that time.
        testing_support::run_sql(GREAT1, c.damage);
        Micros taken{0};
        {
            SteppedChild child(body);
            int64_t value = 0;
            ASSERT_TRUE(child.next(value));
            const Clock::time_point start = Clock::now();
            child.resume();
            ASSERT_TRUE(child.next(value));
            taken = std::chrono::duration_cast<Micros>(Clock::now() - start);
            EXPECT_EQ(value, rt::RT_OK);
            child.resume();
            EXPECT_EQ(child.wait(), 0);
        }
        for (int n = 0; n < 8; ++n) {
            const Micros delay = taken * n / 6;  // the last one after the end
            SCOPED_TRACE("killed " + std::to_string(delay.count()) + " us into the rebuild");
            testing_support::run_sql(GREAT1, c.damage);
            SteppedChild child(body);
            int64_t value = 0;
            ASSERT_TRUE(child.next(value));
            child.resume();
            std::this_thread::sleep_for(delay);
            child.kill_now();

            const int code = rt_file_open(GREAT1, ENSUREOPEN_ACCESS_MODE);
            EXPECT_TRUE(code == rt::RT_OK || (code == rt::RT_KEY_INVALID && !c.open_first)) << code;
            if (code == rt::RT_KEY_INVALID) {
                EXPECT_EQ(rt_file_rebuild_keys(GREAT1), rt::RT_OK);
                EXPECT_EQ(rt_file_open(GREAT1, ENSUREOPEN_ACCESS_MODE), rt::RT_OK);
            }
            EXPECT_TRUE(testing_support::read_file(GREAT1) == written);
            rt_file_close(GREAT1);
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace reliability
