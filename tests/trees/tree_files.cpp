/*
 * Fills the data files the tree tests read, and alters single records in them with SQL that
 * bypasses the driver. The two writers pass on the first failure text they get and write nothing
 * after it. The store, delete and damage helpers end in one shared UPDATE or DELETE that picks its
 * record by the leading id fields.
 */
#include "tests/trees/tree_files.h"

#include <gtest/gtest.h>

#include "data/dictionary.h"
#include "tests/support/stored_files.h"

namespace trees_test {
namespace {

// Runs `change` ("UPDATE records SET ... = ?" or "DELETE FROM records") on the
// one record with these ids, binding `texts` before the ids.
void change_record(const rt::FileDecl& file, const Path& ids, const std::string& change,
                   const std::vector<std::string>& texts) {
    // WHERE 1 holds for any row, so each id can be added with a plain AND. The texts come first in
    // `values` because the SET placeholder stands before those of the ids.
    std::string sql = change + " WHERE 1";
    std::vector<SqlValue> values(texts.begin(), texts.end());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        sql += " AND \"" + file.fields[i].name + "\" = ?";
        values.emplace_back(int64_t{ids[i]});
    }
    // A result other than 1 fails the test here, so a mistyped id path does not pass unnoticed.
    EXPECT_EQ(run_sql(rt_file_name(file), sql, values), 1) << file.label;
}

}  // namespace

std::string write_empty_files() {
    for (rt::FileDecl* file : ALL_FILES) {
        if (std::string failure = write_records(*file, {}); !failure.empty())
            return failure;
    }
    return {};
}

std::string write_small_family() {
    std::string failure = write_empty_files();
    // The other files stay empty but exist, so the browse can open its whole set.
    if (failure.empty())
        failure = write_records(PARENT, {{{1}, "P1"}});
    for (rt::FileDecl* file : {&CHILD1, &CHILD2}) {
        if (failure.empty())
            failure = write_records(*file, {{{1, 1}, "LEAF"}, {{1, 2}, "C2"}, {{1, 3}, "C3"}});
    }
    for (rt::FileDecl* file : {&GRAND1, &GRAND3}) {
        if (failure.empty())
            failure = write_records(*file, {{{1, 2, 1}, "G"}, {{1, 3, 1}, "H"}});
    }
    for (rt::FileDecl* file : {&GREAT1, &GREAT3}) {
        if (failure.empty())
            failure = write_records(*file, {{{1, 2, 1, 1}, "T"}});
    }
    return failure;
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
    // These 30 characters pass through store_string unpadded, since it pads texts shorter than 10
    // and cuts none.
    store_string(file, ids, "far longer than ten characters");
}

}  // namespace trees_test
