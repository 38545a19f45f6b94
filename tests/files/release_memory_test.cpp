// Giving the open files' page cache back: most of what reading a file added
// to the driver's memory goes, and a sequence read across the release goes
// on where it was, every record once, in key order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "tests/files/sample_file.h"

namespace files_test {
namespace {

using ReleaseMemoryTest = testing_support::TempDirTest;

constexpr int32_t RECORDS = 20'000;

// Reads `count` records forward in IDKEY order, checking each follows the last.
void read_on(SampleFile& s, int count, int32_t& last) {
    for (int n = 0; n < count; ++n) {
        ASSERT_EQ(rt_file_next(s.file), rt::RT_OK);
        ASSERT_EQ(s.SMP.ID, last + 1);
        last = s.SMP.ID;
    }
}

TEST_F(ReleaseMemoryTest, TheCacheGoesAndASequenceGoesOn) {
    SampleFile s;
    std::vector<SampleRow> rows;
    for (int32_t id = 1; id <= RECORDS; ++id) rows.push_back({id, 0, "x"});
    write_sample(s, rows);
    ASSERT_EQ(rt_file_open(s.file, SAMPLE_OPEN_MODE), rt::RT_OK);
    ASSERT_EQ(rt_file_set(s.file, s.IDKEY), rt::RT_OK);
    const long long before = rt_files_memory_used();
    int32_t last = 0;
    read_on(s, RECORDS / 2, last);
    const long long grown = rt_files_memory_used() - before;
    ASSERT_GT(grown, 0) << "reading fills the cache";
    EXPECT_EQ(rt_files_release_memory(), rt::RT_OK);
    EXPECT_EQ(rt_error_code(), rt::RT_OK);
    EXPECT_LT(rt_files_memory_used() - before, grown / 10);
    read_on(s, RECORDS / 2, last);
    EXPECT_EQ(rt_file_next(s.file), rt::RT_NO_RECORD);
    EXPECT_EQ(rt_file_close(s.file), rt::RT_OK);
}

}  // namespace
}  // namespace files_test
