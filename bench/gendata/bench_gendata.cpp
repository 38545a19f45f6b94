// The cost of one run of the data generator: the whole procedure with its
// progress window (offscreen), against the same run without the window's
// refreshes, so the ratio shows what the on-screen progress costs. Each figure
// is given for the whole run and per record appended.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "data/dictionary.h"
#include "gendata/gendata.h"
#include "runtime/ui/ui.h"

namespace {

// The generator with its display refreshes left out.
class UnrefreshedGenData : public GenData {
  public:
    void refresh() override {}
};

template <class Procedure>
void run_generator(benchmark::State& state) {
    int32_t records = 0;
    for (auto _ : state) {
        Procedure procedure;
        procedure.run();
        records = procedure.RECORDSCREATED;
    }
    if (records != 1316)
        state.SkipWithError("the run did not append 1316 records");
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * records,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

void BM_GenDataWithWindow(benchmark::State& state) {
    run_generator<GenData>(state);
}
void BM_GenDataWithoutRefreshes(benchmark::State& state) {
    run_generator<UnrefreshedGenData>(state);
}

BENCHMARK(BM_GenDataWithWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenDataWithoutRefreshes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Runs in a fresh temporary folder, which holds the data files, with the
// window runtime started offscreen unless a platform was chosen.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = (std::filesystem::temp_directory_path() / "gendata-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return 2;
    std::filesystem::current_path(folder);
    if (rt_runtime_init(257, 500) == 0)
        return 2;
    bench_support::RatioReporter reporter({{"with window / without refreshes",
                                            "BM_GenDataWithWindow", "BM_GenDataWithoutRefreshes"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    rt_runtime_shutdown();
    benchmark::Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
