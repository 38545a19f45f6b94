// The files SQLite keeps beside a database, which are part of the data file.
//
// SQLite plays back a hot rollback journal before it reads a byte (and deletes
// the super-journal that such a journal names, wherever that is), and uses
// any write-ahead log it finds. So what lies beside a data file is looked at
// before SQLite opens it, without following links. The program only ever
// leaves one thing there: the rollback journal of a batch cut short by a
// crash. Anything else is not ours.
#pragma once

#include <cstdint>
#include <string>

namespace rt::files {

// The names SQLite gives the files beside "<path>": "<path>" and a suffix.
inline constexpr const char* SIDECAR_SUFFIXES[] = {"-journal", "-wal", "-shm"};

// Looks at the sidecars of path, whose database pages are page_size bytes.
// Gives RT_OK when there are none, or when the only one is a crash's journal:
// a regular file (not a link) that SQLite does not take for hot (empty, or
// its first byte zero: nothing is played back), or a hot rollback journal
// with this page size and a sane header that names no super-journal and
// restores page 1 only as a data file's first page (SQLite's header, the same
// page size, rollback-journal format bytes). Then hot tells whether SQLite
// will play it back. Gives RT_FILE_INVALID for any other journal and for any
// -wal or -shm; another code when the folder cannot be read. Changes nothing.
[[nodiscard]] int inspect_sidecars(const std::string& path, uint32_t page_size, bool& hot);

}  // namespace rt::files
