// The fixture of the data generator's tests: a ProgramTest, so each test runs
// in a fresh working directory with message boxes answered OK and recorded
// (rt_stop's reports among them) and every data file closed at its end. The
// files are read back with read_file and compared with expected_records
// (tests/support/stored_files.h).
#pragma once

#include "tests/support/program_test.h"
#include "tests/support/stored_files.h"

namespace gendata_test {

using namespace testing_support;

class GenDataTest : public ProgramTest {};

}  // namespace gendata_test
