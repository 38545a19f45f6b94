// Data files of the lineage-tree tests beyond the generated family
// (tests/support/family.h), written into the current working directory.
#pragma once

#include <string>

#include "runtime/files/files.h"
#include "tests/support/family.h"

namespace trees_test {

using namespace testing_support;

// A small family in both trees' files: parent 1 with child (1,1) without
// grandchildren, child (1,2) with grandchild (1,2,1) and its one
// great-grandchild (1,2,1,1), child (1,3) with grandchild (1,3,1). Gives an
// empty text when written, else what failed.
[[nodiscard]] std::string write_small_family();

// All eleven files created empty; as above.
[[nodiscard]] std::string write_empty_files();

// Stores a STRING into the file's record with these ids directly in its
// database, as another program could. The file must be closed.
void store_string(const rt::FileDecl& file, const Path& ids, const std::string& text);

// Deletes the file's record with these ids directly in its database.
void delete_record(const rt::FileDecl& file, const Path& ids);

// Stores a STRING longer than its field, as a damaged or foreign file could
// hold; the driver then reports a read error for that record.
void damage_record(const rt::FileDecl& file, const Path& ids);

}  // namespace trees_test
