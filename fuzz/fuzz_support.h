// What the fuzz targets share: a check that turns a broken contract into a
// crash libFuzzer reports, and the split of one input into two parts.
//
// fuzz_check(condition, what): when condition is false, writes what to standard
// error and aborts, so the input is kept as a crash artifact.
// split_input(data, size, separator): the bytes before the first separator and
// the bytes after it; without a separator, all bytes and an empty second part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace fuzz {

inline void fuzz_check(bool condition, std::string_view what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline std::pair<std::string_view, std::string_view> split_input(const std::uint8_t* data,
                                                                 std::size_t size, char separator) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t at = all.find(separator);
    if (at == std::string_view::npos)
        return {all, {}};
    return {all.substr(0, at), all.substr(at + 1)};
}

}  // namespace fuzz
