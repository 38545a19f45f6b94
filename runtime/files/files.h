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
// process holds the file, or the folder refuses access); RT_NO_RECORD (a read
// went past either end; the record buffer is left as it was); RT_RECORD_NOT_FOUND
// (no record at a position); RT_BAD_RECORD (a stored value does not fit its
// field; a read error, the buffer is left as it was); RT_NOT_OPEN;
// RT_KEY_INVALID (the key index is missing or damaged: rt_file_rebuild_keys
// mends it); RT_FILE_INVALID (not a data file of this declaration);
// RT_ALREADY_OPEN; RT_DRIVER_ERROR (any other storage failure, with the
// driver's text and code).
//
// Sequences. A file and each of its views has its own cursor, in one of these
// states:
//   AT_START   - after rt_file_set or opening: next reads the first record of
//                the key order, previous the last one.
//   AT_KEY     - after rt_key_set or rt_file_reset: next reads the first record
//                at or after the key value (and record number) it holds,
//                previous the last record before it.
//   ON_RECORD  - after a read: next and previous continue from that record.
// Records with equal key values follow in record-number order. A read past
// either end gives RT_NO_RECORD and leaves the cursor where it was.
//
// Positions. A position string names one record: its record number in one
// fixed decimal form, the same whether taken on the file, a view or a key, so
// rt_file_reget on the file re-reads a record by a position from any of them.
// Comparison ignores trailing blanks (a 512-character field receives it padded).
//
// Access. Mode 0x22 (read/write, deny write to others) takes an exclusive lock
// on the file: another process's open or create gets RT_ACCESS_DENIED; a second
// open in this process gets RT_ALREADY_OPEN. Open files are registered so that
// rt_halt closes them.
//
// Batches. Everything written between rt_file_begin_batch and
// rt_file_end_batch is committed at the end as one atomic change; a crash
// before that leaves the file as it was before the batch.
//
// QUICKSCAN. rt_file_send(file, "QUICKSCAN=on") makes the reads of the file and
// its views stream from one open statement instead of seeking afresh at each
// read; "QUICKSCAN=off" returns to single seeks. Results are the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class FieldType { Long, Text };

struct FieldDecl {
    std::string name;  // "PARENTID"
    FieldType type;
    int width;     // bytes: 4 for Long, the text length for Text
    void* buffer;  // int32_t* for Long, char[width] for Text
};

struct FileDecl;
struct FileState;  // the driver's state of one open file
struct ViewState;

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

}  // namespace rt

// Open and close. access_mode is a DOS open mode; the program uses 0x22.
int rt_file_open(rt::FileDecl& file, int access_mode);
int rt_file_open(rt::ViewDecl& view);
// Creates the file empty, replacing an existing one that nobody holds open.
int rt_file_create(rt::FileDecl& file);
int rt_file_close(rt::FileDecl& file);
int rt_file_close(rt::ViewDecl& view);
std::string rt_file_name(const rt::FileDecl& file);

// Writing.
int rt_file_append(rt::FileDecl& file);
int rt_file_begin_batch(rt::FileDecl& file);
int rt_file_end_batch(rt::FileDecl& file);
// Rebuilds every key of the file from its records; works on an open file and
// on a closed one (then it opens and closes the file itself).
int rt_file_rebuild_keys(rt::FileDecl& file);

// Positioning and reading.
int rt_file_set(rt::FileDecl& file, rt::KeyDecl& key);
int rt_key_set(rt::KeyDecl& key);
int rt_file_next(rt::FileDecl& file);
int rt_file_next(rt::ViewDecl& view);
int rt_file_previous(rt::FileDecl& file);
int rt_file_previous(rt::ViewDecl& view);
std::string rt_file_position(const rt::FileDecl& file);
std::string rt_file_position(const rt::ViewDecl& view);
std::string rt_key_position(const rt::KeyDecl& key);
int rt_file_reset(rt::ViewDecl& view, std::string_view position);
int rt_file_reget(rt::FileDecl& file, std::string_view position);
int rt_file_reget(rt::ViewDecl& view, std::string_view position);

// Options.
int rt_set_object_property(rt::ViewDecl& view, std::string_view filter);
// Sends an option text to the file's driver; gives the driver's reply.
std::string rt_file_send(rt::FileDecl& file, std::string_view option);
