// Killing this process right after its nth change of a file in the working
// directory, for crash tests that cut a run at every such point.
//
// Linked into a test program, kill_at_change.cpp defines write, pwrite and
// pwrite64, fsync, fdatasync, ftruncate and ftruncate64, rename and unlink in
// place of the C library's, for the program and for the libraries it loads
// (SQLite among them); each forwards to the C library's. So do its open and
// open64, which a recording watches (below) but which never count, and its
// mkdtemp, for after_next_temporary_folder. Unarmed they only forward. After
// arm_kill_at(n) (n >= 1) every call of the first nine that succeeds on the
// working directory or a file in it counts, and the nth ends the process with
// SIGKILL as soon as it returns; changes_counted() gives the count since the
// arming.
// Meant for a child process (child_process.h), armed just before the work.
// With another signal than SIGKILL (SIGSTOP), the nth change raises that
// one instead, once, and the calls go on being counted.
//
// A child armed so that was not killed tells on its standard error how many
// changes it made (tell_changes); changes_told reads that back from what the
// child wrote there, -1 when it did not tell.
//
// Recording. After start_recording() every such call that succeeds on the
// working directory or a file in it, and every open that creates or empties
// a file there, is kept as a FileCall, in order, until recorded_calls(); a
// power-loss model rebuilds from them what a power cut may leave
// (power_cut.h). save_calls and load_calls carry them from a child to its
// parent through a file outside the folder.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct FileCall {
    enum Kind : int { CREATE, WRITE, TRUNCATE, SYNC, SYNC_FOLDER, RENAME, UNLINK };
    Kind kind = WRITE;
    std::string name;   // CREATE, UNLINK; RENAME: the name renamed
    std::string to;     // RENAME: the new name
    uint64_t file = 0;  // the file's inode: CREATE, WRITE, TRUNCATE, SYNC
    int64_t at = 0;     // WRITE: the offset; TRUNCATE: the new size
    std::string bytes;  // WRITE
};

// Runs action once, right after the next temporary folder this process makes
// with mkdtemp, for a test that changes the data folder at that point.
void after_next_temporary_folder(const std::function<void()>& action);

void start_recording();
std::vector<FileCall> recorded_calls();
void save_calls(const std::string& path, const std::vector<FileCall>& calls);
std::vector<FileCall> load_calls(const std::string& path);

void arm_kill_at(long long n, int signal = SIGKILL);
long long changes_counted();
void tell_changes();
long long changes_told(const std::string& standard_error);

}  // namespace testing_support
