// Data files for the lineage-tree tests and benchmarks, written through the
// file driver into the current working directory.
//
// A record is given by its id path, whose length is its generation: {p} a
// parent, {p, c} a child, {p, c, g} a grandchild, {p, c, g, t} a
// great-grandchild; the file's declaration must have that many id fields.
// After each call here the files it wrote are closed again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/files.h"

namespace trees_test {

using Path = std::vector<int32_t>;

struct Record {
    Path ids;
    std::string text;  // STRING; the driver stores it blank-padded to 10
};

// The label the generator gives a record: "P1", "P1C2", "P1C2G3", "P1C2G3T4".
std::string family_text(const Path& ids);

// The generated family's records of a generation (1 to 4): every path of ids
// from 1 to 4, in key order, each labelled by family_text.
std::vector<Record> family(int generation);

// Creates the file anew holding exactly these records, in this order of
// appending, in one batch.
void write_file(rt::FileDecl& file, const std::vector<Record>& records);

// Appends to an existing file, closed before and after, in one batch.
void append_file(rt::FileDecl& file, const std::vector<Record>& records);

// All eleven files filled with the generated family: 1316 records.
void write_family();

// A small family in both trees' files: parent 1 with child (1,1) without
// grandchildren, child (1,2) with grandchild (1,2,1) and its one
// great-grandchild (1,2,1,1), child (1,3) with grandchild (1,3,1).
void write_small_family();

// All eleven files created empty.
void write_empty_files();

// Stores a STRING into the file's record with these ids directly in its
// database, as another program could. The file must be closed.
void store_string(const rt::FileDecl& file, const Path& ids, const std::string& text);

// Deletes the file's record with these ids directly in its database.
void delete_record(const rt::FileDecl& file, const Path& ids);

// Stores a STRING longer than its field, as a damaged or foreign file could
// hold; the driver then reports a read error for that record.
void damage_record(const rt::FileDecl& file, const Path& ids);

// Opens the seven files the trees read and PARENT (mode 0x22).
void open_browse_files();

// Closes all eleven files; closing a file that is not open is harmless.
void close_all_files();

}  // namespace trees_test
