// The cost of one run of the data generator, side by side with what it must
// cost at least and with what an old file costs it:
//   - the whole procedure with its progress window (offscreen), replacing the
//     family an earlier run left, against a floor that makes the same eleven
//     databases (the same tables, indexes and header values) and stores the
//     same 1316 records with plain SQLite, one transaction per file;
//   - the same run without the window's refreshes: what the progress costs;
//   - the whole procedure replacing a family whose PARENT.db holds 10^6
//     records, against replacing the plain family.
// Each figure is given for the whole run and per record appended; the ratios
// follow the table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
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

// One stored value of a row, copied as SQLite gives it.
struct Value {
    bool is_integer;
    sqlite3_int64 integer;
    std::string text;
};
using Row = std::vector<Value>;

// What the floor writes into one database, read from a file the generator made.
struct FloorFile {
    std::string name;
    std::vector<std::string> schema;  // CREATE statements, tables before indexes
    std::string header;               // the PRAGMAs that set the header values
    std::string insert_declaration;
    std::vector<Row> declaration;
    std::string insert_record;
    std::vector<Row> records;
};

bool check(int rc, sqlite3* db, benchmark::State* state = nullptr) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    if (state != nullptr)
        state->SkipWithError(sqlite3_errmsg(db));
    return false;
}

std::vector<Row> read_rows(sqlite3* db, const std::string& sql) {
    std::vector<Row> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            bool integer = sqlite3_column_type(stmt, i) == SQLITE_INTEGER;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.push_back({integer, sqlite3_column_int64(stmt, i), text != nullptr ? text : ""});
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string insert_sql(const std::string& table, std::size_t columns) {
    std::string sql = "INSERT INTO \"" + table + "\" VALUES (?";
    for (std::size_t i = 1; i < columns; ++i) sql += ", ?";
    return sql + ")";
}

FloorFile floor_file(const std::string& name) {
    FloorFile floor{name, {}, {}, {}, {}, {}, {}};
    sqlite3* db = nullptr;
    sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const Row& row : read_rows(db,
                                    "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL "
                                    "ORDER BY type = 'index', rowid"))
        floor.schema.push_back(row[0].text);
    const std::vector<Row> header =
        read_rows(db,
                  "SELECT application_id, user_version FROM pragma_application_id, "
                  "pragma_user_version");
    floor.header = "PRAGMA application_id = " + std::to_string(header.at(0)[0].integer) +
                   "; PRAGMA user_version = " + std::to_string(header.at(0)[1].integer);
    floor.declaration = read_rows(db, "SELECT * FROM declaration");
    floor.insert_declaration = insert_sql("declaration", floor.declaration.at(0).size());
    floor.records = read_rows(db, "SELECT * FROM records ORDER BY recno");
    floor.insert_record = insert_sql("records", floor.records.at(0).size());
    sqlite3_close(db);
    return floor;
}

bool insert_rows(sqlite3* db, const std::string& sql, const std::vector<Row>& rows) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            if (row[i].is_integer)
                sqlite3_bind_int64(stmt, at, row[i].integer);
            else
                sqlite3_bind_text(stmt, at, row[i].text.data(),
                                  static_cast<int>(row[i].text.size()), SQLITE_STATIC);
        }
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return ok;
}

// The floor: each database made anew and filled in one transaction.
bool write_floor_file(const FloorFile& file, benchmark::State& state) {
    fs::remove(file.name);
    sqlite3* db = nullptr;
    bool ok = check(sqlite3_open(file.name.c_str(), &db), db, &state) &&
              check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, &state) &&
              check(sqlite3_exec(db, file.header.c_str(), nullptr, nullptr, nullptr), db, &state);
    for (const std::string& sql : file.schema)
        ok = ok && check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, &state);
    ok = ok && insert_rows(db, file.insert_declaration, file.declaration) &&
         insert_rows(db, file.insert_record, file.records) &&
         check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, &state);
    sqlite3_close(db);
    return ok;
}

// The family as the generator stores it, read once.
const std::vector<FloorFile>& floor_files() {
    static const std::vector<FloorFile> files = [] {
        UnrefreshedGenData procedure;
        procedure.run();
        std::vector<FloorFile> read;
        for (rt::FileDecl* file : ALL_FILES) read.push_back(floor_file(rt_file_name(*file)));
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

void BM_Floor(benchmark::State& state) {
    const std::vector<FloorFile>& files = floor_files();
    fs::create_directory("floor");
    fs::current_path("floor");
    int32_t records = 0;
    for (auto _ : state) {
        records = 0;
        for (const FloorFile& file : files) {
            if (!write_floor_file(file, state))
                break;
            records += static_cast<int32_t>(file.records.size());
        }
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
