// The outcome of one of the driver's internal steps: the runtime code and
// what the warning that reports it shows. Internal functions return it; only
// an rt_ entry point puts it into the runtime's error state (report), once.
//
// A result is two words and trivially copyable, so it travels in registers:
// a success or a failure that its code says all of carries no text, costs no
// allocation, and reports as the bare set_error(code).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/core/errors.h"

namespace rt::files {

// What a warning shows beyond the code's own text.
struct ResultTexts {
    std::string cause;        // the text naming the cause; empty: the code's own, as always
                              // after RT_DRIVER_ERROR
    std::string driver_text;  // after RT_DRIVER_ERROR, or more where the driver knows it
    std::string driver_code;

    bool operator==(const ResultTexts&) const = default;
};

struct [[nodiscard]] Result {
    int code = RT_OK;
    // Null when the code says everything, as on every success and record
    // read. Otherwise texts kept by result_with, so that a result is copied
    // and dropped freely within the call that reports it.
    const ResultTexts* texts = nullptr;

    constexpr bool ok() const { return code == RT_OK; }
};
static_assert(std::is_trivially_copyable_v<Result>);

// A result with the code alone; result_of(RT_OK) is success.
constexpr Result result_of(int code) {
    return Result{code, nullptr};
}

// How many distinct sets of texts are kept at most: a few of the driver's
// failures name a value of their own (a file's layout, a recovery's folder),
// and a long session must not keep one for each.
inline constexpr std::size_t KEPT_TEXTS = 64;

// A failure with the texts a warning shows. Each distinct set of texts is
// kept once, so the result can point at it without owning it, until
// KEPT_TEXTS other sets have been made since it was last made: long enough
// for an entry point to report it, never for a result kept across calls,
// which keeps its own copy of the texts.
Result result_with(int code, std::string_view cause, std::string_view driver_text = {},
                   std::string_view driver_code = {});

// How many sets of texts are kept now: KEPT_TEXTS at most.
std::size_t kept_texts();

// Sets the runtime's error state to the result and gives its code: for the
// rt_ entry points. A driver failure's texts have no cause, so it reads as
// set_driver_error sets it.
inline int report(Result result) {
    if (result.texts == nullptr)
        set_error(result.code);
    else
        set_error(result.code, result.texts->cause, result.texts->driver_text,
                  result.texts->driver_code);
    return result.code;
}

}  // namespace rt::files
