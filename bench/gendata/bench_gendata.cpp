// The cost of one run of the data generator, side by side with what it must
// cost at least and with what an old file costs it:
//   - the whole procedure with its progress window (offscreen), replacing the
//     family an earlier run left, against the physical floor of replacing it
//     durably and as one: the same bytes written, one sync per file, the
//     renames and one sync of the folder;
//   - the same run without the window's refreshes: what the progress costs;
//   - the whole procedure replacing a family whose PARENT.db holds 10^6
//     records, against replacing the plain family: what letting go of a big
//     old file costs the run.
// Each figure is given for the whole run and per record appended; the ratios
// follow the table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/bench_main.h"
#include "data/dictionary.h"
#include "gendata/gendata.h"

namespace {

namespace fs = std::filesystem;

constexpr int FAMILY_RECORDS = 1316;
constexpr int BIG_PARENT_RECORDS = 1000000;

// The generator with its display refreshes left out.
class UnrefreshedGenData : public GenData {
  public:
    void refresh() override {}
};

void count_records(benchmark::State& state, int32_t records) {
    if (records != FAMILY_RECORDS)
        state.SkipWithError("the run did not append 1316 records");
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * records,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

// Puts a copy of the old PARENT.db in place, on disk as an old file would be,
// so that the run does not pay for writing out the copy.
void put_in_place(const fs::path& old_parent) {
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    fs::copy_file(old_parent, rt_file_name(PARENT), fs::copy_options::overwrite_existing);
    int fd = open(rt_file_name(PARENT).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Runs the generator in the working directory, each run over what the last
// one left, or over the old PARENT.db given (put in place untimed).
template <class Procedure>
void run_generator(benchmark::State& state, const fs::path& old_parent = {}) {
    int32_t records = 0;
    for (auto _ : state) {
        if (!old_parent.empty()) {
            state.PauseTiming();
            put_in_place(old_parent);
            state.ResumeTiming();
        }
        Procedure procedure;
        procedure.run();
        records = procedure.RECORDSCREATED;
    }
    count_records(state, records);
}

// What the floor writes for one file: the bytes the generator stored in it.
struct FloorFile {
    std::string name;
    std::string bytes;
};

bool write_whole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The floor for one file: its bytes written under a temporary name with one
// write and one sync.
bool write_floor_file(const FloorFile& file) {
    const std::string temp = file.name + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_whole(fd, file.bytes) && fsync(fd) == 0;
    close(fd);
    return ok;
}

bool sync_folder() {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// The family's files as the generator stores them, read once.
const std::vector<FloorFile>& floor_files() {
    static const std::vector<FloorFile> files = [] {
        UnrefreshedGenData procedure;
        procedure.run();
        std::vector<FloorFile> read;
        for (rt::FileDecl* file : ALL_FILES) {
            std::ifstream in(rt_file_name(*file), std::ios::binary);
            read.push_back({rt_file_name(*file), {std::istreambuf_iterator<char>(in), {}}});
        }
        return read;
    }();
    return files;
}

// A PARENT.db of the family's layout with 10^6 records, made once.
const fs::path& big_parent() {
    static const fs::path path = [] {
        UnrefreshedGenData procedure;
        procedure.run();
        rt_file_close(PARENT);
        fs::create_directory("old");
        fs::path big = fs::path("old") / rt_file_name(PARENT);
        fs::copy_file(rt_file_name(PARENT), big, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(big.c_str(), &db);
        const std::string fill =
            "WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(BIG_PARENT_RECORDS) +
            ") INSERT INTO records (PARENTID, STRING) SELECT i, printf('%-10s', 'P' || i) FROM n";
        sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return big;
    }();
    return path;
}

void BM_GenDataWhole(benchmark::State& state) {
    run_generator<GenData>(state);
}
void BM_GenDataNoRefreshes(benchmark::State& state) {
    run_generator<UnrefreshedGenData>(state);
}
void BM_GenDataOverFamily(benchmark::State& state) {
    run_generator<GenData>(state, fs::path("old") / "family-PARENT.db");
}
void BM_GenDataOverBigParent(benchmark::State& state) {
    run_generator<GenData>(state, big_parent());
}

// The physical floor of replacing the family durably and as one: each file's
// bytes written and synced under a temporary name, the eleven renamed into
// place, the folder synced once.
void BM_Floor(benchmark::State& state) {
    const std::vector<FloorFile>& files = floor_files();
    fs::create_directory("floor");
    fs::current_path("floor");
    for (const FloorFile& file : files) {
        std::ofstream(file.name, std::ios::binary) << file.bytes;
    }
    int32_t records = 0;
    for (auto _ : state) {
        bool ok = true;
        for (const FloorFile& file : files) ok = ok && write_floor_file(file);
        for (const FloorFile& file : files)
            ok = ok && rename((file.name + ".new").c_str(), file.name.c_str()) == 0;
        if (!ok || !sync_folder()) {
            state.SkipWithError("the floor could not write its files");
            break;
        }
        records = FAMILY_RECORDS;
    }
    fs::current_path("..");
    count_records(state, records);
}

BENCHMARK(BM_GenDataWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenDataNoRefreshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenDataOverFamily)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenDataOverBigParent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench_support::run_benchmarks(
        argc, argv,
        {.name = "bench-gendata",
         .window = true,
         .ratios = {{"gendata/floor ratio", "BM_GenDataWhole", "BM_Floor"},
                    {"with window / without refreshes", "BM_GenDataWhole", "BM_GenDataNoRefreshes"},
                    {"over a 10^6-record PARENT.db / over the family", "BM_GenDataOverBigParent",
                     "BM_GenDataOverFamily"}},
         .prepare = [] {
             // The family's own PARENT.db, to be replaced as the big one is.
             floor_files();
             fs::create_directory("old");
             fs::copy_file(rt_file_name(PARENT), fs::path("old") / "family-PARENT.db");
             return std::string();
         }});
}
