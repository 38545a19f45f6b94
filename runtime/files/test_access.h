// What tests may see of an open file beyond the driver's public calls, so that
// no test reads the driver's internal state.
//
// For tests only: the program never links rt_files_test_access. A test damages
// or changes a stored file through the open file's own connection (the file is
// locked exclusively, so another connection could not write it) and checks an
// option's state without changing it.
#pragma once

#include "runtime/files/files.h"

struct sqlite3;

namespace rt::files::test_access {

// The open file's database connection; null when the file is closed.
sqlite3* connection(const FileDecl& file);
// Whether QUICKSCAN is on for the open file; false when the file is closed.
bool quickscan_on(const FileDecl& file);

}  // namespace rt::files::test_access
