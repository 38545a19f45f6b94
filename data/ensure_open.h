// Checked opening of a data file.
//
// ENSUREOPEN opens one data file with ENSUREOPEN_ACCESS_MODE so that its
// caller can go on as if the file were open. A file already open counts as
// opened. With create_when_missing a missing file is created empty and opened;
// without it a missing file is an access failure. An invalid key is rebuilt
// when the user agrees. Every failure it cannot repair is reported through
// WARNUSER and ends the application (exit status 1), so when ENSUREOPEN
// returns the file is open.
// Warnings name the file by its label ("CHILD1").
#pragma once

#include "runtime/files/files.h"

// The access mode of every open: read and write, write denied to others.
inline constexpr int ENSUREOPEN_ACCESS_MODE = rt::ACCESS_READ_WRITE | rt::DENY_WRITE;

void ENSUREOPEN(rt::FileDecl& file, bool create_when_missing);

// ENSUREOPEN's end for a file that could not be opened: the access warning
// (WARNING_FILE_ACCESS_ERROR, describing the current error), then the halt
// "Disk Error". For callers whose own operation met the same refusal.
[[noreturn]] void ENSUREOPEN_FAILED(const rt::FileDecl& file);
