#include "tests/reliability/family_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/gendata/gendata_fixture.h"
#include "tests/reliability/told_messages.h"

namespace reliability {

Inspection inspect(rt::FileDecl& file) {
    Inspection inspection;
    if (!std::filesystem::exists(rt_file_name(file)))
        return inspection;
    inspection.open_code = rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
    int code = inspection.open_code;
    if (code == rt::RT_KEY_INVALID) {
        EXPECT_EQ(rt_file_rebuild_keys(file), rt::RT_OK) << file.label << rt_driver_error_text();
        code = rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
    }
    if (code != rt::RT_OK) {
        inspection.contents = Contents::Unopenable;
        return inspection;
    }
    const std::vector<gendata_test::StoredRecord> records = gendata_test::read_file(file);
    rt_file_close(file);
    inspection.records = records.size();
    const int generation = static_cast<int>(file.fields.size()) - 1;
    inspection.contents = records.empty() ? Contents::Empty
                          : records == gendata_test::expected_records(generation)
                              ? Contents::Complete
                              : Contents::Partial;
    return inspection;
}

std::string describe(const Inspection& inspection) {
    static const char* const NAMES[] = {"missing", "unopenable", "empty", "complete", "partial"};
    return std::string(NAMES[static_cast<int>(inspection.contents)]) + ", opened with " +
           std::to_string(inspection.open_code) + ", " + std::to_string(inspection.records) +
           " records";
}

FolderBytes data_file_bytes() {
    FolderBytes bytes;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() != ".db")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        bytes[entry.path().filename().string()] = content.str();
    }
    return bytes;
}

void expect_complete_family() {
    for (rt::FileDecl* file : ALL_FILES) {
        const Inspection seen = inspect(*file);
        EXPECT_EQ(seen.contents, Contents::Complete) << file->label << ": " << describe(seen);
    }
}

int stored_rows(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const std::string sql = "SELECT count(*) FROM \"" + table + "\"";
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::stoi(values[0]);
                return 0;
            },
            &count, nullptr);
    }
    sqlite3_close(db);
    return count;
}

void generate_family() {
    const testing_support::ChildResult run = run_program(GENDATA);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_TRUE(told_captions(run.standard_error).empty()) << run.standard_error;
}

}  // namespace reliability
