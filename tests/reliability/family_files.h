// What a data file holds after something went wrong while it was written.
//
// inspect opens the file as the program would (ENSUREOPEN_ACCESS_MODE); when the
// open calls the key invalid, it rebuilds the key and opens again, as
// ENSUREOPEN does after the user agrees. It reads every record in key order;
// a read that fails on a record fails the calling test. It closes the file.
//
// A generated file is either as a new empty file (EMPTY), as one full run of
// the generator leaves it (COMPLETE) or something else (PARTIAL: half a
// batch, which must never be seen).
#pragma once

#include <string>

#include "runtime/files/files.h"
#include "tests/support/stored_files.h"

namespace reliability {

enum class Contents { MISSING, UNOPENABLE, EMPTY, COMPLETE, PARTIAL };

struct Inspection {
    int open_code = 0;  // of the first open
    Contents contents = Contents::MISSING;
    std::size_t records = 0;
};

Inspection inspect(rt::FileDecl& file);

std::string describe(const Inspection& inspection);

using testing_support::data_file_bytes;
using testing_support::FolderBytes;
using testing_support::stored_rows;

// Every file of the generator holds the whole family, read as inspect reads.
void expect_complete_family();

// Runs the generator to its end in a child process, as one run of the
// program would, and expects it to show no message. In a child, so that this
// process shows no window (CMakeLists.txt of this folder says why).
void generate_family();

}  // namespace reliability
