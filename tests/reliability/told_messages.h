// A procedure of the program run in a child process with its message boxes
// told to the parent (tell_messages in tests/support/messages.h).
//
// run_program runs a procedure of the program (GENDATA, or a script around
// BIGBROWSE) in a child so; with unprivileged the child first drops to an
// ordinary user (drop_privileges). told_captions reads the boxes' captions back
// from the child's standard error, in order.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/messages.h"

namespace reliability {

using testing_support::told_captions;

testing_support::ChildResult run_program(void (*procedure)(), bool unprivileged = false);

}  // namespace reliability
