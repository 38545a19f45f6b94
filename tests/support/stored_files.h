// Data files read back, and changed behind the program's back, in tests.
//
// read_file reads a data file through the driver in key order; a read that
// ends with another code than "no record available" fails the calling test.
// expected_records is what one run of the generator leaves in a file.
//
// run_sql changes a file as another program could; a statement that fails
// fails the calling test. The other readers look at the bytes and rows
// stored, outside the driver.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "runtime/files/files.h"
#include "tests/support/family.h"

namespace testing_support {

struct StoredRecord {
    std::vector<int32_t> ids;
    std::string text;    // STRING with its padding
    long long number{};  // record number, from the record's position string

    bool operator==(const StoredRecord& other) const {
        return ids == other.ids && text == other.text;
    }
};

// Every record of the open file in key order.
std::vector<StoredRecord> read_file(rt::FileDecl& file);

// The records one run of the generator leaves in a file with `generation` id
// fields, in the order they are appended: the generated family.
std::vector<StoredRecord> expected_records(int generation);

using SqlValue = std::variant<int64_t, std::string>;

// Runs SQL on the database at path on a connection of its own, binding the
// values to its parameters in order; gives the number of rows it changed.
int run_sql(const std::string& path, const std::string& sql,
            const std::vector<SqlValue>& values = {});

// Runs SQL on a data file's database: on the file's own connection while it
// is open in this process (an open file is held against every other writer,
// so this is the change the program itself could make), else as another
// program could.
void run_sql(rt::FileDecl& file, const std::string& sql);

// The bytes of a file; empty when it cannot be read.
std::string file_bytes(const std::string& path);
// Replaces a file's bytes.
void write_bytes(const std::string& path, const std::string& bytes);

// Every data file of the working directory and every file beside one (its
// journal, log or shared-memory file) by name, with its bytes: what a failed
// operation must leave as it found it.
using FolderBytes = std::map<std::string, std::string>;
FolderBytes data_file_bytes();
// Every regular file of the working directory, whatever its name.
FolderBytes folder_bytes();
// Empties the working directory and writes back the files of a snapshot.
void put_back(const FolderBytes& folder);

// The rows of a table of a database file, counted on a connection of its own
// as another program would: what is stored for good. -1 when it cannot be read.
int stored_rows(const std::string& path, const std::string& table = "records");

}  // namespace testing_support
