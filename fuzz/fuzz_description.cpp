// Fuzz target: the window description loader. An input is a label, a newline,
// then the description's JSON, parsed as the file "<label>.json". A
// description that parses has the label it was read under, every control
// numbered by its place and every list format parsed; one that does not has a
// message that names the file.
#include <string>

#include "fuzz/fuzz_support.h"
#include "runtime/ui/description.h"

namespace {

void check_description(const rt::ui::WindowDescription& window, std::string_view label) {
    fuzz::fuzz_check(window.label == label, "the label is the file's name");
    fuzz::fuzz_check(window.width >= 1 && window.height >= 1, "a window has a size");
    for (std::size_t i = 0; i < window.controls.size(); ++i) {
        const rt::ui::ControlDescription& control = window.controls[i];
        fuzz::fuzz_check(control.number == static_cast<int>(i) + 1,
                         "controls are numbered by their place");
        if (control.kind == rt::ui::ControlKind::LIST)
            fuzz::fuzz_check(!control.format.columns.empty(), "a list has its format parsed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [label, json] = fuzz::split_input(data, size, '\n');
    const std::string file_name = std::string(label) + ".json";
    rt::ui::WindowDescription window;
    std::string error;
    if (rt::ui::parse_window_description(file_name, json, window, error)) {
        fuzz::fuzz_check(error.empty(), "no message on success");
        check_description(window, label);
    } else {
        fuzz::fuzz_check(error.starts_with(file_name + ": "), "the message names the file");
    }
    return 0;
}
