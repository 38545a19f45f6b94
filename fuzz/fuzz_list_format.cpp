// Fuzz target: the list-format parser. An input is a format text. A format
// that parses must describe columns whose fields all lie below fields_used, in
// the order the format contract gives; one that does not must say why, naming
// the format.
#include <string>

#include "fuzz/fuzz_support.h"
#include "runtime/ui/lists/list_format.h"

namespace {

void check_columns(const rt::ui::ListFormat& format) {
    fuzz::fuzz_check(!format.columns.empty(), "a parsed format has a column");
    int next_field = 0;
    for (const rt::ui::ListColumn& column : format.columns) {
        fuzz::fuzz_check(column.width >= 0 && column.width <= 32767, "a width in range");
        fuzz::fuzz_check(column.align == 'L' || column.align == 'C' || column.align == 'R',
                         "an alignment of L, C or R");
        fuzz::fuzz_check(column.field == next_field, "a column's own field comes first");
        next_field = column.field + 1;
        for (const int* extra : {&column.colour_field, &column.icon_field, &column.level_field}) {
            if (*extra < 0)
                continue;
            fuzz::fuzz_check(*extra == next_field, "modifier fields follow in order");
            next_field += extra == &column.colour_field ? 4 : 1;
        }
    }
    fuzz::fuzz_check(next_field == format.fields_used, "fields_used counts every field read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::ui::ListFormat format;
    std::string error;
    if (rt::ui::parse_list_format(text, format, error)) {
        fuzz::fuzz_check(error.empty(), "no message on success");
        check_columns(format);
    } else {
        fuzz::fuzz_check(error.starts_with("The list format \""), "the message names the format");
    }
    return 0;
}
