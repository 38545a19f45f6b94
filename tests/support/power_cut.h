// What a power cut may leave of a folder: rebuilt from the folder's files
// before a run and the calls the run made in it (kill_at_change.h), under
// two models of what reaches the disk.
//
//   ORDERED        - the folder's changes (creates, renames, removals) reach
//                    the disk in the order they were made: those since the
//                    folder's last sync are kept up to some point. A file's
//                    data written since its last sync is kept or lost page
//                    by page (4096 bytes), or the file is cut at a size it
//                    had since then.
//   POSIX_MINIMUM  - only what a sync promises: of the folder's changes since
//                    its last sync any subset is kept (in their order, those
//                    that still apply); data as above.
//
// for_each_cut_state walks every cut point (after each call) and gives
// states_per_cut states of it (one after a call that only writes data), as
// the folder's files by name with a line that says which choices made them.
// The states, counted over all cut points, take turns: one with everything
// the run did on the disk, one with only what was synced, one drawn with the
// random source.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/kill_at_change.h"
#include "tests/support/stored_files.h"

namespace testing_support {

enum class PowerModel { ORDERED, POSIX_MINIMUM };

// The inode of each file of the working directory, for the calls' files.
std::map<std::string, uint64_t> inodes_now();

void for_each_cut_state(const FolderBytes& before, const std::map<std::string, uint64_t>& inodes,
                        const std::vector<FileCall>& calls, PowerModel model, int states_per_cut,
                        std::mt19937& random,
                        const std::function<void(const FolderBytes&, const std::string&)>& state);

// The folder's files as they stand once every call is on the disk, up to
// (not including) the first call that satisfies stop.
FolderBytes folder_before(const FolderBytes& before, const std::map<std::string, uint64_t>& inodes,
                          const std::vector<FileCall>& calls,
                          const std::function<bool(const FileCall&)>& stop);

}  // namespace testing_support
