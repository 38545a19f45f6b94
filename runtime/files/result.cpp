#include "runtime/files/result.h"

#include <set>
#include <tuple>

namespace rt::files {
namespace {

struct TextsOrder {
    bool operator()(const ResultTexts& a, const ResultTexts& b) const {
        return std::tie(a.cause, a.driver_text, a.driver_code) <
               std::tie(b.cause, b.driver_text, b.driver_code);
    }
};

}  // namespace

Result result_with(int code, std::string_view cause, std::string_view driver_text,
                   std::string_view driver_code) {
    // A set's elements stay where they are while others come.
    static std::set<ResultTexts, TextsOrder> kept;
    auto placed = kept.insert(
        ResultTexts{std::string(cause), std::string(driver_text), std::string(driver_code)});
    return Result{code, &*placed.first};
}

}  // namespace rt::files
