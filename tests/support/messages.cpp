#include "tests/support/messages.h"

#include <cstdio>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char* TOLD_PREFIX = "box: ";

}  // namespace

MessageRecorder::MessageRecorder(Answer answer) {
    rt::set_message_responder(
        [this, answer = std::move(answer)](const rt::MessageRequest& request) {
            messages.push_back(request);
            if (also)
                also(request);
            return answer(request);
        });
}

MessageRecorder::~MessageRecorder() {
    rt::set_message_responder({});
}

std::vector<std::string> MessageRecorder::texts() const {
    std::vector<std::string> texts;
    for (const rt::MessageRequest& m : messages) texts.push_back(m.text);
    return texts;
}

void tell_messages() {
    rt::set_message_responder([](const rt::MessageRequest& request) {
        std::fprintf(stderr, "%s%s: %s\n", TOLD_PREFIX, request.caption.c_str(),
                     request.text.c_str());
        std::fflush(stderr);
        return (request.buttons & rt::BUTTON_YES) != 0 ? rt::BUTTON_YES : rt::BUTTON_OK;
    });
}

std::vector<std::string> told_captions(const std::string& standard_error) {
    std::vector<std::string> captions;
    std::istringstream lines(standard_error);
    const std::string prefix = TOLD_PREFIX;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string rest = line.substr(prefix.size());
        captions.push_back(rest.substr(0, rest.find(": ")));
    }
    return captions;
}

}  // namespace testing_support
