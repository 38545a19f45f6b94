// Message boxes answered instead of shown, for tests.
//
// A MessageRecorder answers every box from the moment it is made until it is
// destroyed, keeping each request in `messages` in the order shown; `also`,
// when set, sees each request as it comes (to note what else held then).
// The answer is OK unless another is given.
//
// In a child process (child_process.h) tell_messages answers every box (Yes
// where offered, else OK) and writes one line per box to standard error, from
// which told_captions reads the boxes' captions back in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/ui/ui.h"

namespace testing_support {

using Answer = std::function<int(const rt::MessageRequest&)>;

class MessageRecorder {
  public:
    explicit MessageRecorder(Answer answer = [](const rt::MessageRequest&) {
        return rt::BUTTON_OK;
    });
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The texts of the messages, in order.
    std::vector<std::string> texts() const;

    std::vector<rt::MessageRequest> messages;
    std::function<void(const rt::MessageRequest&)> also;
};

void tell_messages();

std::vector<std::string> told_captions(const std::string& standard_error);

}  // namespace testing_support
