// rt_fuzz_seeds WINDOWS_FOLDER OUT_FOLDER
//
// Writes the starting corpus of every fuzz target, made from the program's own
// inputs, into OUT_FOLDER/<target>/ (OUT_FOLDER is emptied first):
//   fuzz_description  each window description in WINDOWS_FOLDER, as
//                     "<label>\n<json>"
//   fuzz_list_format  each list format those descriptions use
//   fuzz_picture      each picture they use (value controls and list columns),
//                     with a number and a text value
//   fuzz_file_open    PARENT.db as the driver writes it, empty and with records
// Exits 0 when everything was written, 1 with a message otherwise.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "runtime/core/errors.h"
#include "runtime/ui/description.h"

namespace fs = std::filesystem;

namespace {

bool fail(const std::string& what) {
    std::fprintf(stderr, "rt_fuzz_seeds: %s\n", what.c_str());
    return false;
}

bool write_seed(const fs::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    return out ? true : fail("cannot write " + (folder / name).string());
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The descriptions, their list formats and their pictures.
bool write_window_seeds(const fs::path& windows, const fs::path& out) {
    std::set<std::string> formats, pictures;
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(windows)) {
        if (entry.path().extension() != ".json")
            continue;
        const std::string json = read_all(entry.path());
        rt::ui::WindowDescription window;
        std::string error;
        if (!rt::ui::parse_window_description(entry.path().filename().string(), json, window,
                                              error)) {
            return fail(error);
        }
        if (!write_seed(out / "fuzz_description", window.label, window.label + "\n" + json))
            return false;
        ++count;
        for (const rt::ui::ControlDescription& control : window.controls) {
            if (!control.picture.empty())
                pictures.insert(control.picture);
            if (control.kind != rt::ui::ControlKind::LIST)
                continue;
            formats.insert(control.format_text);
            for (const rt::ui::ListColumn& column : control.format.columns)
                pictures.insert(column.picture);
        }
    }
    if (count == 0)
        return fail("no window descriptions in " + windows.string());
    int n = 0;
    for (const std::string& format : formats) {
        if (!write_seed(out / "fuzz_list_format", "format" + std::to_string(++n), format))
            return false;
    }
    n = 0;
    for (const std::string& picture : pictures) {
        for (const char* value : {"7", "-42", "Parent 1"}) {
            if (!write_seed(out / "fuzz_picture", "picture" + std::to_string(++n),
                            picture + std::string(1, '\0') + value)) {
                return false;
            }
        }
    }
    return true;
}

// PARENT.db made afresh by the driver in the current directory with `records`
// records, then copied out as a seed.
bool write_file_seed(const fs::path& out, int records) {
    if (rt_file_create(PARENT) != rt::RT_OK ||
        rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) != rt::RT_OK)
        return fail("cannot create PARENT.db: " + rt_error_text());
    for (int id = 1; id <= records; ++id) {
        PAR.PARENTID = id;
        PAR.STRING = "Parent " + std::to_string(id);
        if (rt_file_append(PARENT) != rt::RT_OK)
            return fail("cannot append to PARENT.db: " + rt_error_text());
    }
    if (rt_file_close(PARENT) != rt::RT_OK)
        return fail("cannot close PARENT.db: " + rt_error_text());
    std::error_code error;
    fs::copy_file("PARENT.db", out / "fuzz_file_open" / ("parent" + std::to_string(records)),
                  error);
    return error ? fail("cannot copy PARENT.db: " + error.message()) : true;
}

bool write_seeds(const fs::path& windows, const fs::path& out) {
    std::error_code error;
    fs::remove_all(out, error);
    for (const char* target :
         {"fuzz_description", "fuzz_list_format", "fuzz_picture", "fuzz_file_open"}) {
        fs::create_directories(out / target, error);
        if (error)
            return fail("cannot make " + (out / target).string() + ": " + error.message());
    }
    if (!write_window_seeds(windows, out))
        return false;
    // The data file is made where nothing else lives, then that folder goes.
    const fs::path scratch = out / "scratch";
    fs::create_directories(scratch, error);
    if (error || chdir(scratch.c_str()) != 0)
        return fail("cannot work in " + scratch.string());
    bool written = write_file_seed(out, 0) && write_file_seed(out, 5);
    fs::current_path(out);
    fs::remove_all(scratch, error);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rt_fuzz_seeds WINDOWS_FOLDER OUT_FOLDER\n");
        return 2;
    }
    return write_seeds(fs::absolute(argv[1]), fs::absolute(argv[2])) ? 0 : 1;
}
