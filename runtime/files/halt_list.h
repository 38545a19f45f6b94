// The files this process holds open, so that rt_halt can close them.
#pragma once

#include "runtime/files/files.h"

namespace rt::files {

// Records an open file. The first call registers the halt clean-up, which
// closes every file still recorded (an unfinished batch is rolled back).
void remember_open(FileDecl& file);
// Forgets a file that is being closed; nothing when it was not recorded.
void forget_open(FileDecl& file);

}  // namespace rt::files
