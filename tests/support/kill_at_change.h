// Killing this process right after its nth change of a file in the working
// directory, for crash tests that cut a run at every such point.
//
// Linked into a test program, kill_at_change.cpp defines write, pwrite64,
// fsync, fdatasync, ftruncate64, rename and unlink in place of the C
// library's, for the program and for the libraries it loads (SQLite among
// them); each forwards to the C library's. Unarmed they only forward. After
// arm_kill_at(n) (n >= 1) every call of them that succeeds on the working
// directory or a file in it counts, and the nth ends the process with SIGKILL
// as soon as it returns; changes_counted() gives the count since the arming.
// Meant for a child process (child_process.h), armed just before the work.
// With another signal than SIGKILL (SIGSTOP), the nth change raises that
// one instead, once, and the calls go on being counted.
//
// A child armed so that was not killed tells on its standard error how many
// changes it made (tell_changes); changes_told reads that back from what the
// child wrote there, -1 when it did not tell.
#pragma once

#include <csignal>
#include <string>

namespace testing_support {

void arm_kill_at(long long n, int signal = SIGKILL);
long long changes_counted();
void tell_changes();
long long changes_told(const std::string& standard_error);

}  // namespace testing_support
