// Values as the procedures use them: fixed-length texts, clipping, clearing
// and display pictures.
//
// FixedText<N> holds exactly N characters. Assigning a shorter text pads it
// with blanks, a longer one is cut at N. Comparisons ignore trailing blanks on
// both sides, so a one-character blank equals the empty text. data() is the
// raw N-character buffer that record and queue buffers share with the runtime.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace rt {

namespace detail {
inline constexpr std::array<char, 64> BLANKS = [] {
    std::array<char, 64> blanks{};
    blanks.fill(' ');
    return blanks;
}();
// Whether the n characters before end are all blanks. REQUIRES: n <= 64.
inline bool blanks_before(const char* end, std::size_t n) {
    return std::memcmp(end - n, BLANKS.data(), n) == 0;
}
}  // namespace detail

// Text without its trailing blanks. Fixed-length texts are mostly padding, so
// the blanks are passed over 64, then eight at a time.
inline std::string_view clip_view(std::string_view text) {
    std::size_t end = text.size();
    while (end >= 64 && detail::blanks_before(text.data() + end, 64)) end -= 64;
    while (end >= 8 && detail::blanks_before(text.data() + end, 8)) end -= 8;
    while (end > 0 && text[end - 1] == ' ') --end;
    return text.substr(0, end);
}

// Compares two texts as fixed-length texts do: trailing blanks do not count.
inline bool text_equal(std::string_view a, std::string_view b) {
    return clip_view(a) == clip_view(b);
}

template <std::size_t N>
class FixedText {
  public:
    static_assert(N > 0, "a fixed-length text holds at least one character");

    FixedText() { chars_.fill(' '); }
    FixedText(std::string_view text) { assign(text); }  // NOLINT: assignment from text is the point
    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    FixedText& operator=(const char* text) { return *this = std::string_view(text); }
    FixedText& operator=(const std::string& text) { return *this = std::string_view(text); }

    void assign(std::string_view text) {
        std::size_t n = std::min(text.size(), N);
        std::copy_n(text.data(), n, chars_.data());
        std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
    }

    static constexpr std::size_t size() { return N; }
    char* data() { return chars_.data(); }
    const char* data() const { return chars_.data(); }
    std::string_view view() const { return {chars_.data(), N}; }
    std::string str() const { return std::string(view()); }
    // The text without trailing blanks.
    std::string_view clipped() const { return clip_view(view()); }
    bool blank() const { return clipped().empty(); }

    friend bool operator==(const FixedText& a, std::string_view b) {
        return text_equal(a.view(), b);
    }
    template <std::size_t M>
    friend bool operator==(const FixedText& a, const FixedText<M>& b) {
        return text_equal(a.view(), b.view());
    }
    friend bool operator<(const FixedText& a, const FixedText& b) {
        return a.clipped() < b.clipped();
    }

  private:
    std::array<char, N> chars_;
};

enum ClearMode { CLEAR_ZERO, CLEAR_LOWEST };

}  // namespace rt

// Text without its trailing blanks.
std::string rt_clip(std::string_view text);

// Clears a value: 0 or blank, or with CLEAR_LOWEST the lowest value of its type.
template <class Int>
requires std::is_integral_v<Int>
void rt_clear_value(Int& value, rt::ClearMode mode = rt::CLEAR_ZERO) {
    value = mode == rt::CLEAR_LOWEST ? std::numeric_limits<Int>::lowest() : Int{0};
}
template <std::size_t N>
void rt_clear_value(rt::FixedText<N>& value, rt::ClearMode = rt::CLEAR_ZERO) {
    value = std::string_view{};
}

// Formats a value through a display picture.
//
// Numeric pictures: "n" then an optional fill/separator flag and the number of
// digit positions ("n1", "n6", "n_3"). The result is the number right-aligned
// in that many positions (one more for a minus sign); "_" fills with blanks
// like the plain form. A number wider than its picture is shown in full rather
// than cut, so an id of two or more digits in an "n1" column stays readable and
// distinct (the result is then longer than the picture).
// String pictures: "s" and a width ("s10", "s200"): the text blank-padded or
// cut to that width.
// An unknown picture gives the value's plain text.
std::string rt_format_picture(long long value, std::string_view picture);
std::string rt_format_picture(std::string_view value, std::string_view picture);
