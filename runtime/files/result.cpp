#include "runtime/files/result.h"

#include "runtime/core/errors.h"

namespace rt::files {

int report(const Result& result) {
    if (result.code == RT_DRIVER_ERROR)
        set_driver_error(result.driver_text, result.driver_code);
    else
        set_error(result.code, result.cause, result.driver_text, result.driver_code);
    return result.code;
}

}  // namespace rt::files
