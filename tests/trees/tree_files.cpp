#include "tests/trees/tree_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>

#include "data/dictionary.h"

namespace trees_test {
namespace {

constexpr int ACCESS_MODE = 0x22;
constexpr int32_t PER_RELATION = 4;

// Fills the file's record buffer from a record: the ids in field order, then STRING.
void fill_buffer(rt::FileDecl& file, const Record& record) {
    ASSERT_EQ(record.ids.size() + 1, file.fields.size()) << file.label;
    for (std::size_t i = 0; i < record.ids.size(); ++i) {
        *static_cast<int32_t*>(file.fields[i].buffer) = record.ids[i];
    }
    const rt::FieldDecl& string = file.fields.back();
    rt::FixedText<10> padded(record.text);
    std::memcpy(string.buffer, padded.data(), static_cast<std::size_t>(string.width));
}

void append_all(rt::FileDecl& file, const std::vector<Record>& records) {
    ASSERT_EQ(rt_file_open(file, ACCESS_MODE), 0) << file.label;
    ASSERT_EQ(rt_file_begin_batch(file), 0);
    for (const Record& r : records) {
        fill_buffer(file, r);
        ASSERT_EQ(rt_file_append(file), 0) << file.label;
    }
    ASSERT_EQ(rt_file_end_batch(file), 0);
    ASSERT_EQ(rt_file_close(file), 0);
}

}  // namespace

std::string family_text(const Path& ids) {
    static constexpr std::array<char, 4> letters = {'P', 'C', 'G', 'T'};
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) text += letters[i] + std::to_string(ids[i]);
    return text;
}

std::vector<Record> family(int generation) {
    std::vector<Record> records;
    Path ids(static_cast<std::size_t>(generation), 1);
    for (;;) {
        records.push_back({ids, family_text(ids)});
        // Counts the path up like a number in base 4, the last id fastest.
        int i = generation - 1;
        while (i >= 0 && ids[static_cast<std::size_t>(i)] == PER_RELATION) {
            ids[static_cast<std::size_t>(i)] = 1;
            --i;
        }
        if (i < 0)
            return records;
        ++ids[static_cast<std::size_t>(i)];
    }
}

void write_file(rt::FileDecl& file, const std::vector<Record>& records) {
    ASSERT_EQ(rt_file_create(file), 0) << file.label;
    append_all(file, records);
}

void append_file(rt::FileDecl& file, const std::vector<Record>& records) {
    append_all(file, records);
}

void write_family() {
    for (rt::FileDecl* file : ALL_FILES) {
        write_file(*file, family(static_cast<int>(file->fields.size()) - 1));
    }
}

void write_empty_files() {
    for (rt::FileDecl* file : ALL_FILES) write_file(*file, {});
}

namespace {

// Runs `change` ("UPDATE records SET ... = ?" or "DELETE FROM records") on the
// one record with these ids, binding `texts` before the ids.
void change_record(const rt::FileDecl& file, const Path& ids, const std::string& change,
                   const std::vector<std::string>& texts) {
    std::string sql = change + " WHERE 1";
    for (std::size_t i = 0; i < ids.size(); ++i) sql += " AND \"" + file.fields[i].name + "\" = ?";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((file.label + ".db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    int n = 0;
    for (const std::string& text : texts)
        sqlite3_bind_text(statement, ++n, text.c_str(), -1, SQLITE_TRANSIENT);
    for (int32_t id : ids) sqlite3_bind_int(statement, ++n, id);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_changes(db), 1) << file.label;
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

}  // namespace

void write_small_family() {
    write_empty_files();
    write_file(PARENT, {{{1}, "P1"}});
    for (rt::FileDecl* file : {&CHILD1, &CHILD2}) {
        write_file(*file, {{{1, 1}, "LEAF"}, {{1, 2}, "C2"}, {{1, 3}, "C3"}});
    }
    for (rt::FileDecl* file : {&GRAND1, &GRAND3})
        write_file(*file, {{{1, 2, 1}, "G"}, {{1, 3, 1}, "H"}});
    for (rt::FileDecl* file : {&GREAT1, &GREAT3}) write_file(*file, {{{1, 2, 1, 1}, "T"}});
}

void store_string(const rt::FileDecl& file, const Path& ids, const std::string& text) {
    // Blank-padded to the field's width, as the driver stores a text.
    std::string stored = text.size() < 10 ? text + std::string(10 - text.size(), ' ') : text;
    change_record(file, ids, "UPDATE records SET \"STRING\" = ?", {stored});
}

void delete_record(const rt::FileDecl& file, const Path& ids) {
    change_record(file, ids, "DELETE FROM records", {});
}

void damage_record(const rt::FileDecl& file, const Path& ids) {
    store_string(file, ids, "far longer than ten characters");
}

void open_browse_files() {
    for (rt::FileDecl* file : {&PARENT, &CHILD1, &CHILD2, &GRAND1, &GRAND3, &GREAT1, &GREAT3}) {
        ASSERT_EQ(rt_file_open(*file, ACCESS_MODE), 0) << file->label;
    }
}

void close_all_files() {
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
}

}  // namespace trees_test
