// Fuzz target: opening a data file that came from outside. An input is the
// whole content of PARENT.db, written into a private temporary folder that is
// the working directory while the input runs (libFuzzer's own paths stay
// relative to the folder it was started in). Its last byte chooses what is
// planted beside it: nothing, a crash's journal of its first page, a journal
// that names a super-journal, one that restores its first page in
// write-ahead-log mode, a write-ahead log, a shared-memory index, a link in
// place of a journal or of a log. The file is opened as the program opens it
// (a damaged key is rebuilt, then the open is tried again), read through in
// record order and in key order forwards and backwards, a record re-read by
// its position, read again through a streaming view as the browse reads it,
// and closed. Every call must end in one of the runtime's error codes, the
// same one rt_error_code() then gives; a file that does not open must be left
// as it was with everything beside it, and the file a journal names as its
// super-journal is never touched; a crash, a hang or anything else is a
// finding.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "fuzz/fuzz_support.h"
#include "runtime/core/errors.h"
#include "tests/support/planted_journals.h"

namespace {

// Far more records than an input of the fuzzer's size can hold.
constexpr int MAX_READS = 100000;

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
    for (int reads = 0; reads < MAX_READS && code == rt::RT_OK; ++reads)
        code = checked(step(sequence));
    fuzz::fuzz_check(code != rt::RT_OK, "a read reaches an end");
    fuzz::fuzz_check(code != rt::RT_NOT_OPEN && code != rt::RT_ALREADY_OPEN,
                     "an open file reads as open");
}

std::string file_bytes(const char* path = "PARENT.db") {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* SIDECARS[] = {"PARENT.db-journal", "PARENT.db-wal", "PARENT.db-shm"};
constexpr const char* SUPER_JOURNAL = "super-journal";
constexpr const char* SUPER_JOURNAL_TEXT = "named by a journal";

// What lies beside the data file: each sidecar's bytes, or where its link leads.
std::string beside() {
    std::string seen;
    for (const char* sidecar : SIDECARS) {
        std::error_code none;
        if (std::filesystem::is_symlink(sidecar, none))
            seen += std::string(sidecar) + " -> " + std::filesystem::read_symlink(sidecar).string();
        else if (std::filesystem::exists(sidecar, none))
            seen += std::string(sidecar) + ": " + file_bytes(sidecar);
        seen += '\n';
    }
    return seen;
}

// The page size the input's header states, when it is one SQLite could use.
uint32_t page_size(const std::string& input) {
    uint32_t size = input.size() >= 100 ? testing_support::page_size_of(input) : 0;
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 4096;
}

// What plant_beside planted.
enum Planted {
    NOTHING,
    CRASH_JOURNAL,
    SUPER_JOURNAL_NAMED,
    LOG_MODE_PAGE,
    LOG,
    SHARED_MEMORY,
    JOURNAL_LINK,
    LOG_LINK,
    PLANTED_KINDS
};

Planted plant_beside(const std::string& input) {
    const uint32_t page = page_size(input);
    // As many pages as the file holds, so a journal played back cuts nothing off.
    const auto pages = static_cast<uint32_t>((input.size() + page - 1) / page);
    std::string first(input.substr(0, page));
    first.resize(page, '\0');
    const auto kind = static_cast<Planted>(
        input.empty() ? 0 : static_cast<unsigned char>(input.back()) % PLANTED_KINDS);
    switch (kind) {
        case CRASH_JOURNAL:
            testing_support::plant_file(
                SIDECARS[0], testing_support::rollback_journal(page, pages, {{1, first}}));
            break;
        case SUPER_JOURNAL_NAMED:
            testing_support::plant_file(
                SIDECARS[0],
                testing_support::rollback_journal(
                    page, pages, {}, std::filesystem::absolute(SUPER_JOURNAL).string()));
            break;
        case LOG_MODE_PAGE:
            first[18] = first[19] = 2;
            testing_support::plant_file(
                SIDECARS[0], testing_support::rollback_journal(page, pages, {{1, first}}));
            break;
        case LOG:
            testing_support::plant_file(SIDECARS[1], input);
            break;
        case SHARED_MEMORY:
            testing_support::plant_file(SIDECARS[2], input);
            break;
        case JOURNAL_LINK:
            testing_support::plant_file(
                "elsewhere", testing_support::rollback_journal(page, pages, {{1, first}}));
            std::filesystem::create_symlink("elsewhere", SIDECARS[0]);
            break;
        case LOG_LINK:
            std::filesystem::create_symlink("nowhere", SIDECARS[1]);
            break;
        default:
            break;
    }
    return kind;
}

Planted write_file(const std::uint8_t* data, std::size_t size) {
    for (const char* path : {"PARENT.db", "elsewhere"}) std::filesystem::remove(path);
    for (const char* sidecar : SIDECARS) std::filesystem::remove(sidecar);
    if (!std::filesystem::exists(SUPER_JOURNAL))
        testing_support::plant_file(SUPER_JOURNAL, SUPER_JOURNAL_TEXT);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream out("PARENT.db", std::ios::binary);
    out << input;
    out.close();
    fuzz::fuzz_check(static_cast<bool>(out), "the input is written");
    return plant_beside(input);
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
    const Planted kind = write_file(data, size);
    const std::string planted = beside();
    int code = checked(rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE));
    fuzz::fuzz_check(file_bytes(SUPER_JOURNAL) == SUPER_JOURNAL_TEXT,
                     "the file a journal names is never touched");
    // Only a crash's journal is ever played back (and then removed), leaving
    // the file as the journal restored it.
    const bool played = planted != beside();
    fuzz::fuzz_check(!played || (kind == CRASH_JOURNAL && !std::filesystem::exists(SIDECARS[0])),
                     "only a crash's journal is played back");
    if (code != rt::RT_OK && !played) {
        fuzz::fuzz_check(
            file_bytes() == std::string_view(reinterpret_cast<const char*>(data), size),
            "a file that does not open is left as it was");
    }
    if (code == rt::RT_KEY_INVALID && checked(rt_file_rebuild_keys(PARENT)) == rt::RT_OK)
        code = checked(rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE));
    fuzz::fuzz_check((code == rt::RT_OK) == static_cast<bool>(PARENT.state),
                     "a file is open exactly when its open succeeded");
    if (code != rt::RT_OK)
        return;
    // Damage inside the file is met by the reads: through record order, then the key.
    read_through(PARENT, rt_file_next);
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
