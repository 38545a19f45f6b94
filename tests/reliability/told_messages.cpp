#include "tests/reliability/told_messages.h"

#include <cstdio>
#include <sstream>

#include "runtime/ui/ui.h"
#include "tests/reliability/unprivileged.h"

namespace reliability {
namespace {

constexpr const char* kPrefix = "box: ";

}  // namespace

void answer_and_tell() {
    rt::set_message_responder([](const rt::MessageRequest& request) {
        std::fprintf(stderr, "%s%s: %s\n", kPrefix, request.caption.c_str(), request.text.c_str());
        std::fflush(stderr);
        return (request.buttons & rt::BUTTON_YES) != 0 ? rt::BUTTON_YES : rt::BUTTON_OK;
    });
}

testing_support::ChildResult run_program(void (*procedure)(), bool unprivileged) {
    return testing_support::run_in_child([procedure, unprivileged] {
        if (unprivileged)
            drop_privileges();
        answer_and_tell();
        procedure();
    });
}

std::vector<std::string> told_captions(const std::string& standard_error) {
    std::vector<std::string> captions;
    std::istringstream lines(standard_error);
    const std::string prefix = kPrefix;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string rest = line.substr(prefix.size());
        captions.push_back(rest.substr(0, rest.find(": ")));
    }
    return captions;
}

}  // namespace reliability
