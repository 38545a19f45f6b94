/*
 * Answers message boxes through the responder of the runtime and carries their requests between
 * processes as text. MessageRecorder keeps the requests in memory, while tell_messages writes each
 * as one line, which told later parses back into an equal request. The responder is a single
 * shared slot, so installing one replaces the other. told_line and read_told_line must agree on
 * the format, which is why they share its constants.
 */
#include "tests/support/messages.h"

#include <cstdio>
#include <sstream>
#include <utility>

namespace rt {

bool operator==(const MessageRequest& a, const MessageRequest& b) {
    return a.text == b.text && a.caption == b.caption && a.icon == b.icon &&
           a.buttons == b.buttons && a.default_button == b.default_button;
}

std::ostream& operator<<(std::ostream& out, const MessageRequest& request) {
    return out << "{\"" << request.text << "\", \"" << request.caption << "\", icon "
               << request.icon << ", buttons " << request.buttons << ", default "
               << request.default_button << "}";
}

}  // namespace rt

namespace testing_support {
namespace {

constexpr const char* TOLD_PREFIX = "box: ";
constexpr const char* CAPTION_END = ": ";
constexpr const char* DETAILS = " [icon ";

// One told line back into its request; false for any other line.
bool read_told_line(const std::string& line, rt::MessageRequest& request) {
    const std::string prefix = TOLD_PREFIX;
    // Searching backwards from position 0 can match only at the start of the line.
    if (line.rfind(prefix, 0) != 0)
        return false;
    // The caption ends at the first separator and the details start at the last marker, so the
    // text may hold either. "box: Error: File: x [icon 1, buttons 1, default 1]" gives the caption
    // "Error" and the text "File: x". A caption must not contain the separator itself.
    const std::size_t caption_end = line.find(CAPTION_END, prefix.size());
    const std::size_t details = line.rfind(DETAILS);
    if (caption_end == std::string::npos || details == std::string::npos || details < caption_end)
        return false;
    int icon = 0;
    // Fewer than three numbers means another kind of line. The request may be partly filled by
    // then, so the caller must drop it.
    if (std::sscanf(line.c_str() + details, " [icon %d, buttons %d, default %d]", &icon,
                    &request.buttons, &request.default_button) != 3)
        return false;
    request.icon = static_cast<rt::MessageIcon>(icon);
    request.caption = line.substr(prefix.size(), caption_end - prefix.size());
    const std::size_t text_start = caption_end + std::string(CAPTION_END).size();
    request.text = line.substr(text_start, details - text_start);
    return true;
}

}  // namespace

Answer answer_with(int button) {
    return [button](const rt::MessageRequest&) { return button; };
}

int yes_where_offered(const rt::MessageRequest& request) {
    // buttons is a set of bits, so Yes is found even when it is offered beside others.
    return (request.buttons & rt::BUTTON_YES) != 0 ? rt::BUTTON_YES : rt::BUTTON_OK;
}

rt::MessageRequest exclamation_box(std::string text, std::string caption) {
    return {std::move(text), std::move(caption), rt::ICON_EXCLAMATION, rt::BUTTON_OK,
            rt::BUTTON_OK};
}

MessageRecorder::MessageRecorder(Answer answer) {
    // The responder holds the address of this recorder, so the recorder must not be copied and has
    // to remove the responder before it goes.
    rt::set_message_responder(
        [this, answer = std::move(answer)](const rt::MessageRequest& request) {
            // Stored before the calls below, so that both `also` and the answer already find this
            // request in messages.
            messages.push_back(request);
            if (also)
                also(request);
            return answer(request);
        });
}

MessageRecorder::~MessageRecorder() {
    // Leaves an empty responder, not the one that was set before this recorder.
    rt::set_message_responder({});
}

std::vector<std::string> MessageRecorder::texts() const {
    std::vector<std::string> texts;
    for (const rt::MessageRequest& m : messages) texts.push_back(m.text);
    return texts;
}

void tell_messages(Answer answer) {
    rt::set_message_responder([answer = std::move(answer)](const rt::MessageRequest& request) {
        std::fputs(told_line(request).c_str(), stderr);
        // The line has to be out before the answer is given, since the process may end right after
        // it.
        std::fflush(stderr);
        return answer(request);
    });
}

std::string told_line(const rt::MessageRequest& request) {
    return TOLD_PREFIX + request.caption + CAPTION_END + request.text + DETAILS +
           std::to_string(request.icon) + ", buttons " + std::to_string(request.buttons) +
           ", default " + std::to_string(request.default_button) + "]\n";
}

Told told(const std::string& standard_error) {
    Told result;
    std::istringstream lines(standard_error);
    for (std::string line; std::getline(lines, line);) {
        rt::MessageRequest request{};
        if (read_told_line(line, request)) {
            result.boxes.push_back(std::move(request));
        } else {
            result.rest += line;
            // getline reaches the end of the input only on a last line without a break, so no
            // break is added that the child did not write: "a\nb" stays "a\nb".
            if (!lines.eof())
                result.rest += '\n';
        }
    }
    return result;
}

std::vector<std::string> told_captions(const std::string& standard_error) {
    std::vector<std::string> captions;
    for (const rt::MessageRequest& box : told(standard_error).boxes)
        captions.push_back(box.caption);
    return captions;
}

}  // namespace testing_support
