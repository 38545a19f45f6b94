// Fuzz target: display pictures. An input is a picture, a NUL byte, then a
// value text. The text goes through the picture as a text; as a number it is
// the text's decimal value, or else its first eight bytes taken as an integer,
// so extreme values are reached too. Each result is checked against the
// picture contract in runtime/core/values.h.
#include <charconv>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "runtime/core/values.h"

namespace {

long long number_from(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc{} && end == text.data() + text.size())
        return value;
    if (!text.empty())
        std::memcpy(&value, text.data(), std::min(text.size(), sizeof value));
    return value;
}

// A number is the plain digits, blank-filled on the left, never cut.
void check_number(long long value, std::string_view picture) {
    const std::string digits = std::to_string(value);
    const std::string shown = rt_format_picture(value, picture);
    fuzz::fuzz_check(shown.size() >= digits.size() &&
                         shown.compare(shown.size() - digits.size(), digits.size(), digits) == 0,
                     "a number's picture ends with its digits");
    fuzz::fuzz_check(shown.find_first_not_of(' ') == shown.size() - digits.size(),
                     "a number's picture fills with blanks only");
}

// A text is either given back whole, or padded or cut to the picture's width.
void check_text(std::string_view value, std::string_view picture) {
    const std::string shown = rt_format_picture(value, picture);
    if (shown == value)
        return;
    const std::size_t kept = std::min(shown.size(), value.size());
    fuzz::fuzz_check(shown.compare(0, kept, value.substr(0, kept)) == 0,
                     "a text's picture starts with the text");
    fuzz::fuzz_check(shown.find_first_not_of(' ', kept) == std::string::npos,
                     "a text's picture pads with blanks only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [picture, value] = fuzz::split_input(data, size, '\0');
    check_number(number_from(value), picture);
    check_text(value, picture);
    return 0;
}
