// The files SQLite keeps beside a database, which are part of the data file.
//
// SQLite plays back a hot rollback journal before it reads a byte (and deletes
// the super-journal that such a journal names, wherever that is), and uses
// any write-ahead log it finds. So what lies beside a data file is looked at
// before SQLite opens it, without following links, and a hot journal is
// played back on a private copy first (recovery.h). The program only ever
// leaves one thing there: the rollback journal of a batch cut short by a
// crash. Anything else is not ours.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/result.h"

namespace rt::files {

// The names SQLite gives the files beside "<path>": "<path>" and a suffix.
inline constexpr const char* SIDECAR_SUFFIXES[] = {"-journal", "-wal", "-shm"};

// The bytes of a rollback journal's first header that SQLite reads. A journal
// whose first byte is zero is one whose transaction ended.
inline constexpr std::size_t JOURNAL_HEADER_BYTES = 28;

// The bytes at the start of a data file that data_file_start reads.
inline constexpr std::size_t DATA_FILE_START_BYTES = 20;

// Whether bytes (DATA_FILE_START_BYTES of them, from the start of a file or
// of its first page) start a data file as the program writes it: SQLite's
// header string and the rollback-journal format versions. Sets page_size to
// the page size they state, either way.
bool data_file_start(const unsigned char* bytes, uint32_t& page_size);

// The name of path's rollback journal.
std::string journal_path(const std::string& path);

// Looks at the sidecars of path. Gives RT_OK when there are none, or when the
// only one is a rollback journal that is a regular file of the folder (not a
// link); then hot tells whether SQLite would play it back (its first byte is
// not zero), which recovery.h does on a copy first. Gives RT_FILE_INVALID for
// a journal that is not a regular file and for any -wal or -shm; another code
// when the folder cannot be read. Changes nothing.
[[nodiscard]] Result inspect_sidecars(const std::string& path, bool& hot);

// What SQLite does with a hot journal when it plays it back: it cuts the
// database to its page count before the change, then writes the page records
// of each segment in turn, up to the first record whose checksum or page
// number is wrong, skipping pages beyond that count.
struct JournalPlayback {
    uint32_t pages_before = 0;
    uint32_t pages_played = 0;
    // The content of every record of page 1 that is played, in order.
    std::vector<std::vector<unsigned char>> first_pages;
};

// Reads the hot journal open as fd, of size bytes, as SQLite would play it
// back into a database of page_size bytes a page. Gives false when it is not
// one the program may have left: no sane header of this page size, a
// super-journal named (the program never commits several files as one, and
// SQLite would delete the file such a name leads to, or drop the journal
// unplayed when there is none), or page 1 restored as anything but a data
// file's first page (SQLite's header, the same page size, rollback-journal
// format bytes). Reads only.
bool read_journal(int fd, off_t size, uint32_t page_size, JournalPlayback& playback);

// The change counter a data file's first page holds (header offset 24),
// which every committed transaction increments.
uint32_t change_counter(const unsigned char* first_page);

}  // namespace rt::files
