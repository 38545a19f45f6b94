// The cost of a full load of both lineage trees for one parent: on the
// generated family (four children a parent), and for a parent with 1,000
// children in a child file of 1,000 records and in one of 1,000,000 records.
// The last two load the same rows, so their ratio shows whether the cost
// follows the parent's own rows or the size of the file; it is printed after
// the table. Each scenario's files are written once into a directory of its
// own under the system's temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "browse/big_browse.h"
#include "data/dictionary.h"

namespace {

namespace fs = std::filesystem;

constexpr int ACCESS_MODE = 0x22;
constexpr int32_t FAMILY_SIZE = 4;
constexpr int32_t BIG_PARENT_CHILDREN = 1000;

// Writes `count` records, fill(n) composing record n in the file's buffer.
bool write_file(rt::FileDecl& file, int64_t count, const std::function<void(int64_t)>& fill) {
    if (rt_file_create(file) != 0 || rt_file_open(file, ACCESS_MODE) != 0)
        return false;
    bool ok = rt_file_begin_batch(file) == 0;
    for (int64_t n = 0; ok && n < count; ++n) {
        fill(n);
        ok = rt_file_append(file) == 0;
    }
    ok = rt_file_end_batch(file) == 0 && ok;
    return rt_file_close(file) == 0 && ok;
}

// The generated family's records of one file: every id path of 1..4.
bool write_family_file(rt::FileDecl& file) {
    const int ids = static_cast<int>(file.fields.size()) - 1;
    int64_t count = 1;
    for (int i = 0; i < ids; ++i) count *= FAMILY_SIZE;
    return write_file(file, count, [&](int64_t n) {
        std::vector<int32_t> path(static_cast<std::size_t>(ids));
        for (int i = ids - 1; i >= 0; --i, n /= FAMILY_SIZE) {
            path[static_cast<std::size_t>(i)] = static_cast<int32_t>(n % FAMILY_SIZE) + 1;
        }
        std::string text;
        for (int i = 0; i < ids; ++i) {
            *static_cast<int32_t*>(file.fields[static_cast<std::size_t>(i)].buffer) =
                path[static_cast<std::size_t>(i)];
            text += "PCGT"[i] + std::to_string(path[static_cast<std::size_t>(i)]);
        }
        rt::FixedText<10> padded(text);
        std::memcpy(file.fields.back().buffer, padded.data(), padded.size());
    });
}

// CHILD1 holding `parents` parents of 1,000 children each, from parent `first` on.
bool write_big_children(int32_t first, int32_t parents) {
    return write_file(CHILD1, int64_t{parents} * BIG_PARENT_CHILDREN, [first](int64_t n) {
        CH1.PARENTID = first + static_cast<int32_t>(n / BIG_PARENT_CHILDREN);
        CH1.CHILDID = static_cast<int32_t>(n % BIG_PARENT_CHILDREN) + 1;
        CH1.STRING = "BIG";
    });
}

struct Scenario {
    const char* name;
    int32_t parent;       // whose trees are loaded
    int32_t first_big;    // CHILD1: parents of 1,000 children each from this one on,
    int32_t big_parents;  // this many of them; 0: the family's CHILD1
    fs::path dir;
    bool ready = false;
};

Scenario scenarios[] = {
    {"family", 2, 0, 0, {}},
    {"children_1000_in_1k_file", 500, 500, 1, {}},
    {"children_1000_in_1m_file", 500, 1, 1000, {}},
};

bool prepare(Scenario& s) {
    if (s.ready)
        return true;
    s.dir =
        fs::temp_directory_path() / ("bench_trees_" + std::to_string(::getpid()) + "_" + s.name);
    std::error_code ec;
    fs::create_directories(s.dir, ec);
    if (ec)
        return false;
    fs::current_path(s.dir, ec);
    if (ec)
        return false;
    for (rt::FileDecl* file : ALL_FILES) {
        if (!write_family_file(*file))
            return false;
    }
    if (s.big_parents > 0 && !write_big_children(s.first_big, s.big_parents))
        return false;
    s.ready = true;
    return true;
}

void BM_LoadBothTrees(benchmark::State& state) {
    Scenario& s = scenarios[state.range(0)];
    state.SetLabel(s.name);
    if (!prepare(s)) {
        state.SkipWithError("could not write the data files");
        return;
    }
    std::error_code ec;
    fs::current_path(s.dir, ec);
    for (rt::FileDecl* file : {&PARENT, &CHILD1, &CHILD2, &GRAND1, &GRAND3, &GREAT1, &GREAT3}) {
        rt_file_open(*file, ACCESS_MODE);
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
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_LoadBothTrees)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench_support::RatioReporter reporter(
        {{"1,000 children, 1,000,000-record file / 1,000-record file", scenarios[2].name,
          scenarios[1].name}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    for (const Scenario& s : scenarios) {
        if (!s.dir.empty())
            fs::remove_all(s.dir, ec);
    }
    return 0;
}
