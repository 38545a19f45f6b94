// Whole reads, whole writes and syncs of the driver's own files (a journal's
// recovery copies, the switch record), where SQLite does not do the I/O.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "runtime/files/result.h"

namespace rt::files {

// Writes length bytes at offset at, again after an interruption or a short
// write. Gives 0, or the system's error number (ENOSPC for a write that
// stores nothing).
[[nodiscard]] int write_all(int fd, const char* bytes, std::size_t length, off_t at);

// Reads up to size bytes at offset at into buffer, again after an
// interruption or a short read; got tells how many, fewer only at the end of
// the file. Gives 0, or the system's error number.
[[nodiscard]] int read_all(int fd, off_t at, char* buffer, std::size_t size, std::size_t& got);

// Syncs the data folder: its names are durable afterwards.
[[nodiscard]] Result sync_folder();
// Syncs the file named, following no link: its content is durable afterwards.
// Closing the descriptor it opens drops any POSIX lock this process holds on
// the file, so the file's connection must be closed by then.
[[nodiscard]] Result sync_file(const std::string& name);

}  // namespace rt::files
