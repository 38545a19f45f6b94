// The record file driver's speed, side by side in one run:
//   - appending 1316 records in one batch with a key rebuild (what "Generate
//     Data" asks of its files), into a file of the great-grandchild layout;
//   - a key positioning followed by 1000 forward reads: with QUICKSCAN off
//     and on in a file locked exclusively, as the program opens its files
//     (both stream), and with QUICKSCAN off under a shared lock (single seeks);
//   - the same 1000 reads with plain SQLite prepared statements inside one
//     read transaction, as the floor: one streamed statement, and one LIMIT 1
//     seek per record;
//   - opening and closing a parent file of 10^3, 10^5 and 10^6 records, which
//     must cost the same at any size.
// The ratios of the driver to the floor, and of each file size to the
// smallest, are printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "bench/support/bench_main.h"
#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "runtime/core/errors.h"

namespace {

constexpr int32_t SCAN_FILE_RECORDS = 20000;
constexpr int READS = 1000;
constexpr int32_t START_ID = 5000;  // the scan starts well inside the file

// Composes great-grandchild record number i in the GT1 buffer.
void compose(int32_t i) {
    GT1.PARENTID = i / 64;
    GT1.CHILDID = i / 16 % 4;
    GT1.GRANDCHILDID = i / 4 % 4;
    GT1.GREATGRANDCHILDID = i % 4;
    GT1.STRING = 'P' + std::to_string(i);
}

bool fill(int32_t records) {
    if (rt_file_create(GREAT1) != 0 || rt_file_open(GREAT1, ENSUREOPEN_ACCESS_MODE) != 0)
        return false;
    rt_file_begin_batch(GREAT1);
    for (int32_t i = 0; i < records; ++i) {
        compose(i);
        rt_file_append(GREAT1);
    }
    rt_file_rebuild_keys(GREAT1);
    rt_file_end_batch(GREAT1);
    return rt_error_code() == 0 && rt_file_close(GREAT1) == 0;
}

void BM_AppendBatchWithKeyRebuild(benchmark::State& state) {
    for (auto _ : state) {
        if (!fill(1316))
            state.SkipWithError(rt_error_text().c_str());
    }
    state.SetItemsProcessed(state.iterations() * 1316);
}
BENCHMARK(BM_AppendBatchWithKeyRebuild)->Unit(benchmark::kMillisecond);

// Read/write, others denied nothing: a shared lock.
constexpr int SHARED_ACCESS_MODE = rt::ACCESS_READ_WRITE | rt::DENY_NONE;

// The driver: position at the start key, read READS records forward.
void BM_DriverKeySetAndRead(benchmark::State& state) {
    const bool quickscan = state.range(0) != 0;
    const int access_mode = state.range(1) != 0 ? SHARED_ACCESS_MODE : ENSUREOPEN_ACCESS_MODE;
    if (!fill(SCAN_FILE_RECORDS) || rt_file_open(GREAT1, access_mode) != 0) {
        state.SkipWithError(rt_error_text().c_str());
        return;
    }
    rt_file_send(GREAT1, quickscan ? "QUICKSCAN=on" : "QUICKSCAN=off");
    for (auto _ : state) {
        compose(START_ID);
        rt_key_set(GT1_IDKEY);
        for (int i = 0; i < READS; ++i) {
            if (rt_file_next(GREAT1) != 0)
                state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(GT1.GREATGRANDCHILDID);
    }
    rt_file_close(GREAT1);
    state.SetItemsProcessed(state.iterations() * READS);
}
BENCHMARK(BM_DriverKeySetAndRead)
    ->ArgNames({"quickscan", "shared"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// Plain SQLite: the same seek and the same reads into the same buffer, either
// as one streamed statement or as one LIMIT 1 seek per record.
void BM_PlainSqliteKeySeekAndRead(benchmark::State& state) {
    const bool streamed = state.range(0) != 0;
    if (!fill(SCAN_FILE_RECORDS)) {
        state.SkipWithError(rt_error_text().c_str());
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2("GREAT1.db", &db, SQLITE_OPEN_READWRITE, nullptr);
    // One read transaction for the whole run, as the driver holds one.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::string sql =
        "SELECT recno, PARENTID, CHILDID, GRANDCHILDID, GREATGRANDCHILDID, STRING FROM records "
        "WHERE (PARENTID, CHILDID, GRANDCHILDID, GREATGRANDCHILDID, recno) " +
        std::string(streamed ? ">=" : ">") +
        " (?, ?, ?, ?, ?) ORDER BY PARENTID, CHILDID, GRANDCHILDID, GREATGRANDCHILDID, recno" +
        (streamed ? "" : " LIMIT 1");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    auto read_row = [&] {
        GT1.PARENTID = sqlite3_column_int(stmt, 1);
        GT1.CHILDID = sqlite3_column_int(stmt, 2);
        GT1.GRANDCHILDID = sqlite3_column_int(stmt, 3);
        GT1.GREATGRANDCHILDID = sqlite3_column_int(stmt, 4);
        GT1.STRING = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 5));
    };
    auto bind_from_buffer = [&](int64_t recno) {
        sqlite3_bind_int(stmt, 1, GT1.PARENTID);
        sqlite3_bind_int(stmt, 2, GT1.CHILDID);
        sqlite3_bind_int(stmt, 3, GT1.GRANDCHILDID);
        sqlite3_bind_int(stmt, 4, GT1.GREATGRANDCHILDID);
        sqlite3_bind_int64(stmt, 5, recno);
    };
    for (auto _ : state) {
        compose(START_ID);
        int64_t recno = INT64_MIN;
        for (int i = 0; i < READS; ++i) {
            if (!streamed || i == 0)
                bind_from_buffer(recno);
            if (sqlite3_step(stmt) != SQLITE_ROW)
                state.SkipWithError("read failed");
            recno = sqlite3_column_int64(stmt, 0);
            read_row();
            if (!streamed)
                sqlite3_reset(stmt);
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(GT1.GREATGRANDCHILDID);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * READS);
}
BENCHMARK(BM_PlainSqliteKeySeekAndRead)
    ->ArgName("streamed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// A parent file of that many records, made once and kept aside under its own
// name; it is PARENT.db while its run lasts.
std::string parent_file_of(int64_t records) {
    std::string kept = "parents-" + std::to_string(records) + ".db";
    if (std::filesystem::exists(kept))
        return kept;
    if (rt_file_create(PARENT) != 0 || rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) != 0)
        return {};
    rt_file_begin_batch(PARENT);
    for (int64_t i = 1; i <= records; ++i) {
        PAR.PARENTID = static_cast<int32_t>(i);
        PAR.STRING = 'P' + std::to_string(i);
        rt_file_append(PARENT);
    }
    rt_file_end_batch(PARENT);
    if (rt_error_code() != 0 || rt_file_close(PARENT) != 0)
        return {};
    std::filesystem::rename("PARENT.db", kept);
    return kept;
}

// One open and close of the file as the program opens it.
void BM_OpenAndClose(benchmark::State& state) {
    const std::string kept = parent_file_of(state.range(0));
    if (kept.empty()) {
        state.SkipWithError(rt_error_text().c_str());
        return;
    }
    std::filesystem::rename(kept, "PARENT.db");
    for (auto _ : state) {
        if (rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) != 0 || rt_file_close(PARENT) != 0)
            state.SkipWithError(rt_error_text().c_str());
    }
    std::filesystem::rename("PARENT.db", kept);
    state.SetLabel("open of " + std::to_string(state.range(0)));
}
BENCHMARK(BM_OpenAndClose)
    ->ArgName("records")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The driver's reads against the plain statements doing the same work: both
// streamed forms against one streamed statement, the single seeks against one
// LIMIT 1 seek per record; and the open of each file size against the smallest.
int main(int argc, char** argv) {
    return bench_support::run_benchmarks(
        argc, argv,
        {.name = "bench-files",
         .ratios = {{"driver, QUICKSCAN on / plain SQLite, streamed",
                     "BM_DriverKeySetAndRead/quickscan:1/shared:0",
                     "BM_PlainSqliteKeySeekAndRead/streamed:1"},
                    {"driver, QUICKSCAN off, locked exclusively / plain SQLite, streamed",
                     "BM_DriverKeySetAndRead/quickscan:0/shared:0",
                     "BM_PlainSqliteKeySeekAndRead/streamed:1"},
                    {"driver, single seeks under a shared lock (each its own transaction) / plain "
                     "SQLite, a seek per record",
                     "BM_DriverKeySetAndRead/quickscan:0/shared:1",
                     "BM_PlainSqliteKeySeekAndRead/streamed:0"},
                    {"open, 10^5 / 10^3 records", "open of 100000", "open of 1000"},
                    {"open, 10^6 / 10^3 records", "open of 1000000", "open of 1000"}}});
}
