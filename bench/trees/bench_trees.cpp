// The cost of a full load of both lineage trees for one parent: on the
// generated family (four children a parent), and for a parent with 1,000
// children in a child file of 1,000 records and in one of 1,000,000 records.
// The last two load the same rows, so their ratio shows whether the cost
// follows the parent's own rows or the size of the file; it is printed after
// the table. Each scenario's files are written once, when it first runs, into
// a folder of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/support/bench_main.h"
#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "tests/support/family.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Record;

constexpr int32_t BIG_PARENT_CHILDREN = 1000;

// CHILD1 holding `parents` parents of 1,000 children each, from parent `first` on.
std::string write_big_children(int32_t first, int32_t parents) {
    return testing_support::write_generated(
        CHILD1, int64_t{parents} * BIG_PARENT_CHILDREN, [first](int64_t n) {
            return Record{{first + static_cast<int32_t>(n / BIG_PARENT_CHILDREN),
                           static_cast<int32_t>(n % BIG_PARENT_CHILDREN) + 1},
                          "BIG"};
        });
}

struct Scenario {
    const char* name;
    int32_t parent;       // whose trees are loaded
    int32_t first_big;    // CHILD1: parents of 1,000 children each from this one on,
    int32_t big_parents;  // this many of them; 0: the family's CHILD1
    fs::path dir;
};

Scenario scenarios[] = {
    {"family", 2, 0, 0, {}},
    {"children_1000_in_1k_file", 500, 500, 1, {}},
    {"children_1000_in_1m_file", 500, 1, 1000, {}},
};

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
    if (!failure.empty())
        s.dir.clear();  // tried again when it runs again
    return failure;
}

void BM_LoadBothTrees(benchmark::State& state) {
    Scenario& s = scenarios[state.range(0)];
    state.SetLabel(s.name);
    std::string failure = prepare(s);
    if (failure.empty()) {
        fs::current_path(s.dir);
        failure = testing_support::open_browse_files();
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    BigBrowse browse;
    int64_t rows = 0;
    for (auto _ : state) {
        PAR.PARENTID = s.parent;
        rt_queue_free(browse.TREE1QUEUE);
        rt_queue_free(browse.TREE2QUEUE);
        browse.LOADTREE1();
        browse.LOADTREE2();
        rows = rt_queue_records(browse.TREE1QUEUE) + rt_queue_records(browse.TREE2QUEUE);
    }
    testing_support::close_all_files();
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_LoadBothTrees)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench_support::run_benchmarks(
        argc, argv,
        {.name = "bench-trees",
         .ratios = {{"1,000 children, 1,000,000-record file / 1,000-record file", scenarios[2].name,
                     scenarios[1].name}}});
}
