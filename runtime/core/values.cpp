#include "runtime/core/values.h"

#include <charconv>

namespace {

// Parses the width of a picture after its leading letter and optional flag
// character; 0 when the picture has no usable width.
std::size_t picture_width(std::string_view digits) {
    std::size_t width = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
    if (ec != std::errc{} || end != digits.data() + digits.size() || width > 4096)
        return 0;
    return width;
}

}  // namespace

std::string rt_clip(std::string_view text) {
    return std::string(rt::clip_view(text));
}

std::string rt_format_picture(long long value, std::string_view picture) {
    std::string digits = std::to_string(value);
    if (picture.size() < 2 || (picture[0] != 'n' && picture[0] != 'N'))
        return digits;
    std::string_view rest = picture.substr(1);
    if (!rest.empty() && rest[0] == '_')
        rest.remove_prefix(1);
    std::size_t width = picture_width(rest);
    if (width == 0)
        return digits;
    if (value < 0)
        ++width;  // the sign takes a position of its own
    if (digits.size() >= width)
        return digits;
    return std::string(width - digits.size(), ' ') + digits;
}

std::string rt_format_picture(std::string_view value, std::string_view picture) {
    if (picture.size() < 2 || (picture[0] != 's' && picture[0] != 'S'))
        return std::string(value);
    std::size_t width = picture_width(picture.substr(1));
    if (width == 0)
        return std::string(value);
    std::string out(value.substr(0, width));
    out.resize(width, ' ');
    return out;
}
