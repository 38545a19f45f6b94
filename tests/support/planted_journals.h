// Rollback journals in SQLite's format, to plant beside a data file as a crash
// or another program would leave them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct JournalPage {
    uint32_t number;    // from 1
    std::string bytes;  // the page's old content, one page long
};

// A hot journal of one segment (sector size 512) for a database of page_size
// bytes a page that held pages_before pages before the change, restoring the
// pages given; with super_journal, that name ends it as SQLite writes it.
std::string rollback_journal(uint32_t page_size, uint32_t pages_before,
                             const std::vector<JournalPage>& pages,
                             const std::string& super_journal = "");

// A hot journal that restores the pages numbered of the database whose bytes
// are given, as they stand there, and says the file had as many pages as the
// database's header states.
std::string journal_of_pages(const std::string& database, const std::vector<uint32_t>& numbers);

// What a crash inside a batch leaves beside the database whose bytes are
// given: a hot journal that restores its first page as it stands.
std::string crash_journal(const std::string& database);

// A hot journal that, played back on a file of the same page size, makes it
// the database whose bytes are given: every page of it, and its page count
// as the count before the change.
std::string journal_restoring(const std::string& database);

// Writes bytes as the whole file at path.
void plant_file(const std::string& path, const std::string& bytes);

// The page size a database's header states.
uint32_t page_size_of(const std::string& database);

}  // namespace testing_support
