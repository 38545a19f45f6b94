#include "runtime/files/sidecars.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {
namespace {

// A rollback journal: segments, each a header (padded to the sector size)
// followed by page records (page number, the page's old content, checksum).
// The first header: magic, record count, checksum nonce, the database's size
// before the change, sector size, page size. The name of a super-journal, when
// there is one, ends the file: name, its length, its checksum, the magic.
constexpr unsigned char JOURNAL_MAGIC[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr off_t SUPER_JOURNAL_TRAILER = 16;
constexpr uint32_t RECORDS_TO_THE_END = 0xffffffff;
constexpr uint32_t MIN_SECTOR = 32;
constexpr uint32_t MAX_SIZE = 65536;

uint32_t big_endian(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

bool power_of_two_in(uint32_t value, uint32_t low, uint32_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

bool read_at(int fd, off_t at, void* buffer, std::size_t length) {
    return pread(fd, buffer, length, at) == static_cast<ssize_t>(length);
}

bool sound_first_page(const std::vector<unsigned char>& page, uint32_t page_size) {
    uint32_t stated = 0;
    return data_file_start(page.data(), stated) && stated == page_size;
}

// A page record's checksum as SQLite computes it: the segment's nonce plus
// every 200th byte of the page, counted from its end.
uint32_t page_checksum(const std::vector<unsigned char>& page, uint32_t nonce) {
    uint32_t sum = nonce;
    for (auto i = static_cast<std::ptrdiff_t>(page.size()) - 200; i > 0; i -= 200)
        sum += page[static_cast<std::size_t>(i)];
    return sum;
}

bool names_super_journal(int fd, off_t size) {
    unsigned char trailer[SUPER_JOURNAL_TRAILER];
    if (size < SUPER_JOURNAL_TRAILER ||
        !read_at(fd, size - SUPER_JOURNAL_TRAILER, trailer, sizeof trailer))
        return false;
    return std::memcmp(trailer + 8, JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) == 0 &&
           big_endian(trailer) != 0;
}

// Judges the journal seen by lstat as info: a regular file, and whether
// SQLite takes it for hot (its first byte is not zero). Gives RT_OK or
// RT_FILE_INVALID.
int judge_journal(const std::string& journal, const struct stat& info, bool& hot) {
    if (!S_ISREG(info.st_mode))
        return RT_FILE_INVALID;
    int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return RT_FILE_INVALID;
    struct stat opened {};
    unsigned char first = 0;
    bool same = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                opened.st_dev == info.st_dev && opened.st_ino == info.st_ino;
    hot = same && opened.st_size > 0 && read_at(fd, 0, &first, 1) && first != 0;
    ::close(fd);
    return same ? RT_OK : RT_FILE_INVALID;
}

}  // namespace

bool data_file_start(const unsigned char* bytes, uint32_t& page_size) {
    // SQLite's header string with its NUL, the page size (big-endian, 1 for
    // the largest) and the write and read format versions.
    constexpr char MAGIC[] = "SQLite format 3";
    constexpr std::size_t PAGE_SIZE_AT = 16;
    constexpr std::size_t FORMAT_AT = 18;
    const uint32_t stored = uint32_t{bytes[PAGE_SIZE_AT]} << 8 | bytes[PAGE_SIZE_AT + 1];
    page_size = stored == 1 ? MAX_SIZE : stored;
    return std::memcmp(bytes, MAGIC, sizeof MAGIC) == 0 && bytes[FORMAT_AT] == 1 &&
           bytes[FORMAT_AT + 1] == 1;
}

uint32_t change_counter(const unsigned char* first_page) {
    constexpr std::size_t COUNTER_AT = 24;
    return big_endian(first_page + COUNTER_AT);
}

bool read_journal(int fd, off_t size, uint32_t page_size, JournalPlayback& playback) {
    playback = {};
    unsigned char header[JOURNAL_HEADER_BYTES];
    if (!read_at(fd, 0, header, sizeof header) ||
        std::memcmp(header, JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) != 0) {
        return false;
    }
    const uint32_t sector = big_endian(header + 20);
    if (big_endian(header + 24) != page_size || !power_of_two_in(sector, MIN_SECTOR, MAX_SIZE) ||
        names_super_journal(fd, size)) {
        return false;
    }
    playback.pages_before = big_endian(header + 16);
    const off_t record_bytes = off_t{page_size} + 8;
    std::vector<unsigned char> page(page_size);
    off_t segment = 0;
    while (segment + off_t{sector} <= size && read_at(fd, segment, header, sizeof header) &&
           std::memcmp(header, JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) == 0) {
        off_t at = segment + sector;
        uint32_t records = big_endian(header + 8);
        const uint32_t nonce = big_endian(header + 12);
        if (records == RECORDS_TO_THE_END)
            records = static_cast<uint32_t>((size - at) / record_bytes);
        for (uint32_t i = 0; i < records && at + record_bytes <= size; ++i, at += record_bytes) {
            unsigned char number[4];
            unsigned char sum[4];
            if (!read_at(fd, at, number, sizeof number) ||
                !read_at(fd, at + 4, page.data(), page.size()) ||
                !read_at(fd, at + 4 + off_t{page_size}, sum, sizeof sum))
                return false;
            const uint32_t page_number = big_endian(number);
            if (page_number == 0)
                return true;  // where SQLite stops playing back
            if (page_number > playback.pages_before)
                continue;
            if (big_endian(sum) != page_checksum(page, nonce))
                return true;
            ++playback.pages_played;
            if (page_number == 1) {
                if (!sound_first_page(page, page_size))
                    return false;
                playback.first_pages.push_back(page);
            }
        }
        segment = (at + sector - 1) / sector * sector;
    }
    return true;
}

std::string journal_path(const std::string& path) {
    return path + SIDECAR_SUFFIXES[0];
}

Result inspect_sidecars(const std::string& path, bool& hot) {
    hot = false;
    for (const char* suffix : SIDECAR_SUFFIXES) {
        const std::string sidecar = path + suffix;
        struct stat info {};
        if (lstat(sidecar.c_str(), &info) != 0) {
            if (errno == ENOENT)
                continue;
            return errno_result(errno);
        }
        int code = std::strcmp(suffix, SIDECAR_SUFFIXES[0]) == 0 ? judge_journal(sidecar, info, hot)
                                                                 : RT_FILE_INVALID;
        if (code != RT_OK) {
            hot = false;
            return result_of(code);
        }
    }
    return result_of(RT_OK);
}

}  // namespace rt::files
