// The outcome of one of the driver's internal steps: the runtime code and
// what the warning that reports it shows. Internal functions return it; only
// an rt_ entry point puts it into the runtime's error state (report), once.
#pragma once

#include <string>

namespace rt::files {

struct Result {
    int code = 0;             // a runtime code (runtime/core/errors.h); 0 is RT_OK
    std::string cause;        // the text naming the cause; empty: the code's own
    std::string driver_text;  // after RT_DRIVER_ERROR, or more where the driver knows it
    std::string driver_code;

    bool ok() const { return code == 0; }
};

// A result with the code alone.
inline Result result_of(int code) {
    return Result{code, {}, {}, {}};
}

// Sets the runtime's error state to the result and gives its code: for the
// rt_ entry points.
int report(const Result& result);

}  // namespace rt::files
