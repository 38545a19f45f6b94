// The outcome of one of the driver's internal steps: the runtime code and
// what the warning that reports it shows. Internal functions return it; only
// an rt_ entry point puts it into the runtime's error state (report), once.
//
// A result is two words and trivially copyable, so it travels in registers:
// a success or a failure that its code says all of carries no text, costs no
// allocation, and reports as the bare set_error(code) it replaces.
#pragma once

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
};

struct [[nodiscard]] Result {
    int code = RT_OK;
    // Null when the code says everything, as on every success and record
    // read. Otherwise texts kept by result_with for the life of the process,
    // so that a result is copied and dropped freely.
    const ResultTexts* texts = nullptr;

    constexpr bool ok() const { return code == RT_OK; }
};
static_assert(std::is_trivially_copyable_v<Result>);

// A result with the code alone; result_of(RT_OK) is success.
constexpr Result result_of(int code) {
    return Result{code, nullptr};
}

// A failure with the texts a warning shows. Each distinct set of texts is
// kept once (the driver's failures name a small set of causes, files and
// messages), so the result can point at it without owning it.
Result result_with(int code, std::string_view cause, std::string_view driver_text = {},
                   std::string_view driver_code = {});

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
