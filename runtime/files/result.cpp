#include "runtime/files/result.h"

#include <algorithm>
#include <list>

namespace rt::files {
namespace {

// The most recently made first. A list's elements stay where they are while
// others come, go or move.
std::list<ResultTexts>& kept_list() {
    static std::list<ResultTexts> kept;
    return kept;
}

}  // namespace

Result result_with(int code, std::string_view cause, std::string_view driver_text,
                   std::string_view driver_code) {
    std::list<ResultTexts>& kept = kept_list();
    ResultTexts texts{std::string(cause), std::string(driver_text), std::string(driver_code)};
    auto found = std::find(kept.begin(), kept.end(), texts);
    if (found == kept.end()) {
        if (kept.size() == KEPT_TEXTS)
            kept.pop_back();
        found = kept.insert(kept.begin(), std::move(texts));
    }
    kept.splice(kept.begin(), kept, found);
    return Result{code, &kept.front()};
}

std::size_t kept_texts() {
    return kept_list().size();
}

}  // namespace rt::files
