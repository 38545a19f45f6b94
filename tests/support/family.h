// The sample family as tests and benchmarks write it and expect it.
//
// A record is given by its id path, whose length is its generation: {p} a
// parent, {p, c} a child, {p, c, g} a grandchild, {p, c, g, t} a
// great-grandchild. The generated family has every path of ids from 1 to 4 in
// every file, each record labelled "P1", "P1C2", "P1C2G3", "P1C2G3T4".
//
// The writers work through the file driver in the current working directory,
// each file in one batch, and close the files they wrote. They use no test
// framework: each gives an empty text when everything was written, else what
// failed ("CHILD1: append gave 90"), which a test asserts empty and a
// benchmark reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/files/files.h"

namespace testing_support {

using Path = std::vector<int32_t>;

struct Record {
    Path ids;
    std::string text;  // STRING; the driver stores it blank-padded to 10
    bool operator==(const Record&) const = default;
};

// How many id fields the file's records have: 1 for PARENT ... 4 for GREAT1.
int generation_of(const rt::FileDecl& file);

// The label of a record of the generated family: "P1", "P1C2", "P1C2G3", "P1C2G3T4".
std::string family_text(const Path& ids);

// The generated family's records of one generation (1 to 4), in key order,
// which is also the order in which the generator appends them; each STRING
// blank-padded to 10 characters as a file stores it.
std::vector<Record> family(int generation);

// Creates the file anew holding `count` records, record(n) giving record n
// (from 0) just before it is appended; for files too large to hold in memory.
[[nodiscard]] std::string write_generated(rt::FileDecl& file, int64_t count,
                                          const std::function<Record(int64_t)>& record);

// Creates the file anew holding exactly these records, appended in this order.
[[nodiscard]] std::string write_records(rt::FileDecl& file, const std::vector<Record>& records);

// Appends these records to the existing file.
[[nodiscard]] std::string append_records(rt::FileDecl& file, const std::vector<Record>& records);

// All eleven files created anew holding the generated family: 1316 records.
[[nodiscard]] std::string write_family();

// PARENT created anew holding one parent per id, in this order of appending,
// each with STRING "P" and its id.
[[nodiscard]] std::string write_parents(const std::vector<int32_t>& ids);

// Opens the seven files the browse reads, with the program's access mode.
[[nodiscard]] std::string open_browse_files();

// Closes all eleven files; closing a file that is not open is harmless.
void close_all_files();

}  // namespace testing_support
