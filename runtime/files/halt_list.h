// The files this process holds open, so that rt_halt can close them.
#pragma once

#include <vector>

#include "runtime/files/files.h"

namespace rt::files {

// Records an open file. The first call registers the halt clean-up, which
// closes every file still recorded (an unfinished batch is rolled back).
void remember_open(FileDecl& file);
// Forgets a file that is being closed; nothing when it was not recorded.
void forget_open(FileDecl& file);
// The files recorded open now, in the order they were opened.
const std::vector<FileDecl*>& open_files();

}  // namespace rt::files
