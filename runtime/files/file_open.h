// Opening a data file's state (internal): shared by opening, rebuilding the
// keys of a closed file, and the switch's reopening of its members.
#pragma once

#include <memory>
#include <string>

#include "runtime/files/file_state.h"
#include "runtime/files/files.h"
#include "runtime/files/result.h"

namespace rt::files {

// The file's name in the working directory: its label and ".db".
std::string data_file_path(const FileDecl& file);

// Opens the file's database for the access mode and checks it against the
// declaration. Gives RT_OK with state set, or the failure's code with state
// null (RT_BAD_REQUEST for a declaration that cannot be stored). With accept_bad_keys a file whose
// only fault is its key indexes opens too (to rebuild them); the code is then RT_OK as well.
[[nodiscard]] Result open_state(FileDecl& file, int access_mode, bool accept_bad_keys,
                                std::unique_ptr<FileState>& state);

}  // namespace rt::files
