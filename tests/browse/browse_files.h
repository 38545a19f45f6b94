// Data files for the browse tests, written through the file driver into the
// current working directory, each closed again afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/files.h"

namespace browse_test {

// PARENT holding one record per id, in the order given; STRING is "P" and the id.
void write_parents(const std::vector<int32_t>& ids);

// The seven files the browse reads, holding the generated family: parents 1
// to 4, and below every record four records of each file of the next level.
void write_family();

// Runs SQL on a data file's database: on its own connection while the file
// is open in this process, else as another program could.
void run_sql(rt::FileDecl& file, const std::string& sql);

}  // namespace browse_test
