// Message boxes answered instead of shown, for tests.
//
// A MessageRecorder answers every box from the moment it is made until it is
// destroyed, keeping each request in `messages` in the order shown; `also`,
// when set, sees each request as it comes (to note what else held then).
// The answer is OK unless another is given.
//
// In a child process (child_process.h) tell_messages answers every box, Yes
// where offered and else OK unless another answer is given, and writes one
// line per box to standard error (told_line). told reads a child's standard
// error back: the boxes in order, and everything else the child wrote.
// Box texts are single lines.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/ui/ui.h"

namespace rt {

// Requests compared and printed field by field, for EXPECT_EQ.
bool operator==(const MessageRequest& a, const MessageRequest& b);
std::ostream& operator<<(std::ostream& out, const MessageRequest& request);

}  // namespace rt

namespace testing_support {

using Answer = std::function<int(const rt::MessageRequest&)>;

// Always the given button.
Answer answer_with(int button);

// Yes where the box offers it, else OK.
int yes_where_offered(const rt::MessageRequest& request);

// A box with the exclamation icon and OK alone, as a warning that ends the
// program or only informs shows it.
rt::MessageRequest exclamation_box(std::string text, std::string caption);

class MessageRecorder {
  public:
    explicit MessageRecorder(Answer answer = answer_with(rt::BUTTON_OK));
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The texts of the messages, in order.
    std::vector<std::string> texts() const;

    std::vector<rt::MessageRequest> messages;
    std::function<void(const rt::MessageRequest&)> also;
};

void tell_messages(Answer answer = yes_where_offered);

// "box: <caption>: <text> [icon <i>, buttons <b>, default <d>]" and a line break.
std::string told_line(const rt::MessageRequest& request);

struct Told {
    std::vector<rt::MessageRequest> boxes;
    std::string rest;  // the other lines, each with its line break
};

Told told(const std::string& standard_error);

std::vector<std::string> told_captions(const std::string& standard_error);

}  // namespace testing_support
