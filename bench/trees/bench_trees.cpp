// The lineage trees at scale, each measure side by side with its reference
// in one run, the ratios printed after the table:
//   - a full load of both trees for one parent: on the generated family, and
//     for a parent with 1,000 children in a child file of 1,000 records and
//     in one of 1,000,000 (the same rows: the cost must follow the parent's
//     rows, not the file's size);
//   - tree 1 of a parent with 10,000 children, each with grandchildren,
//     against plain SQLite reading the same children with one probe of the
//     grandchild file each (the floor), per row; and the same load with
//     10,000 open branches recorded against none;
//   - opening and closing one branch of four rows, in sight, in a tree of
//     1,010,005 rows against the same in a 9-row tree, by the tree engine
//     alone and in the shown browse window, whose lists then lay out and
//     paint: the cost must follow what is shown, not the tree's size;
//   - moving the selection by one row in the window, in the 1,010,005-row
//     tree against the 9-row one;
//   - opening a branch of 1,000,000 rows (which reads what the list shows
//     of it) in the window against the engine alone, and against opening
//     the branch of four rows in the 9-row tree;
//   - the memory a row of that branch costs, in a process of its own: the
//     resident and peak resident size the opening adds, per row, and the
//     bytes the queue holds per row, by the engine alone and in the window,
//     and what of the opening stays resident once the branch is closed
//     again (counters of the memory runs);
//   - the browse in its window next to a parent of 1,000,004 children
//     (each with four grandchildren) against next to a family parent: a key
//     onto that parent until the window waits again, the window regaining
//     the focus, Browse All onto it, and a storm of keys moving onto it and
//     away every 30 ms (the longest the window went without taking input,
//     and the catch-up after the last key);
//   - Ctrl+End in that parent's tree in the window against the tree engine
//     alone reading its last rows backwards from the end, against Ctrl+End
//     in the family's tree (a list without a scroll bar, whose rows in sight
//     stay), and against Page Down in the same tree onto rows it holds (the
//     list painting a new page of rows and its scroll bar, which every key
//     that shows a new page pays, End among them), itself against Page Down
//     in the family's tree (the selection moved alone).
// Each scenario's files are written once, when it first runs, into a folder
// of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/support/bench_main.h"
#include "browse/big_browse.h"
#include "browse/lineage_tree.h"
#include "data/dictionary.h"
#include "runtime/ui/test_hooks.h"
#include "runtime/ui/ui.h"
#include "tests/support/browse_script.h"
#include "tests/support/family.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::Record;

constexpr int32_t FAMILY_SIZE = 4;
constexpr int32_t BIG_PARENT_CHILDREN = 1000;
// The wide tree: parent 5 with 10,000 children, each with four grandchildren;
// under the grandchild (5, 1, 1) the huge branch of great-grandchildren.
constexpr int32_t WIDE_PARENT = 5;
constexpr int32_t WIDE_CHILDREN = 10'000;
constexpr int32_t HUGE_BRANCH = 1'000'000;

// CHILD1 holding `parents` parents of 1,000 children each, from parent `first` on.
std::string write_big_children(int32_t first, int32_t parents) {
    return testing_support::write_generated(
        CHILD1, int64_t{parents} * BIG_PARENT_CHILDREN, [first](int64_t n) {
            return Record{{first + static_cast<int32_t>(n / BIG_PARENT_CHILDREN),
                           static_cast<int32_t>(n % BIG_PARENT_CHILDREN) + 1},
                          "BIG"};
        });
}

// A file of the family's records of its generation followed by `count` more,
// more(n) giving record n of those.
std::string write_family_and(rt::FileDecl& file, int64_t count,
                             const std::function<Record(int64_t)>& more) {
    const std::vector<Record> family =
        testing_support::family(testing_support::generation_of(file));
    const auto first = static_cast<int64_t>(family.size());
    return testing_support::write_generated(file, first + count, [&](int64_t n) {
        return n < first ? family[static_cast<std::size_t>(n)] : more(n - first);
    });
}

// The family, and the wide parent's children, grandchildren and the huge branch.
std::string write_wide_tree() {
    std::string failure = write_family_and(CHILD1, WIDE_CHILDREN, [](int64_t n) {
        return Record{{WIDE_PARENT, static_cast<int32_t>(n) + 1}, 'C' + std::to_string(n + 1)};
    });
    if (failure.empty()) {
        failure = write_family_and(GRAND1, int64_t{WIDE_CHILDREN} * FAMILY_SIZE, [](int64_t n) {
            const auto grandchild = static_cast<int32_t>(n % FAMILY_SIZE) + 1;
            return Record{{WIDE_PARENT, static_cast<int32_t>(n / FAMILY_SIZE) + 1, grandchild},
                          'G' + std::to_string(grandchild)};
        });
    }
    if (failure.empty()) {
        failure = write_family_and(GREAT1, HUGE_BRANCH, [](int64_t n) {
            return Record{{WIDE_PARENT, 1, 1, static_cast<int32_t>(n) + 1},
                          'T' + std::to_string(n + 1)};
        });
    }
    return failure;
}

// The family, and parent 1 with 1,000,000 more children in CHILD1, each with
// four grandchildren in GRAND1.
constexpr int32_t MILLION = 1'000'000;
std::string write_million() {
    std::string failure = write_family_and(CHILD1, MILLION, [](int64_t n) {
        return Record{{1, FAMILY_SIZE + 1 + static_cast<int32_t>(n)}, 'C' + std::to_string(n)};
    });
    if (failure.empty()) {
        failure = write_family_and(GRAND1, int64_t{MILLION} * FAMILY_SIZE, [](int64_t n) {
            const auto grandchild = static_cast<int32_t>(n % FAMILY_SIZE) + 1;
            return Record{{1, FAMILY_SIZE + 1 + static_cast<int32_t>(n / FAMILY_SIZE), grandchild},
                          'G' + std::to_string(grandchild)};
        });
    }
    return failure;
}

struct Scenario {
    const char* name;
    int32_t parent;       // whose trees are loaded
    int32_t first_big;    // CHILD1: parents of 1,000 children each from this one on,
    int32_t big_parents;  // this many of them; 0: the family's CHILD1
    bool wide;            // the family with the wide parent and its huge branch
    fs::path dir;
    bool million = false;  // the family with parent 1's million children (write_million)
};

Scenario scenarios[] = {
    {"family", 2, 0, 0, false, {}},
    {"children_1000_in_1k_file", 500, 500, 1, false, {}},
    {"children_1000_in_1m_file", 500, 1, 1000, false, {}},
    {"wide", WIDE_PARENT, 0, 0, true, {}},
    {"million_children", 1, 0, 0, false, {}, true},
};
Scenario& family_files = scenarios[0];
Scenario& wide_files = scenarios[3];
Scenario& million_files = scenarios[4];

// Writes the scenario's files into a folder of its own, the first time it runs.
std::string prepare(Scenario& s) {
    if (!s.dir.empty())
        return {};
    s.dir = bench_support::bench_folder() / s.name;
    std::error_code ec;
    fs::create_directories(s.dir, ec);
    if (ec)
        return s.dir.string() + ": " + ec.message();
    fs::current_path(s.dir);
    std::string failure = testing_support::write_family();
    if (failure.empty() && s.big_parents > 0)
        failure = write_big_children(s.first_big, s.big_parents);
    if (failure.empty() && s.wide)
        failure = write_wide_tree();
    if (failure.empty() && s.million)
        failure = write_million();
    if (!failure.empty())
        s.dir.clear();  // tried again when it runs again
    return failure;
}

// Makes the scenario's folder current, its files written, and opens the
// files the browse reads when `open`; false after reporting a failure.
bool enter(benchmark::State& state, Scenario& s, bool open) {
    std::string failure = prepare(s);
    if (failure.empty())
        fs::current_path(s.dir);
    if (failure.empty() && open)
        failure = testing_support::open_browse_files();
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    return failure.empty();
}

void BM_LoadBothTrees(benchmark::State& state) {
    Scenario& s = scenarios[state.range(0)];
    state.SetLabel(s.name);
    if (!enter(state, s, true))
        return;
    BigBrowse browse;
    int64_t rows = 0;
    for (auto _ : state) {
        PAR.PARENTID = s.parent;
        rt_queue_free(browse.TEST_tree1_queue());
        rt_queue_free(browse.TEST_tree2_queue());
        browse.LOADTREE1();
        browse.TEST_tree1().load_all();
        browse.LOADTREE2();
        browse.TEST_tree2().load_all();
        rows = rt_queue_records(browse.TEST_tree1_queue()) +
               rt_queue_records(browse.TEST_tree2_queue());
    }
    testing_support::close_all_files();
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_LoadBothTrees)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Tree 1 of the wide parent: its title row and 10,000 closed children, each
// looked up among the recorded open branches, of which there are none or
// range(0) recorded for other records (half of them children, half
// grandchildren): the lookups must cost about the same.
void BM_WideTreeLoad(benchmark::State& state) {
    if (!enter(state, wide_files, true))
        return;
    BigBrowse browse;
    for (int64_t n = 0; n < state.range(0); ++n) {
        browse.TEST_expanded1().LEVEL = n % 2 == 0 ? 1 : 2;
        browse.TEST_expanded1().POSITION = 'x' + std::to_string(n);
        rt_queue_add_sorted(browse.TEST_expanded1(), &ExpandedRow::LEVEL, &ExpandedRow::POSITION);
    }
    for (auto _ : state) {
        PAR.PARENTID = WIDE_PARENT;
        rt_queue_free(browse.TEST_tree1_queue());
        browse.LOADTREE1();
        browse.TEST_tree1().load_all();
    }
    if (rt_queue_records(browse.TEST_tree1_queue()) != WIDE_CHILDREN + 1)
        state.SkipWithError("the tree does not show every child");
    testing_support::close_all_files();
    state.SetItemsProcessed(state.iterations() * WIDE_CHILDREN);
}
BENCHMARK(BM_WideTreeLoad)->Arg(0)->Arg(10'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the same children read with one streamed statement through the
// key, each with one probe of the grandchild file, every value taken out,
// each file read in one transaction as the driver holds its reads.
void BM_WideTreeFloor(benchmark::State& state) {
    if (!enter(state, wide_files, false))
        return;
    sqlite3* children = nullptr;
    sqlite3* grand = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* probe = nullptr;
    bool ok =
        sqlite3_open_v2("CHILD1.db", &children, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open_v2("GRAND1.db", &grand, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(children,
                           "SELECT recno, PARENTID, CHILDID, STRING FROM records"
                           " WHERE (PARENTID, CHILDID, recno) >= (?, ?, ?)"
                           " ORDER BY PARENTID, CHILDID, recno",
                           -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(grand,
                           "SELECT recno, PARENTID, CHILDID, GRANDCHILDID, STRING FROM records"
                           " WHERE (PARENTID, CHILDID, GRANDCHILDID, recno) >= (?, ?, 0, ?)"
                           " ORDER BY PARENTID, CHILDID, GRANDCHILDID, recno LIMIT 1",
                           -1, &probe, nullptr) == SQLITE_OK &&
        sqlite3_exec(children, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(grand, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    int64_t rows = 0;
    std::string text;
    for (auto _ : state) {
        if (!ok)
            break;
        rows = 0;
        sqlite3_bind_int(read, 1, WIDE_PARENT);
        sqlite3_bind_int(read, 2, INT32_MIN);
        sqlite3_bind_int64(read, 3, INT64_MIN);
        while (sqlite3_step(read) == SQLITE_ROW) {
            const int32_t parent = sqlite3_column_int(read, 1);
            const int32_t child = sqlite3_column_int(read, 2);
            if (parent != WIDE_PARENT)
                break;
            text.assign(reinterpret_cast<const char*>(sqlite3_column_text(read, 3)));
            benchmark::DoNotOptimize(sqlite3_column_int64(read, 0));
            sqlite3_bind_int(probe, 1, parent);
            sqlite3_bind_int(probe, 2, child);
            sqlite3_bind_int64(probe, 3, INT64_MIN);
            if (sqlite3_step(probe) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int(probe, 1) == parent &&
                                         sqlite3_column_int(probe, 2) == child);
            }
            sqlite3_reset(probe);
            ++rows;
        }
        sqlite3_reset(read);
    }
    if (!ok || rows != WIDE_CHILDREN)
        state.SkipWithError("the floor did not read every child");
    sqlite3_finalize(read);
    sqlite3_finalize(probe);
    sqlite3_close(children);
    sqlite3_close(grand);
    state.SetItemsProcessed(state.iterations() * WIDE_CHILDREN);
}
BENCHMARK(BM_WideTreeFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A browse object over the open files with tree 1 loaded for `parent`. Its
// window holds the lists' expand-row property: shown with the trees' lists
// bound to the trees' queues when `in_window`, else hidden with those lists
// bound to queues of their own, so that only the engine and its queue work.
struct TreeSetup {
    BigBrowse browse;
    rt::Queue<Tree1Row> unshown1;
    rt::Queue<Tree2Row> unshown2;
    bool in_window;

    TreeSetup(int32_t parent, bool window) : in_window(window) {
        if (in_window) {
            browse.TEST_window() = rt_window_load(
                "BIGBROWSE$WINDOW", {&browse.TEST_parent_queue(), &browse.TEST_tree2_queue(),
                                     &browse.TEST_tree1_queue()});
            rt_window_open(browse.TEST_window());
            browse.TEST_window_opened() = 1;
        } else {
            browse.TEST_window() = rt_window_load(
                "BIGBROWSE$WINDOW", {&browse.TEST_parent_queue(), &unshown2, &unshown1});
        }
        PAR.PARENTID = parent;
        browse.LOADTREE1();
        browse.TEST_tree1().load_all();
        settle();
    }
    ~TreeSetup() {
        if (browse.TEST_window() != 0)
            rt_window_release(browse.TEST_window());
        testing_support::close_all_files();
    }
    // In the window, what the change leaves to the lists: layout and paint.
    void settle() const {
        if (in_window)
            QApplication::processEvents();
    }
    void expand(int row) {
        rt_set_property(browse.TEST_window(), TREE1_LIST, rt::PROP_EXPAND_ROW, row);
        browse.EXPANDTREE1();
        settle();
    }
    void contract(int row) {
        rt_set_property(browse.TEST_window(), TREE1_LIST, rt::PROP_EXPAND_ROW, row);
        browse.CONTRACTTREE1();
        settle();
    }
};

enum BranchOp { EXPAND, CONTRACT };
enum Where { ENGINE, WINDOW };

// The wide tree with its huge branch open: the child (5, 1) and its
// grandchild (5, 1, 1) open, 1,010,005 rows.
constexpr int HUGE_TREE_ROWS = 1 + WIDE_CHILDREN + FAMILY_SIZE + HUGE_BRANCH;
// The family's tree of parent 1 with its first child open: 9 rows.
constexpr int SMALL_TREE_ROWS = 1 + FAMILY_SIZE + FAMILY_SIZE;

// Opens the branches of the tree BM_Branch and BM_Select work in: the
// family's first child (9 rows), or the wide tree's child (5, 1) and its
// grandchild (5, 1, 1) (1,010,005 rows, all of them read). Gives the row of
// the child whose branch of four grandchildren they open and select:
// (1, 2), or (5, 5000) below the huge branch.
int open_branches(TreeSetup& tree, bool huge) {
    tree.expand(2);
    if (huge) {
        tree.expand(3);
        tree.browse.TEST_tree1().load_all();
        tree.settle();
    }
    return huge ? 1 + WIDE_CHILDREN / 2 + FAMILY_SIZE + HUGE_BRANCH : 3 + FAMILY_SIZE;
}

// Opening or closing the branch of four grandchildren of one child, in sight
// in the list (selected): in the family's 9-row tree (child (1, 2), row 7)
// or in the wide tree with its huge branch open (child (5, 5000), below the
// huge branch). Only the operation is timed; the other one puts the tree
// back between iterations.
void BM_Branch(benchmark::State& state, BranchOp op, bool huge, Where where) {
    if (!enter(state, huge ? wide_files : family_files, true))
        return;
    TreeSetup tree(huge ? WIDE_PARENT : 1, where == WINDOW);
    const int row = open_branches(tree, huge);
    const int rows = rt_queue_records(tree.browse.TEST_tree1_queue());
    if (where == WINDOW) {
        rt_select(TREE1_LIST, row);
        tree.settle();
    }
    for (auto _ : state) {
        if (op == CONTRACT)
            tree.expand(row);
        const Clock::time_point start = Clock::now();
        if (op == EXPAND) {
            tree.expand(row);
        } else {
            tree.contract(row);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (op == EXPAND)
            tree.contract(row);
    }
    if (rows != (huge ? HUGE_TREE_ROWS : SMALL_TREE_ROWS) ||
        rt_queue_records(tree.browse.TEST_tree1_queue()) != rows)
        state.SkipWithError("the tree is not as it should be");
    state.counters["tree_rows"] = rows;
}

// Moving the selection one row down and back, as the program selects, in
// the window, in the 9-row tree and in the 1,010,005-row one, from the 4-row
// branch's row of BM_Branch. Both moves of a pair are timed.
void BM_Select(benchmark::State& state, bool huge) {
    if (!enter(state, huge ? wide_files : family_files, true))
        return;
    TreeSetup tree(huge ? WIDE_PARENT : 1, true);
    const int row = open_branches(tree, huge);
    rt_select(TREE1_LIST, row);
    tree.settle();
    for (auto _ : state) {
        for (int next : {row + 1, row}) {
            rt_select(TREE1_LIST, next);
            tree.settle();
        }
    }
    if (rt_choice(TREE1_LIST) != row)
        state.SkipWithError("the selection did not move as asked");
    state.counters["tree_rows"] = rt_queue_records(tree.browse.TEST_tree1_queue());
}

std::string select_name(bool huge) {
    return std::string("BM_Select") + (huge ? "/tree_1010005_rows" : "/tree_9_rows");
}

// Opening the grandchild (5, 1, 1) of the wide tree, whose branch holds
// 1,000,000 great-grandchildren, in the tree read whole: the opening reads
// what the list shows of the branch (the rows after it go, to come again by
// fetching). Closing it again and reading the tree whole between iterations
// is not timed; after the last one the branch's rows are all fetched, which
// must give every row.
void BM_HugeBranch(benchmark::State& state, Where where) {
    if (!enter(state, wide_files, true))
        return;
    TreeSetup tree(WIDE_PARENT, where == WINDOW);
    tree.expand(2);  // child (5, 1): its grandchildren from row 3 on
    const int before = rt_queue_records(tree.browse.TEST_tree1_queue());
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        tree.expand(3);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        tree.contract(3);
        tree.browse.TEST_tree1().load_all();
        tree.settle();
    }
    tree.expand(3);
    tree.browse.TEST_tree1().load_all();
    if (rt_queue_records(tree.browse.TEST_tree1_queue()) - before != HUGE_BRANCH)
        state.SkipWithError("the branch does not show every row");
}

// The process's resident or peak resident size in bytes, from /proc.
long long status_bytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field)) * 1024;
    }
    return -1;
}

// The memory a row of the huge branch costs, measured in a process of its
// own (this program started again), so that no memory freed by earlier runs
// is there to be reused: the child opens the files in `folder`, loads the
// wide tree with the child (5, 1) open, then opens the huge branch and
// reads it whole, and prints the resident size and the peak resident size it added, per row,
// the queue's bytes per row, and, after closing the branch again, how much
// the resident size still is above what it was before the opening (in % of
// that) and how much of that SQLite's memory grew by (its page cache, which
// the close of a branch that big gives back: the cache the reads before the
// opening had filled goes too, so both may fall below zero).
constexpr const char* MEMORY_CHILD = "BENCH_TREES_MEMORY_CHILD";  // "window" or "engine"
constexpr const char* MEMORY_FILES = "BENCH_TREES_MEMORY_FILES";  // the wide tree's folder

int memory_child(const char* where, const char* folder) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (rt_runtime_init(257, 500) == 0)
        return 2;
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec || !testing_support::open_browse_files().empty())
        return 2;
    double resident = 0, peak = 0, queue = 0, after_close = 0, cache = 0;
    {
        TreeSetup tree(WIDE_PARENT, std::strcmp(where, "window") == 0);
        tree.expand(2);
        const int before = rt_queue_records(tree.browse.TEST_tree1_queue());
        const long long start = status_bytes("VmRSS:");
        const long long cache_before = sqlite3_memory_used();
        tree.expand(3);
        tree.browse.TEST_tree1().load_all();
        tree.settle();
        const int added = rt_queue_records(tree.browse.TEST_tree1_queue()) - before;
        if (added != HUGE_BRANCH)
            return 2;
        resident = static_cast<double>(status_bytes("VmRSS:") - start) / added;
        peak = static_cast<double>(status_bytes("VmHWM:") - start) / added;
        queue = static_cast<double>(tree.browse.TEST_tree1_queue().capacity_bytes()) /
                rt_queue_records(tree.browse.TEST_tree1_queue());
        tree.contract(3);
        after_close = static_cast<double>(status_bytes("VmRSS:") - start) * 100 / start;
        cache = static_cast<double>(sqlite3_memory_used() - cache_before) * 100 / start;
    }
    std::printf("%.1f %.1f %.1f %.2f %.2f\n", resident, peak, queue, after_close, cache);
    rt_runtime_shutdown();
    return 0;
}

void BM_HugeBranchMemory(benchmark::State& state, Where where) {
    for (auto _ : state) {
        if (!enter(state, wide_files, false))
            break;
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string command = std::string(MEMORY_CHILD) + '=' +
                                    (where == WINDOW ? "window" : "engine") + ' ' + MEMORY_FILES +
                                    "='" + wide_files.dir.string() + "' '" + self + "'";
        FILE* child = popen(command.c_str(), "r");
        double resident = 0, peak = 0, queue = 0, after_close = 0, cache = 0;
        const bool read = child != nullptr && std::fscanf(child, "%lf %lf %lf %lf %lf", &resident,
                                                          &peak, &queue, &after_close, &cache) == 5;
        const int status = child != nullptr ? pclose(child) : -1;
        if (!read || status != 0) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        state.SetIterationTime(1);
        state.counters["resident_bytes_per_row"] = resident;
        state.counters["peak_bytes_per_row"] = peak;
        state.counters["queue_bytes_per_row"] = queue;
        state.counters["resident_after_close_percent"] = after_close;
        state.counters["of_it_sqlite_cache_percent"] = cache;
    }
}

// The browse as the user meets it, run through its own event loop: each
// action from the user's input until the loop waits again with nothing left
// to do (what the action posted, such as fetches of rows and paints, done
// too).
using Action = std::function<void()>;

// Runs the browse for parent 1 (as after an earlier browse) in the scenario's
// folder; at each wait `next` names the next action and whether it is timed,
// or gives an empty action to end.
void run_timed(benchmark::State& state, const std::function<std::pair<Action, bool>()>& next) {
    PAR.PARENTID = 1;
    BigBrowse browse;
    bool measuring = false;
    Clock::time_point start;
    testing_support::run_script(
        [&] { browse.run(); },
        [&] {
            QApplication::processEvents();
            if (measuring) {
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                measuring = false;
            }
            auto [action, timed] = next();
            if (!action)
                return false;
            if (timed && !state.KeepRunning())
                return false;
            start = Clock::now();
            action();
            measuring = timed;
            return true;
        });
}

// Actions played in turn, the timed one once per iteration and the others
// (which put the window back) between.
void play_in_turn(benchmark::State& state, const std::vector<Action>& untimed, Action timed) {
    std::size_t step = 0;
    run_timed(state, [&]() -> std::pair<Action, bool> {
        const std::size_t at = step++ % (untimed.size() + 1);
        if (at < untimed.size())
            return {untimed[at], false};
        return {timed, true};
    });
}

void press_parent(Qt::Key key) {
    testing_support::press(PARENT_LIST, key);
}

// Up from parent 2 onto parent 1: 1,000,004 children each with grandchildren,
// or the family's four.
void BM_KeyOntoParent(benchmark::State& state, Scenario* s) {
    if (!enter(state, *s, false))
        return;
    play_in_turn(state, {[] { press_parent(Qt::Key_Down); }}, [] { press_parent(Qt::Key_Up); });
}

// The window regaining the focus with parent 1 shown.
void BM_RegainFocus(benchmark::State& state, Scenario* s) {
    if (!enter(state, *s, false))
        return;
    play_in_turn(state, {}, [] { rt_post_event(rt::EVENT_GAIN_FOCUS); });
}

// Browse All onto parent 1, from its call until its window waits; its close
// is not timed.
void BM_BrowseAllOnto(benchmark::State& state, Scenario* s) {
    if (!enter(state, *s, false))
        return;
    for (auto _ : state) {
        PAR.PARENTID = 1;
        const Clock::time_point start = Clock::now();
        testing_support::run_script(
            [] { BIGBROWSE(); },
            [&] {
                QApplication::processEvents();
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                return false;
            });
    }
}

// What the toolkit still has to do (posted events, due timers) done, as it
// is before a user's next key: the window waits with nothing left.
void settle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 100; ++turn) {
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

// A key in tree 1 of parent 1 until the window waits again; choosing parent
// 2 and parent 1 again between iterations loads the tree anew, and what that
// leaves the toolkit to do (the other tree's layout, a scroll bar shown
// again) is done before the key, not charged to it.
void press_in_tree_loaded_anew(benchmark::State& state, Qt::Key key,
                               Qt::KeyboardModifiers modifiers) {
    play_in_turn(state,
                 {[] { testing_support::click_row(PARENT_LIST, 2); },
                  [] { testing_support::click_row(PARENT_LIST, 1); }, settle},
                 [=] { testing_support::press(TREE1_LIST, key, modifiers); });
}

// Ctrl+End there until its last row shows. On the family the tree has all
// its rows already, so the key costs the window alone.
void BM_TreeEnd(benchmark::State& state, Scenario* s) {
    if (enter(state, *s, false))
        press_in_tree_loaded_anew(state, Qt::Key_End, Qt::ControlModifier);
}

// The floor of any key that brings a new page of that tree into sight in the
// window: Page Down from its first row, the rows it goes to held already
// (the load reads a page below sight), so that the list only scrolls and
// paints a page of rows and its scroll bar anew; it then reads the next
// page below (a read of about half what End reads backwards). On the family
// the tree has all its rows in sight: the key moves the selection alone.
void BM_TreePageDown(benchmark::State& state, Scenario* s) {
    if (enter(state, *s, false))
        press_in_tree_loaded_anew(state, Qt::Key_PageDown, Qt::NoModifier);
}

// The tree engine alone showing the same tree's end: its last rows read
// backwards from the end, as many as the window's list asks for (twice the
// rows in sight), into a queue no list shows; the load before is not timed.
void BM_TreeEndEngine(benchmark::State& state) {
    if (!enter(state, million_files, true))
        return;
    TreeSetup tree(2, ENGINE);
    lineage::LineageTree<Tree1Row>& engine = tree.browse.TEST_tree1();
    const int rows = 2 * rt_property_number(rt_get_property(tree.browse.TEST_window(), TREE1_LIST,
                                                            rt::PROP_VISIBLE_ROWS));
    bool shown = true;
    for (auto _ : state) {
        state.PauseTiming();
        PAR.PARENTID = 1;
        rt_queue_free(tree.browse.TEST_tree1_queue());
        tree.browse.LOADTREE1();
        state.ResumeTiming();
        shown = shown && engine.show_end(rows);
    }
    if (!shown || engine.more_rows())
        state.SkipWithError("the tree's end was not shown");
}

// A storm of keys next to parent 1: Down and Up on the parent list every 30 ms,
// STORM_KEYS of them, moving between parent 1 and parent 2. The window went
// without serving input for as long as a key waited between its posting and
// the window taking it, or the timer that posts the keys fired late (the
// thread was busy); the longest of these is reported. The catch-up is the
// time from the last key's posting until the window waits again.
constexpr int STORM_KEYS = 100;
constexpr auto STORM_STEP = std::chrono::milliseconds(30);

class KeyTimes : public QObject {
  public:
    std::deque<Clock::time_point> posted;
    Clock::time_point last_posted;
    int seen = 0;
    double longest = 0;
    void note(double seconds) { longest = std::max(longest, seconds); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !posted.empty()) {
            note(std::chrono::duration<double>(Clock::now() - posted.front()).count());
            posted.pop_front();
            ++seen;
        }
        return false;
    }
};

void BM_KeyStorm(benchmark::State& state, Scenario* s) {
    if (!enter(state, *s, false))
        return;
    double longest = 0, catch_up = 0;
    for (auto _ : state) {
        PAR.PARENTID = 1;
        BigBrowse browse;
        KeyTimes times;
        QTimer keys;
        int sent = 0;
        bool started = false, closing = false;
        QObject::connect(&keys, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            if (sent > 0)
                times.note(
                    std::chrono::duration<double>(now - times.last_posted - STORM_STEP).count());
            times.last_posted = now;
            times.posted.push_back(now);
            QAbstractItemView* view = testing_support::list_view(PARENT_LIST);
            const Qt::Key key = sent % 2 == 0 ? Qt::Key_Down : Qt::Key_Up;
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(view,
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            if (++sent == STORM_KEYS)
                keys.stop();
        });
        rt::set_idle_hook([&] {
            if (!started) {
                started = true;
                testing_support::list_view(PARENT_LIST)->installEventFilter(&times);
                keys.start(STORM_STEP);
                return;
            }
            if (times.seen == STORM_KEYS && !closing) {
                closing = true;
                catch_up = std::chrono::duration<double>(Clock::now() - times.last_posted).count();
                rt_post_event(rt::EVENT_CLOSE_WINDOW);
            }
        });
        browse.run();
        rt::set_idle_hook({});
        longest = times.longest;
        state.SetIterationTime(longest);
    }
    state.counters["longest_without_input_ms"] = longest * 1000;
    state.counters["catch_up_ms"] = catch_up * 1000;
}

std::string branch_name(BranchOp op, bool huge, Where where) {
    return std::string("BM_Branch/") + (op == EXPAND ? "expand" : "contract") +
           (huge ? "/tree_1010005_rows" : "/tree_9_rows") +
           (where == WINDOW ? "/window" : "/engine");
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* where = std::getenv(MEMORY_CHILD))
        return memory_child(where, std::getenv(MEMORY_FILES) ? std::getenv(MEMORY_FILES) : ".");
    std::vector<bench_support::Ratio> ratios = {
        {"1,000 children, 1,000,000-record file / 1,000-record file", scenarios[2].name,
         scenarios[1].name},
        {"tree load / plain SQLite, per row (10,000 children, one probe each)", "BM_WideTreeLoad/0",
         "BM_WideTreeFloor"},
        {"tree load, 10,000 open branches recorded / none", "BM_WideTreeLoad/10000",
         "BM_WideTreeLoad/0"},
    };
    for (Where where : {ENGINE, WINDOW}) {
        for (BranchOp op : {EXPAND, CONTRACT}) {
            for (bool huge : {false, true}) {
                benchmark::RegisterBenchmark(branch_name(op, huge, where).c_str(), BM_Branch, op,
                                             huge, where)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            }
            ratios.push_back({std::string(op == EXPAND ? "expand" : "contract") +
                                  " 4 rows, 1,010,005-row tree / 9-row tree" +
                                  (where == WINDOW ? ", in the window" : ", engine"),
                              branch_name(op, true, where), branch_name(op, false, where)});
        }
    }
    for (bool huge : {false, true}) {
        benchmark::RegisterBenchmark(select_name(huge).c_str(), BM_Select, huge)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    ratios.push_back(
        {"select one row down and back, 1,010,005-row tree / 9-row tree, in the window",
         select_name(true), select_name(false)});
    for (Where where : {ENGINE, WINDOW}) {
        benchmark::RegisterBenchmark(
            where == WINDOW ? "BM_HugeBranch/window" : "BM_HugeBranch/engine", BM_HugeBranch, where)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMicrosecond);
    }
    ratios.push_back({"open a 1,000,000-row branch, window / engine", "BM_HugeBranch/window",
                      "BM_HugeBranch/engine"});
    for (Where where : {ENGINE, WINDOW}) {
        ratios.push_back({std::string("open a 1,000,000-row branch / a 4-row one in the family") +
                              (where == WINDOW ? ", in the window" : ", engine"),
                          where == WINDOW ? "BM_HugeBranch/window" : "BM_HugeBranch/engine",
                          branch_name(EXPAND, false, where)});
    }
    for (Where where : {ENGINE, WINDOW}) {
        benchmark::RegisterBenchmark(
            where == WINDOW ? "BM_HugeBranchMemory/window" : "BM_HugeBranchMemory/engine",
            BM_HugeBranchMemory, where)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    // The browse in its window, next to a parent of a million children and
    // next to a family parent, with the iterations each takes.
    struct WindowRun {
        const char* name;
        void (*run)(benchmark::State&, Scenario*);
        int iterations;
    };
    const WindowRun window_runs[] = {
        {"BM_KeyOntoParent", BM_KeyOntoParent, 20},
        {"BM_RegainFocus", BM_RegainFocus, 20},
        {"BM_BrowseAllOnto", BM_BrowseAllOnto, 10},
        {"BM_KeyStorm", BM_KeyStorm, 1},
    };
    for (const WindowRun& r : window_runs) {
        for (Scenario* s : {&million_files, &family_files}) {
            benchmark::RegisterBenchmark((std::string(r.name) + "/" + s->name).c_str(), r.run, s)
                ->UseManualTime()
                ->Iterations(r.iterations)
                ->Unit(benchmark::kMillisecond);
        }
        ratios.push_back({std::string(r.name) + ": parent of 1,000,004 children / family parent",
                          std::string(r.name) + "/million_children",
                          std::string(r.name) + "/family"});
    }
    for (Scenario* s : {&million_files, &family_files}) {
        benchmark::RegisterBenchmark((std::string("BM_TreeEnd/") + s->name).c_str(), BM_TreeEnd, s)
            ->UseManualTime()
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    }
    for (Scenario* s : {&million_files, &family_files}) {
        benchmark::RegisterBenchmark((std::string("BM_TreePageDown/") + s->name).c_str(),
                                     BM_TreePageDown, s)
            ->UseManualTime()
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_TreeEndEngine/million_children", BM_TreeEndEngine)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    ratios.push_back(
        {"Ctrl+End in a 1,000,005-row tree, in the window / the engine reading its last rows "
         "backwards",
         "BM_TreeEnd/million_children", "BM_TreeEndEngine/million_children"});
    ratios.push_back({"Ctrl+End in the window: 1,000,005-row tree / the family's 5-row tree",
                      "BM_TreeEnd/million_children", "BM_TreeEnd/family"});
    ratios.push_back({"Page Down in the window: 1,000,005-row tree / the family's 5-row tree",
                      "BM_TreePageDown/million_children", "BM_TreePageDown/family"});
    ratios.push_back(
        {"Ctrl+End in the window: 1,000,005-row tree / Page Down in it (a new page "
         "of held rows in sight)",
         "BM_TreeEnd/million_children", "BM_TreePageDown/million_children"});
    return bench_support::run_benchmarks(
        argc, argv, {.name = "bench-trees", .window = true, .ratios = std::move(ratios)});
}
