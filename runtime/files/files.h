// The file services: record files stored by the record file driver.
//
// A data file is declared by the program (FileDecl): its label, which is also
// its name in the current working directory ("PARENT" is stored as
// "PARENT.db"), its prefix, its fields in record order, each bound to a field
// of the program's record buffer, and its keys. Records move only through that
// buffer: reads fill it, writes take it.
//
// Every operation sets the runtime error code (runtime/core/errors.h) and
// returns it. Codes: RT_OK; RT_FILE_NOT_FOUND; RT_ACCESS_DENIED (another
// process holds the file, permission is refused, or a link leads nowhere that
// can be opened; rt_error_text names which); RT_NO_RECORD (a read
// went past either end; the record buffer is left as it was); RT_RECORD_NOT_FOUND
// (no record at a position); RT_BAD_RECORD (a stored value does not fit its
// field; a read error, the buffer is left as it was); RT_NOT_OPEN;
// RT_KEY_INVALID (the key index is missing, defined otherwise or damaged:
// rt_file_rebuild_keys mends it); RT_FILE_INVALID (not a data file of this
// declaration, files beside it that are not a crash's journal, or a damaged
// table);
// RT_ALREADY_OPEN; RT_BAD_REQUEST (an argument the operation cannot act on, or
// a declaration that cannot be stored: see valid_declaration in schema.h);
// RT_DRIVER_ERROR (any other storage failure, such as a full disk, with
// SQLite's message as the driver text and its extended result code).
// A failed operation changes neither the file nor the record buffer.
//
// Sequences. A file and each of its views has its own cursor, in one of these
// states:
//   AT_START   - after rt_file_set or opening: next reads the first record of
//                the key order, previous the last one (after opening, until
//                a key is chosen, records follow in record-number order).
//   AT_KEY     - after rt_key_set or rt_file_reset: next reads the first record
//                at or after the key value (and record number) it holds,
//                previous the last record before it.
//   ON_RECORD  - after a read or a re-get: next and previous continue from
//                that record. Only in this state is there a current record.
// Records with equal key values follow in record-number order. A read past
// either end gives RT_NO_RECORD, and a read of a bad value RT_BAD_RECORD; both
// leave the cursor and the buffer as they were. A view opens with the file's
// cursor as it stands when that cursor is in the view's order (so "close the
// view; rt_file_set or rt_key_set; open the view" positions it), else at the
// start; afterwards the two move independently, except that rt_file_set also
// puts every open view of the file at its start.
//
// Positions. A position string names one record: its record number in one
// fixed decimal form, the same whether taken on the file, a view or a key, so
// rt_file_reget on the file re-reads a record by a position from any of them.
// Comparison ignores trailing blanks (a 512-character field receives it padded).
//
// Access. The low bits of the DOS mode ask for read, write or both (the
// ACCESS_ values below); higher values are RT_BAD_REQUEST. DENY_NONE takes a
// shared lock, every other sharing mode an exclusive one: an open, create or
// rebuild of a file locked against it, by another process or through another
// declaration of the file, gets RT_ACCESS_DENIED and changes nothing; a second
// open of the same declaration gets RT_ALREADY_OPEN. Open files are registered
// so that rt_halt closes them; destroying an open declaration closes it.
//
// Batches. Everything written between rt_file_begin_batch and
// rt_file_end_batch is committed at the end as one atomic change; a crash, a
// halt or a close before that leaves the file as it was before the batch. A
// commit that fails (a full disk) gives its code and drops the batch whole.
//
// QUICKSCAN. rt_file_send(file, "QUICKSCAN=on") makes the reads of the file and
// its views stream from one open statement instead of seeking afresh at each
// read; "QUICKSCAN=off" returns to single seeks. A file locked exclusively
// streams either way. Results are the same.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The parts of a DOS open mode: one access, or'ed with one sharing mode.
inline constexpr int ACCESS_READ = 0x00;
inline constexpr int ACCESS_WRITE = 0x01;
inline constexpr int ACCESS_READ_WRITE = 0x02;
inline constexpr int DENY_ALL = 0x10;
inline constexpr int DENY_WRITE = 0x20;
inline constexpr int DENY_READ = 0x30;
inline constexpr int DENY_NONE = 0x40;

enum class FieldType { LONG, TEXT };

struct FieldDecl {
    std::string name;  // "PARENTID"
    FieldType type;
    int width;     // bytes: 4 for LONG, the text length for TEXT
    void* buffer;  // int32_t* for LONG, char[width] for TEXT
};

struct FileDecl;
struct FileState;  // the driver's state of one open file
struct ViewState;
namespace files {
class Replacement;  // a running replacement of a family (FileReplacement)
}

struct KeyDecl {
    FileDecl* file;
    std::string name;             // "IDKEY"
    std::vector<int> components;  // field indexes, each ascending
};

struct FileDecl {
    std::string label;   // "PARENT"
    std::string prefix;  // "PAR"
    std::vector<FieldDecl> fields;
    std::vector<KeyDecl*> keys;
    std::unique_ptr<FileState> state;  // owned by the driver; null when closed
    // The running replacement the file is a member of, set by the driver
    // while it runs; null otherwise. Not owned.
    files::Replacement* replacement = nullptr;

    FileDecl();
    ~FileDecl();
    FileDecl(const FileDecl&) = delete;
    FileDecl& operator=(const FileDecl&) = delete;
};

// A view: its own cursor over a file in a key's order, reading into the file's
// record buffer. It opens at the file's cursor as it stands then.
struct ViewDecl {
    FileDecl* file;
    KeyDecl* order;
    std::string filter;                // only the empty filter is supported
    std::unique_ptr<ViewState> state;  // null when closed

    ViewDecl(FileDecl* f, KeyDecl* k);
    ~ViewDecl();
    ViewDecl(const ViewDecl&) = delete;
    ViewDecl& operator=(const ViewDecl&) = delete;
};

// Replacing files as one family. A FileReplacement is its one owner; begin makes the files (none
// of them open) the members of a replacement, after checking every name
// before anything is written: each is a regular file or absent (never a link,
// folder, pipe or device, and no folder lies beside it under a journal's or
// log's name),
// writable and not held by another opener. Each existing file is then locked
// until the replacement ends. On failure it gives the code with refused set to
// the first file that failed, and nothing has changed.
// While the replacement runs, a member's create makes its new file beside the
// old one, under its name with ".new" added ("PARENT.db.new"), and the
// member's open, writes, batches and closes act on that new file: nobody else
// sees it, so its changes keep their undo log in memory and are never synced
// one by one, and its key, built by the create and kept by every append, is
// current (a rebuild of the open file has nothing to do). The old files stay
// exactly as they were. A failed create ends the replacement there: every new
// file is removed and the old ones let go before it returns. Any other failed
// write to a member is kept for the switch. A halt removes the new files.
// switch_in makes the new files durable and puts them in place
// of the old ones together, with their journals, under a record that the
// data folder keeps until the switch is whole: a crash at any point leaves
// the old family or the new one, and the next open or create of any file
// finishes or undoes an interrupted switch first. Members that were open are
// open again afterwards, at their own names, as just opened (REQUIRES: no
// member in a batch). When a write had failed, a member was never created or
// the new files cannot be made durable, it gives that failure with failed set
// to its file, and the replacement ends as after a failed create.
// begin while this object's replacement runs, or while another object's runs
// in this process (the data folder is held), is refused. Destroying the object
// while its replacement runs ends it as after a failed create.
class FileReplacement {
  public:
    FileReplacement();
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    int begin(std::span<FileDecl* const> files, FileDecl*& refused);
    int switch_in(FileDecl*& failed);

  private:
    std::unique_ptr<files::Replacement> replacement_;  // never null
};

}  // namespace rt

// Open and close. access_mode is a DOS open mode (ACCESS_ | DENY_ above).
// Opening checks the file against the declaration before anything is read
// from it, at the same cost at any size: its header, the files beside it, its
// layout and its key definitions, not its rows (after a crash's journal was
// played back, every page too). RT_FILE_INVALID, RT_KEY_INVALID or
// RT_FILE_NOT_FOUND leave it closed. Damage inside the file is found where a
// read or write meets it: RT_KEY_INVALID when only a key index is damaged,
// RT_FILE_INVALID when the records are.
int rt_file_open(rt::FileDecl& file, int access_mode);
// The file must be open (else RT_NOT_OPEN), the view's order
// one of the file's keys and its filter empty (else RT_BAD_REQUEST).
int rt_file_open(rt::ViewDecl& view);
// Creates the file empty, replacing an existing one that nobody holds open.
// The new file is built aside and renamed into place, so a crash leaves the
// old file or the complete new one. RT_ALREADY_OPEN when this declaration is
// open, RT_ACCESS_DENIED when another opener holds it or the folder refuses.
// Every create holds the data folder's lock meanwhile: while another
// instance replaces the family (or creates a file) it gives RT_ACCESS_DENIED.
int rt_file_create(rt::FileDecl& file);
// The same, for a file found missing: when a file has its name by the time
// the folder's lock is held (another instance made it meanwhile), it is left
// alone and the result is RT_OK; the next open judges it.
int rt_file_create_missing(rt::FileDecl& file);
// Whether another opener holds the file locked now: a lock test that opens no
// database and reads nothing of the file. False for a file that is missing,
// not a regular file or unreadable (creating or opening it tells why) and for
// a declaration open in this process. Sets no error code.
bool rt_file_in_use(const rt::FileDecl& file);
// Finishes or undoes a replacement that a crash cut off, as every open and
// create does first: for the program's start, before it opens any file. It
// also removes what a crash left elsewhere, this user's only: the private
// copies of a journal's recovery in the temporary directory, and the new
// files of a replacement whose record a power loss took. Reads the entries
// of the temporary directory and of the data folder at most once each, and
// leaves the data folder alone while another process's replacement runs.
// Gives RT_OK, or the failing step's code (the record then stays, and the
// next open or create tries again).
int rt_file_settle_replacement();
// Closes the file and its open views; an unfinished batch is rolled back.
int rt_file_close(rt::FileDecl& file);
int rt_file_close(rt::ViewDecl& view);
// The file's name in the working directory ("PARENT.db"); sets no error code.
std::string rt_file_name(const rt::FileDecl& file);

// Writing. A batch does not nest: a second begin, or an end without a begin,
// is RT_BAD_REQUEST.
int rt_file_append(rt::FileDecl& file);
int rt_file_begin_batch(rt::FileDecl& file);
int rt_file_end_batch(rt::FileDecl& file);
// Rebuilds every key of the file from its records (an index defined otherwise
// is dropped unread) and checks the whole file after; works on an open file
// (inside a batch it becomes part of the batch) and on a closed one, even one
// that opening refuses with RT_KEY_INVALID (then it opens and closes the file
// itself).
int rt_file_rebuild_keys(rt::FileDecl& file);

// Positioning and reading. rt_file_set takes one of the file's own keys (else
// RT_BAD_REQUEST). rt_key_set takes the key's values from the record buffer.
int rt_file_set(rt::FileDecl& file, rt::KeyDecl& key);
int rt_key_set(rt::KeyDecl& key);
int rt_file_next(rt::FileDecl& file);
int rt_file_next(rt::ViewDecl& view);
int rt_file_previous(rt::FileDecl& file);
int rt_file_previous(rt::ViewDecl& view);
// The position of the current record (see ON_RECORD); the empty text with
// RT_RECORD_NOT_FOUND when there is none. rt_key_position is the key's file's.
std::string rt_file_position(const rt::FileDecl& file);
std::string rt_file_position(const rt::ViewDecl& view);
std::string rt_key_position(const rt::KeyDecl& key);
// After: the view's next read gives the record at the position, its previous
// read the record before it. The buffer is not touched.
int rt_file_reset(rt::ViewDecl& view, std::string_view position);
// Reads the record at the position into the buffer and puts the file's (or
// the view's) cursor on it. A blank position or a number without a record is
// RT_RECORD_NOT_FOUND; text that is no position is RT_BAD_REQUEST.
int rt_file_reget(rt::FileDecl& file, std::string_view position);
int rt_file_reget(rt::ViewDecl& view, std::string_view position);

// Memory. Gives back to the system the page cache that reading the open files
// left behind (it grows with what was read, up to a bound per file, and is
// kept for later reads), and their prepared statements: for when a large
// read's results are let go. Reads afterwards are as before, only their pages
// are read from the files again and their statements prepared again.
// Always RT_OK.
int rt_files_release_memory();
// The bytes the storage engine holds in memory now for every open file
// together (page caches, prepared statements); sets no error code.
long long rt_files_memory_used();

// Options. A filter that is not blank is RT_BAD_REQUEST and is not kept.
int rt_set_object_property(rt::ViewDecl& view, std::string_view filter);
// Sends an option text to the file's driver; gives the driver's reply: the
// option's state after it ("QUICKSCAN=on" or "QUICKSCAN=off", letter case
// aside in the request), or the empty text with RT_BAD_REQUEST for an option
// the driver does not know.
std::string rt_file_send(rt::FileDecl& file, std::string_view option);
