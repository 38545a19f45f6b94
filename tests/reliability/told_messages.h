// Message boxes in a child process, answered there and told to the parent.
//
// answer_and_tell sets a message responder that writes one line per box to
// standard error ("box: <caption>: <text>") and answers Yes where Yes is
// offered, else OK. run_in_child captures that standard error, and
// told_captions reads the boxes' captions back from it, in order.
#pragma once

#include <string>
#include <vector>

namespace reliability {

void answer_and_tell();

std::vector<std::string> told_captions(const std::string& standard_error);

}  // namespace reliability
