#include "tests/browse/browse_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "runtime/files/file_state.h"

namespace browse_test {
namespace {

// Creates the file and appends `count` records in one batch, fill(n) setting
// the record buffer for record n; closes the file again.
void write_file(rt::FileDecl& file, int count, const std::function<void(int)>& fill) {
    ASSERT_EQ(rt_file_create(file), 0);
    ASSERT_EQ(rt_file_open(file, ENSUREOPEN_ACCESS_MODE), 0);
    ASSERT_EQ(rt_file_begin_batch(file), 0);
    for (int n = 0; n < count; ++n) {
        fill(n);
        ASSERT_EQ(rt_file_append(file), 0);
    }
    ASSERT_EQ(rt_file_end_batch(file), 0);
    ASSERT_EQ(rt_file_close(file), 0);
}

// Sets a file's STRING field (its last) through its declaration.
void set_string(rt::FileDecl& file, const std::string& text) {
    const rt::FieldDecl& field = file.fields.back();
    rt::FixedText<10> padded(text);
    std::memcpy(field.buffer, padded.data(), static_cast<std::size_t>(field.width));
}

constexpr int PER_RELATION = 4;

// One generation of the family: every path of ids from 1 to 4, one id per id
// field of the file, in key order. STRING names the record's own id.
void write_generation(rt::FileDecl& file, const char* prefix) {
    const int id_fields = static_cast<int>(file.fields.size()) - 1;
    int count = 1;
    for (int i = 0; i < id_fields; ++i) count *= PER_RELATION;
    write_file(file, count, [&](int n) {
        int rest = n;
        for (int i = id_fields - 1; i >= 0; --i) {
            *static_cast<int32_t*>(file.fields[static_cast<std::size_t>(i)].buffer) =
                rest % PER_RELATION + 1;
            rest /= PER_RELATION;
        }
        int32_t own =
            *static_cast<int32_t*>(file.fields[static_cast<std::size_t>(id_fields - 1)].buffer);
        set_string(file, prefix + std::to_string(own));
    });
}

}  // namespace

void write_parents(const std::vector<int32_t>& ids) {
    write_file(PARENT, static_cast<int>(ids.size()), [&](int n) {
        PAR.PARENTID = ids[static_cast<std::size_t>(n)];
        PAR.STRING = "P" + std::to_string(PAR.PARENTID);
    });
}

void write_family() {
    write_generation(PARENT, "P");
    write_generation(CHILD1, "C");
    write_generation(CHILD2, "C");
    write_generation(GRAND1, "G");
    write_generation(GRAND3, "G");
    write_generation(GREAT1, "T");
    write_generation(GREAT3, "T");
}

void run_sql(rt::FileDecl& file, const std::string& sql) {
    // An open file is held against every other writer, so a change made while
    // the browse runs goes through the file's own connection, as a change made
    // by the program itself would.
    sqlite3* db = file.state != nullptr ? file.state->connection.db() : nullptr;
    const bool own = db == nullptr;
    if (own)
        ASSERT_EQ(sqlite3_open((file.label + ".db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    if (own)
        sqlite3_close(db);
}

}  // namespace browse_test
