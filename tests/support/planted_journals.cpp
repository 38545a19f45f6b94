/*
 * Builds SQLite rollback journals as byte strings and writes them to disk. One builder lays out
 * the header, the page records and an optional super-journal trailer; the other builders cut pages
 * out of a database image, number them from 1 and hand them to it. Integers are stored big-endian,
 * and the page checksums start from the same nonce that the header carries.
 */
#include "tests/support/planted_journals.h"

#include <filesystem>
#include <fstream>

namespace testing_support {
namespace {

constexpr unsigned char MAGIC[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr uint32_t SECTOR = 512;
constexpr uint32_t NONCE = 0x5eed;

void put32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// SQLite's page checksum: the nonce plus every 200th byte from the end.
uint32_t checksum(const std::string& page) {
    // For a 4096-byte page the bytes added are those at 3896, 3696 and so on down to 96. Byte 0 is
    // never added, so a page of 200 bytes or fewer gives the bare nonce.
    uint32_t sum = NONCE;
    for (int i = static_cast<int>(page.size()) - 200; i > 0; i -= 200)
        sum += static_cast<unsigned char>(page[static_cast<std::size_t>(i)]);
    return sum;
}

uint32_t get32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::string rollback_journal(uint32_t page_size, uint32_t pages_before,
                             const std::vector<JournalPage>& pages,
                             const std::string& super_journal) {
    std::string out(reinterpret_cast<const char*>(MAGIC), sizeof MAGIC);
    put32(out, static_cast<uint32_t>(pages.size()));
    put32(out, NONCE);
    put32(out, pages_before);
    put32(out, SECTOR);
    put32(out, page_size);
    // The magic and the five numbers take 28 bytes; the zeros up to 512 put the first page record
    // on the sector boundary that the header declares.
    out.resize(SECTOR, '\0');
    for (const JournalPage& page : pages) {
        put32(out, page.number);
        out += page.bytes;
        put32(out, checksum(page.bytes));
    }
    if (!super_journal.empty()) {
        uint32_t sum = 0;
        for (char c : super_journal) sum += static_cast<unsigned char>(c);
        put32(out, 0x40000000 / page_size + 1);  // the page that holds the lock bytes
        out += super_journal;
        put32(out, static_cast<uint32_t>(super_journal.size()));
        put32(out, sum);
        out.append(reinterpret_cast<const char*>(MAGIC), sizeof MAGIC);
    }
    return out;
}

void plant_file(const std::string& path, const std::string& bytes) {
    // A new file rather than one cut to nothing and written again, which a
    // file system may flush to disk at once.
    std::error_code none;
    std::filesystem::remove(path, none);
    std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t page_size_of(const std::string& database) {
    uint32_t size =
        static_cast<unsigned char>(database[16]) << 8 | static_cast<unsigned char>(database[17]);
    // Two bytes cannot hold 65536, so the header states it as 1; the bytes 0x10 0x00 give 4096.
    return size == 1 ? 65536 : size;
}

std::string journal_of_pages(const std::string& database, const std::vector<uint32_t>& numbers) {
    const uint32_t page_size = page_size_of(database);
    std::vector<JournalPage> pages;
    for (uint32_t number : numbers)
        pages.push_back(
            {number, database.substr((number - 1) * std::size_t{page_size}, page_size)});
    // The page count is read at offset 28, so the image needs at least 32 bytes.
    return rollback_journal(page_size, get32(database, 28), pages);
}

std::string crash_journal(const std::string& database) {
    return journal_of_pages(database, {1});
}

std::string journal_restoring(const std::string& database) {
    const uint32_t page_size = page_size_of(database);
    std::vector<JournalPage> pages;
    // An image of 8192 bytes with 4096-byte pages gives records 1 and 2 and a count of 2. Its
    // length must be a whole number of pages, as a record does not state its own length.
    for (std::size_t at = 0; at < database.size(); at += page_size)
        pages.push_back(
            {static_cast<uint32_t>(at / page_size + 1), database.substr(at, page_size)});
    return rollback_journal(page_size, static_cast<uint32_t>(pages.size()), pages);
}

}  // namespace testing_support
