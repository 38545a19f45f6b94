// The fixture of the data generator's tests: a ProgramTest
// (tests/support/program_test.h), whose recorded messages hold rt_stop's
// reports too. The files are read back with read_file and compared with
// expected_records (tests/support/stored_files.h).
#pragma once

#include "tests/support/program_test.h"
#include "tests/support/stored_files.h"

namespace gendata_test {

using namespace testing_support;

class GenDataTest : public ProgramTest {};

}  // namespace gendata_test
