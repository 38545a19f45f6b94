// A small data file for the driver's tests, declared the way the program
// declares its files: SAMPLE (prefix SMP) with ID, SUB (Long) and NAME (text
// of 6), key IDKEY over (ID, SUB), stored as SAMPLE.db.
//
// The standard contents, in append order (record numbers 1..6):
//   1 (2,1,"b1")  2 (1,1,"a1")  3 (2,1,"b1dup")  4 (3,5,"c5")  5 (1,2,"a2")  6 (5,0,"e0")
// so IDKEY order is a1, a2, b1, b1dup (equal key, later record), c5, e0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/values.h"
#include "runtime/files/files.h"
#include "tests/support/stored_files.h"
#include "tests/support/temp_dir.h"

namespace files_test {

struct SampleRecord {
    int32_t ID = 0;
    int32_t SUB = 0;
    rt::FixedText<6> NAME;
};

struct SampleRow {
    int32_t id;
    int32_t sub;
    const char* name;
};

// The standard contents, in append order.
extern const std::vector<SampleRow> SAMPLE_ROWS;
// The NAMEs of the standard contents in IDKEY order.
extern const std::vector<std::string> SAMPLE_KEY_ORDER;

// The mode the tests open the file with: read and write, write denied to
// others, as a program opens the data files it changes. Its lock is exclusive,
// so any second opener is refused.
inline constexpr int SAMPLE_OPEN_MODE = rt::ACCESS_READ_WRITE | rt::DENY_WRITE;

// A declaration over its own record buffer. With extra_field the layout has a
// fourth field (a different layout under the same label); label changes the
// file's name.
struct SampleFile {
    explicit SampleFile(const char* label = "SAMPLE", bool extra_field = false);

    SampleRecord SMP;
    int32_t EXTRA = 0;
    rt::FileDecl file;
    rt::KeyDecl IDKEY;
    rt::ViewDecl view;

    std::string path() const { return file.label + ".db"; }
    // Puts the row into the record buffer.
    void compose(const SampleRow& row);
};

// Creates the file and appends the rows in one batch; asserts success and
// leaves the file closed.
void write_sample(SampleFile& sample, const std::vector<SampleRow>& rows);

// A fixture whose every test starts in a fresh working directory with the
// standard contents written to sample_'s file, which is closed.
class SampleTest : public testing_support::TempDirTest {
  protected:
    void SetUp() override;

    SampleFile sample_;
};

// How an open file's reads run: a shared lock (read/write, deny none)
// reads by single seeks unless QUICKSCAN is on; an exclusive lock
// (SAMPLE_OPEN_MODE) streams either way.
struct ReadMode {
    const char* name;  // a test-name suffix
    int access_mode;
    bool quickscan;
};
extern const std::vector<ReadMode> READ_MODES;

// Opens the file in the mode; gives the code of the open or of the option.
int open_in(SampleFile& sample, const ReadMode& mode);

// Reads the whole file in IDKEY order from the start and gives the NAMEs (the
// file must be open); stops at the first failure, whose code goes to *code.
std::vector<std::string> read_all(SampleFile& sample, int* code = nullptr);

// A file's bytes, to prove that a failed open wrote nothing; SQL run on the
// database as another program would (tests/support/stored_files.h).
using testing_support::file_bytes;
using testing_support::run_sql;
using testing_support::write_bytes;

}  // namespace files_test
