// Fuzz target: opening a data file that came from outside. An input is the
// whole content of PARENT.db, written into a private temporary folder that is
// the working directory while the input runs (libFuzzer's own paths stay
// relative to the folder it was started in). The file is opened as the program
// opens it (a damaged key is rebuilt, then the open is tried again), read
// through in key order forwards and backwards, a record re-read by its
// position, read again through a streaming view as the browse reads it, and
// closed. Every call must end in one of the runtime's error codes, the same
// one rt_error_code() then gives, and a file that does not open must be left
// as it was; a crash, a hang or anything else is a finding.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "data/dictionary.h"
#include "fuzz/fuzz_support.h"
#include "runtime/core/errors.h"

namespace {

// Far more records than an input of the fuzzer's size can hold.
constexpr int kMaxReads = 100000;

std::filesystem::path work_folder;
int start_folder = -1;  // the folder the fuzzer was started in, to return to

void remove_work_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(work_folder, ignored);
}

bool known_code(int code) {
    for (int known :
         {rt::RT_OK, rt::RT_FILE_NOT_FOUND, rt::RT_ACCESS_DENIED, rt::RT_NO_RECORD,
          rt::RT_RECORD_NOT_FOUND, rt::RT_BAD_RECORD, rt::RT_NOT_OPEN, rt::RT_BAD_REQUEST,
          rt::RT_KEY_INVALID, rt::RT_FILE_INVALID, rt::RT_ALREADY_OPEN, rt::RT_DRIVER_ERROR}) {
        if (code == known)
            return true;
    }
    return false;
}

int checked(int code) {
    fuzz::fuzz_check(known_code(code), "the driver gives one of the runtime's codes");
    fuzz::fuzz_check(code == rt_error_code(), "the code given is the code left");
    return code;
}

// Reads the file or a view in one direction until the first failure, which
// must be a read's own.
template <class Sequence>
void read_through(Sequence& sequence, int (*step)(Sequence&)) {
    int code = rt::RT_OK;
    for (int reads = 0; reads < kMaxReads && code == rt::RT_OK; ++reads)
        code = checked(step(sequence));
    fuzz::fuzz_check(code != rt::RT_OK, "a read reaches an end");
    fuzz::fuzz_check(code != rt::RT_NOT_OPEN && code != rt::RT_ALREADY_OPEN,
                     "an open file reads as open");
}

std::string file_bytes() {
    std::ifstream in("PARENT.db", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove("PARENT.db");
    std::filesystem::remove("PARENT.db-journal");
    std::ofstream out("PARENT.db", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::fuzz_check(static_cast<bool>(out), "the input is written");
}

// The browse's way through the open file: a view in key order that streams its
// reads, read forwards, set back to the last record read and read backwards.
void read_view() {
    rt::ViewDecl view(&PARENT, &PAR_IDKEY);
    rt_file_send(PARENT, "QUICKSCAN=on");
    if (checked(rt_file_open(view)) == rt::RT_OK) {
        read_through(view, rt_file_next);
        const std::string position = rt_file_position(view);
        if (checked(rt_file_reset(view, position)) == rt::RT_OK)
            read_through(view, rt_file_previous);
        checked(rt_file_close(view));
    }
    rt_file_send(PARENT, "QUICKSCAN=off");
}

// The program's way through a data file: open (rebuilding a damaged key), read
// both ways, re-read by position, close.
void run_input(const std::uint8_t* data, std::size_t size) {
    write_file(data, size);
    int code = checked(rt_file_open(PARENT, 0x22));
    if (code != rt::RT_OK) {
        fuzz::fuzz_check(
            file_bytes() == std::string_view(reinterpret_cast<const char*>(data), size),
            "a file that does not open is left as it was");
    }
    if (code == rt::RT_KEY_INVALID && checked(rt_file_rebuild_keys(PARENT)) == rt::RT_OK)
        code = checked(rt_file_open(PARENT, 0x22));
    fuzz::fuzz_check((code == rt::RT_OK) == static_cast<bool>(PARENT.state),
                     "a file is open exactly when its open succeeded");
    if (code != rt::RT_OK)
        return;
    if (checked(rt_file_set(PARENT, PAR_IDKEY)) == rt::RT_OK)
        read_through(PARENT, rt_file_next);
    const std::string position = rt_file_position(PARENT);
    if (checked(rt_file_set(PARENT, PAR_IDKEY)) == rt::RT_OK)
        read_through(PARENT, rt_file_previous);
    checked(rt_file_reget(PARENT, position));
    read_view();
    checked(rt_file_close(PARENT));
    fuzz::fuzz_check(!PARENT.state, "a closed file has no state");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/rt-fuzz-file-XXXXXX";
    fuzz::fuzz_check(mkdtemp(pattern.data()) != nullptr, "a private folder is made");
    work_folder = pattern;
    std::atexit(remove_work_folder);
    start_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fuzz::fuzz_check(start_folder >= 0, "the start folder is kept");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fuzz_check(chdir(work_folder.c_str()) == 0, "the private folder is entered");
    run_input(data, size);
    fuzz::fuzz_check(fchdir(start_folder) == 0, "the start folder is entered again");
    return 0;
}
