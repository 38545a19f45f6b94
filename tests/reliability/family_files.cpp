/*
 * Judges data files by the records they give back, compared with what their generation should
 * hold. A key that had to be rebuilt shows only in open_code, so such a file still passes
 * expect_complete_family. The generator runs in a child, while inspections open the files in the
 * calling process.
 */
#include "tests/reliability/family_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/reliability/told_messages.h"
#include "tests/support/stored_files.h"

namespace reliability {

Inspection inspect(rt::FileDecl& file) {
    Inspection inspection;
    // A missing file keeps open_code 0 although nothing was opened, so contents must be checked
    // too.
    if (!std::filesystem::exists(rt_file_name(file)))
        return inspection;
    inspection.open_code = rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
    int code = inspection.open_code;
    if (code == rt::RT_KEY_INVALID) {
        EXPECT_EQ(rt_file_rebuild_keys(file), rt::RT_OK) << file.label << rt_driver_error_text();
        code = rt_file_open(file, ENSUREOPEN_ACCESS_MODE);
    }
    if (code != rt::RT_OK) {
        inspection.contents = Contents::UNOPENABLE;
        return inspection;
    }
    const std::vector<testing_support::StoredRecord> records = testing_support::read_file(file);
    rt_file_close(file);
    inspection.records = records.size();
    // Four id fields and the text make 5 fields, hence generation 4.
    const int generation = static_cast<int>(file.fields.size()) - 1;
    // Vectors compare in order, so a missing, extra or misplaced record gives PARTIAL.
    inspection.contents = records.empty() ? Contents::EMPTY
                          : records == testing_support::expected_records(generation)
                              ? Contents::COMPLETE
                              : Contents::PARTIAL;
    return inspection;
}

std::string describe(const Inspection& inspection) {
    // Indexed by the enum's value, so the order must match Contents: COMPLETE is 3, "complete".
    static const char* const NAMES[] = {"missing", "unopenable", "empty", "complete", "partial"};
    return std::string(NAMES[static_cast<int>(inspection.contents)]) + ", opened with " +
           std::to_string(inspection.open_code) + ", " + std::to_string(inspection.records) +
           " records";
}

void expect_complete_family() {
    for (rt::FileDecl* file : ALL_FILES) {
        const Inspection seen = inspect(*file);
        EXPECT_EQ(seen.contents, Contents::COMPLETE) << file->label << ": " << describe(seen);
    }
}

void generate_family() {
    const testing_support::ChildResult run = run_program(GENDATA);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_TRUE(told_captions(run.standard_error).empty()) << run.standard_error;
}

}  // namespace reliability
