// Bytes as lowercase hex digits and back, for the driver's own texts (the
// identity's mark in a table's definition, the switch record's lines).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt::files {

inline constexpr const char* HEX_DIGITS = "0123456789abcdef";

// The first length bytes as 2 * length digits; bytes short of length are
// given as zeros.
inline std::string hex(const std::string& bytes, std::size_t length) {
    std::string text(2 * length, '0');
    for (std::size_t i = 0; i < bytes.size() && i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = HEX_DIGITS[byte >> 4];
        text[2 * i + 1] = HEX_DIGITS[byte & 0xF];
    }
    return text;
}

// The bytes that text (an even count of lowercase hex digits) gives; false
// for any other text.
inline bool unhex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.assign(text.size() / 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* at = std::char_traits<char>::find(HEX_DIGITS, 16, text[i]);
        if (at == nullptr)
            return false;
        bytes[i / 2] = static_cast<char>(bytes[i / 2] << 4 | (at - HEX_DIGITS));
    }
    return true;
}

}  // namespace rt::files
