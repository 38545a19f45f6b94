// The program killed (SIGKILL) in the middle of its writes: at many points of
// a data generation and of key rebuilds on a big file. Afterwards every file
// opens, at worst with a key that a rebuild mends; every record reads back
// whole; and each file holds either what it held before the batch or
// everything the batch wrote, never part of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
#include "tests/support/program_test.h"
#include "tests/support/stepped_child.h"
#include "tests/support/stored_files.h"

namespace reliability {
namespace {

using testing_support::Reporter;
using testing_support::SteppedChild;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

// The generator reporting RECORDSCREATED at each refresh of its window: once
// when the window opens, after each of the 1024 great-grandchild records, and
// once more at the end. The refreshes are numbered from 0 in that order.
class ReportingGenData : public GenData {
  public:
    explicit ReportingGenData(Reporter& reporter) : reporter_(reporter) {}
    void refresh() override {
        GenData::refresh();
        reporter_.report(RECORDSCREATED);
    }

  private:
    Reporter& reporter_;
};

constexpr int OPENING_REFRESH = 0;
constexpr int LAST_GREAT_REFRESH = 1024;
constexpr int FINAL_REFRESH = 1025;

// Where a child is killed: at a refresh while it waits there (delay < 0), or
// a delay after it went on from that refresh.
struct KillPoint {
    int refresh;
    Micros delay{-1};
};

std::string describe(const KillPoint& point) {
    return "killed at refresh " + std::to_string(point.refresh) +
           (point.delay.count() < 0 ? "" : " + " + std::to_string(point.delay.count()) + " us");
}

void generate_in_child(Reporter& reporter) {
    ReportingGenData procedure(reporter);
    procedure.run();
}

// Runs the generator in a child and kills it at the point; false when the
// child ended before it.
bool generate_until(const KillPoint& point) {
    SteppedChild child(generate_in_child);
    EXPECT_TRUE(child.started());
    int64_t count = 0;
    for (int refresh = 0; child.next(count); ++refresh) {
        if (refresh == point.refresh) {
            if (point.delay.count() >= 0) {
                child.resume();
                std::this_thread::sleep_for(point.delay);
            }
            child.kill_now();
            return true;
        }
        child.resume();
    }
    EXPECT_EQ(child.wait(), 0);
    return false;
}

// How long an unkilled child takes from one refresh to the next one.
Micros time_after_refresh(int refresh) {
    SteppedChild child(generate_in_child);
    int64_t count = 0;
    Clock::time_point start{};
    Micros taken{0};
    for (int n = 0; child.next(count); ++n) {
        if (n == refresh + 1)
            taken = std::chrono::duration_cast<Micros>(Clock::now() - start);
        child.resume();
        if (n == refresh)
            start = Clock::now();
    }
    EXPECT_EQ(child.wait(), 0);
    return taken;
}

// Points spread over twice the time a phase takes in an unkilled run,
// beginning at once: a child that is to be killed runs slower.
std::vector<KillPoint> spread_over(int refresh, Micros phase, int points) {
    std::vector<KillPoint> spread;
    for (int n = 0; n < points; ++n) spread.push_back({refresh, phase * 2 * n / (points - 1)});
    return spread;
}

class KilledGeneration : public testing_support::ProgramTest {};

TEST_F(KilledGeneration, EachFileIsAsBeforeOrCompleteAndTheNextRunFillsAll) {
    // The files hold a whole earlier run, so "as before" and "complete" are
    // both the full family, and a created file not yet filled is empty.
    generate_family();

    struct Expected {
        KillPoint point;
        bool empty;  // every file must be empty; else empty or complete each
        bool complete;
    };
    std::vector<Expected> cases = {
        {{OPENING_REFRESH}, false, true},  // nothing recreated yet
        {{1}, true, false},                // every batch begun, none ended
        {{2}, true, false},
        {{257}, true, false},
        {{512}, true, false},
        {{LAST_GREAT_REFRESH}, true, false},
        {{FINAL_REFRESH}, false, true},  // every batch ended
    };
    // Killed while the files are recreated and opened, and while the keys are
    // rebuilt and the batches committed: spread over the time each takes.
    for (const KillPoint& point : spread_over(OPENING_REFRESH, time_after_refresh(0), 8))
        cases.push_back({point, false, false});
    for (const KillPoint& point :
         spread_over(LAST_GREAT_REFRESH, time_after_refresh(LAST_GREAT_REFRESH), 8))
        cases.push_back({point, false, false});

    for (const Expected& c : cases) {
        SCOPED_TRACE(describe(c.point));
        generate_until(c.point);
        for (rt::FileDecl* file : ALL_FILES) {
            SCOPED_TRACE(file->label);
            const Inspection seen = inspect(*file);
            SCOPED_TRACE(reliability::describe(seen));
            EXPECT_TRUE(seen.open_code == rt::RT_OK || seen.open_code == rt::RT_KEY_INVALID);
            EXPECT_TRUE(seen.contents == Contents::EMPTY || seen.contents == Contents::COMPLETE);
            if (c.empty) {
                EXPECT_EQ(seen.contents, Contents::EMPTY);
            }
            if (c.complete) {
                EXPECT_EQ(seen.contents, Contents::COMPLETE);
            }
        }
        // The user starts again: a full run mends whatever the kill left.
        generate_family();
        for (rt::FileDecl* file : ALL_FILES)
            EXPECT_EQ(inspect(*file).contents, Contents::COMPLETE) << file->label;
        if (HasFailure())
            return;
    }
}

// A batch cut off by a kill leaves its journal beside each file, and the
// folder may take no change afterwards (read-only for the user): the browse
// still opens every file, finds it as before the batch and changes nothing.
TEST_F(KilledGeneration, CutOffBatchReadsAsBeforeItAlsoInAReadOnlyFolder) {
    generate_family();
    ASSERT_TRUE(generate_until({512}));
    ASSERT_TRUE(std::filesystem::exists(rt_file_name(PARENT) + "-journal"));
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
    for (rt::FileDecl* file : ALL_FILES)
        EXPECT_EQ(inspect(*file).contents, Contents::EMPTY) << file->label;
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

TEST_F(KilledGeneration, KeyRebuildOfABigFileLeavesEveryRecordAndAMendableKey) {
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
