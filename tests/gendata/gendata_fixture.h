// Shared pieces of the data generator's tests.
//
// GenDataTest runs each test in a fresh working directory with message boxes
// answered OK and every request recorded (rt_stop's reports among them); it
// closes every data file at the end, so no test inherits another's open files.
//
// read_file reads a data file through the driver in key order and gives each
// record's ids, STRING and record number; expected_records gives what one run
// must leave in a file of the given generation (1 parent ... 4 great-grandchild).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/files.h"
#include "runtime/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace gendata_test {

struct StoredRecord {
    std::vector<int32_t> ids;
    std::string text;    // STRING with its padding
    long long number{};  // record number, from the record's position string

    bool operator==(const StoredRecord& other) const {
        return ids == other.ids && text == other.text;
    }
};

class GenDataTest : public testing_support::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of every message box shown since SetUp (or the last clear).
    std::vector<std::string> reports;
};

// Reads every record of the open file in key order. A read that ends with
// another code than "no record available" fails the calling test.
std::vector<StoredRecord> read_file(rt::FileDecl& file);

// The records one run leaves in a file with `generation` id fields, in the
// order they are appended, each STRING blank-padded to 10 characters.
std::vector<StoredRecord> expected_records(int generation);

}  // namespace gendata_test
