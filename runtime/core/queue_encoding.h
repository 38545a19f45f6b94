// How a queue stores an entry (internal to queue.h): its fields in order,
// each integral number as a zigzag varint, each text as a varint length and
// its characters without trailing blanks (padding them again gives back the
// same fixed-length text). So an entry costs about what its text costs, not
// its fields' full widths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace rt::detail {

// The type of the field a member pointer names.
template <class M>
struct member_of;
template <class C, class T>
struct member_of<T C::*> {
    using type = T;
};
template <class M>
using member_t = typename member_of<M>::type;

// How an entry holds a field: an integral number as itself, a fixed-length
// text as its characters without trailing blanks.
template <class T>
using Stored = std::conditional_t<std::is_integral_v<T>, T, std::string_view>;

// Writes v as a base-128 varint, low seven bits first.
inline void put_varint(std::string& out, unsigned long long v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
// Reads a varint and moves p past it.
inline unsigned long long get_varint(const char*& p) {
    unsigned long long v = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        v |= static_cast<unsigned long long>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return v;
    }
}
// Appends one field; a number is zigzag-encoded first, so that a small one of
// either sign takes one byte.
template <class T>
void put_field(std::string& out, const T& v) {
    if constexpr (std::is_integral_v<T>) {
        const auto x = static_cast<long long>(v);
        put_varint(out, (static_cast<unsigned long long>(x) << 1) ^
                            static_cast<unsigned long long>(x >> 63));
    } else {
        std::string_view text = v.clipped();
        put_varint(out, text.size());
        out.append(text);
    }
}
// Reads one field of type T and moves p past it; a text points into the
// entry's bytes.
template <class T>
Stored<T> get_field(const char*& p) {
    const unsigned long long v = get_varint(p);
    if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(static_cast<long long>((v >> 1) ^ (~(v & 1) + 1)));
    } else {
        std::string_view text(p, static_cast<std::size_t>(v));
        p += v;
        return text;
    }
}

// A row's fields as an entry holds them, in the row's field order.
template <class Fields>
struct stored_row;
template <class... M>
struct stored_row<std::tuple<M...>> {
    using type = std::tuple<Stored<member_t<M>>...>;
};
// The number of fields a row type lists.
template <class Row>
constexpr int field_count_of() {
    return static_cast<int>(std::tuple_size_v<decltype(Row::fields())>);
}

}  // namespace rt::detail
