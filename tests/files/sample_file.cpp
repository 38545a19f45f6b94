/*
 * Supplies the tests with a declared data file, fixed rows to fill it and helpers to open and read
 * it. The constructor ties file, key and view to the object's own record buffer, so compose fills
 * that buffer and rt_file_append stores it. SetUp moves to a fresh folder, then write_sample
 * creates, opens, fills and closes the file. A test has to open it again before read_all can walk
 * it by key.
 */
#include "tests/files/sample_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/core/errors.h"

namespace files_test {

const std::vector<SampleRow> SAMPLE_ROWS = {{2, 1, "b1"}, {1, 1, "a1"}, {2, 1, "b1dup"},
                                            {3, 5, "c5"}, {1, 2, "a2"}, {5, 0, "e0"}};
// Written out by hand, so it must be changed together with SAMPLE_ROWS.
const std::vector<std::string> SAMPLE_KEY_ORDER = {"a1", "a2", "b1", "b1dup", "c5", "e0"};

constexpr int SHARED = rt::ACCESS_READ_WRITE | rt::DENY_NONE;

const std::vector<ReadMode> READ_MODES = {{"Seeks", SHARED, false},
                                          {"SharedQuickscan", SHARED, true},
                                          {"Exclusive", SAMPLE_OPEN_MODE, false},
                                          {"ExclusiveQuickscan", SAMPLE_OPEN_MODE, true}};

int open_in(SampleFile& sample, const ReadMode& mode) {
    if (rt_file_open(sample.file, mode.access_mode) != 0)
        return rt_error_code();
    // The option goes to an open file; a closed one would answer RT_NOT_OPEN.
    if (mode.quickscan)
        rt_file_send(sample.file, "QUICKSCAN=on");
    return rt_error_code();
}

// The key parts 0 and 1 are indexes into file.fields, that is ID and SUB. The declarations hold
// addresses inside this object, so a copy would still point at the original's buffer.
SampleFile::SampleFile(const char* label, bool extra_field)
    : IDKEY{&file, "IDKEY", {0, 1}}, view(&file, &IDKEY) {
    file.label = label;
    file.prefix = "SMP";
    file.fields = {{"ID", rt::FieldType::LONG, 4, &SMP.ID},
                   {"SUB", rt::FieldType::LONG, 4, &SMP.SUB},
                   {"NAME", rt::FieldType::TEXT, 6, SMP.NAME.data()}};
    // Added last, so the key's indexes stay valid.
    if (extra_field)
        file.fields.push_back({"EXTRA", rt::FieldType::LONG, 4, &EXTRA});
    file.keys = {&IDKEY};
}

void SampleFile::compose(const SampleRow& row) {
    SMP.ID = row.id;
    SMP.SUB = row.sub;
    SMP.NAME = row.name;
}

// A failed ASSERT returns from this function alone; the caller runs on with the test marked as
// failed.
void write_sample(SampleFile& sample, const std::vector<SampleRow>& rows) {
    ASSERT_EQ(rt_file_create(sample.file), 0) << rt_error_text();
    ASSERT_EQ(rt_file_open(sample.file, SAMPLE_OPEN_MODE), 0) << rt_error_text();
    ASSERT_EQ(rt_file_begin_batch(sample.file), 0);
    for (const SampleRow& row : rows) {
        sample.compose(row);
        ASSERT_EQ(rt_file_append(sample.file), 0) << rt_driver_error_text();
    }
    ASSERT_EQ(rt_file_end_batch(sample.file), 0);
    ASSERT_EQ(rt_file_close(sample.file), 0);
}

void SampleTest::SetUp() {
    // Must come first, as the file's path is relative to the working directory.
    TempDirTest::SetUp();
    write_sample(sample_, SAMPLE_ROWS);
}

std::vector<std::string> read_all(SampleFile& sample, int* code) {
    std::vector<std::string> names;
    int last = rt_file_set(sample.file, sample.IDKEY);
    while (last == 0) {
        last = rt_file_next(sample.file);
        if (last == 0)
            names.emplace_back(sample.SMP.NAME.clipped());
    }
    // The loop ends on a nonzero code, so a complete read gives RT_NO_RECORD here, not 0.
    if (code != nullptr)
        *code = last;
    return names;
}

}  // namespace files_test
