// Message boxes in a child process, answered there and told to the parent.
//
// answer_and_tell sets a message responder that writes one line per box to
// standard error ("box: <caption>: <text>") and answers Yes where Yes is
// offered, else OK. run_in_child captures that standard error, and
// told_captions reads the boxes' captions back from it, in order.
//
// run_program runs a procedure of the program (GENDATA, or a script around
// BIGBROWSE) in a child so, with its boxes told; with unprivileged the child
// first drops to an ordinary user (unprivileged.h).
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace reliability {

void answer_and_tell();

testing_support::ChildResult run_program(void (*procedure)(), bool unprivileged = false);

std::vector<std::string> told_captions(const std::string& standard_error);

}  // namespace reliability
