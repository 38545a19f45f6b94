// The program's data dictionary as the driver sees it: each file's label,
// prefix, record size, fields and key, and records that go through each
// file's own buffer into storage and back.
#include "data/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ensure_open.h"
#include "runtime/core/errors.h"
#include "tests/support/temp_dir.h"

namespace {

// Compares the declared files one by one with a table written out by hand, then sends records
// through the buffers of two of them. The layout test pairs the table with ALL_FILES by position,
// so both must list the files in the same order. The storage test creates and opens every file
// first and closes them all at the end.
struct Expected {
    rt::FileDecl* file;
    const char* label;
    const char* prefix;
    int size;
    std::vector<std::string> fields;
};

// Each level repeats the ids of the level above, adds its own and ends with STRING.
const std::vector<std::string> PARENT_FIELDS = {"PARENTID", "STRING"};
const std::vector<std::string> CHILD_FIELDS = {"PARENTID", "CHILDID", "STRING"};
const std::vector<std::string> GRAND_FIELDS = {"PARENTID", "CHILDID", "GRANDCHILDID", "STRING"};
const std::vector<std::string> GREAT_FIELDS = {"PARENTID", "CHILDID", "GRANDCHILDID",
                                               "GREATGRANDCHILDID", "STRING"};

// Sizes are 4 bytes for each id plus 10 for STRING: PARENT has 4 + 10 = 14, the GREAT files 4 * 4
// + 10 = 26.
const std::vector<Expected> EXPECTED_FILES = {
    {&PARENT, "PARENT", "PAR", 14, PARENT_FIELDS}, {&CHILD1, "CHILD1", "CH1", 18, CHILD_FIELDS},
    {&CHILD2, "CHILD2", "CH2", 18, CHILD_FIELDS},  {&GRAND1, "GRAND1", "GR1", 22, GRAND_FIELDS},
    {&GRAND2, "GRAND2", "GR2", 22, GRAND_FIELDS},  {&GRAND3, "GRAND3", "GR3", 22, GRAND_FIELDS},
    {&GRAND4, "GRAND4", "GR4", 22, GRAND_FIELDS},  {&GREAT1, "GREAT1", "GT1", 26, GREAT_FIELDS},
    {&GREAT2, "GREAT2", "GT2", 26, GREAT_FIELDS},  {&GREAT3, "GREAT3", "GT3", 26, GREAT_FIELDS},
    {&GREAT4, "GREAT4", "GT4", 26, GREAT_FIELDS},
};

class DictionaryTest : public testing_support::TempDirTest {};

TEST_F(DictionaryTest, FilesHaveTheirLayoutsAndIdKey) {
    // Must stop the test on a difference, since the loop indexes ALL_FILES by the table's length.
    ASSERT_EQ(ALL_FILES.size(), EXPECTED_FILES.size());
    for (std::size_t i = 0; i < EXPECTED_FILES.size(); ++i) {
        const Expected& e = EXPECTED_FILES[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(ALL_FILES[i], e.file);
        EXPECT_EQ(e.file->label, e.label);
        EXPECT_EQ(e.file->prefix, e.prefix);
        EXPECT_EQ(record_size(*e.file), e.size);
        std::vector<std::string> names;
        std::vector<int> ids;
        for (const rt::FieldDecl& field : e.file->fields) {
            names.push_back(field.name);
            bool id = field.name != "STRING";
            EXPECT_EQ(field.type, id ? rt::FieldType::LONG : rt::FieldType::TEXT);
            EXPECT_EQ(field.width, id ? 4 : 10);
            // Collects the positions of the id fields, which the key must list in the same order:
            // 0 and 1 for a child file. The name was just added, so its position is size() - 1.
            if (id)
                ids.push_back(static_cast<int>(names.size()) - 1);
        }
        EXPECT_EQ(names, e.fields);
        ASSERT_EQ(e.file->keys.size(), 1u);
        EXPECT_EQ(e.file->keys[0]->name, "IDKEY");
        EXPECT_EQ(e.file->keys[0]->file, e.file);
        EXPECT_EQ(e.file->keys[0]->components, ids);
        EXPECT_EQ(rt_file_name(*e.file), std::string(e.label) + ".db");
    }
}

TEST_F(DictionaryTest, RecordsGoThroughEachFilesOwnBuffer) {
    for (rt::FileDecl* file : ALL_FILES) {
        SCOPED_TRACE(file->label);
        ASSERT_EQ(rt_file_create(*file), 0);
        ASSERT_EQ(rt_file_open(*file, ENSUREOPEN_ACCESS_MODE), 0);
    }
    GT4 = GreatRecord{};
    GT4.PARENTID = 4;
    GT4.CHILDID = 3;
    GT4.GRANDCHILDID = 2;
    GT4.GREATGRANDCHILDID = 1;
    GT4.STRING = "P4C3G2T1";
    ASSERT_EQ(rt_file_append(GREAT4), 0);
    PAR.PARENTID = 7;
    PAR.STRING = "P7";
    ASSERT_EQ(rt_file_append(PARENT), 0);
    // Both buffers are emptied so that the values checked below can only have come from storage.
    GT4 = GreatRecord{};
    PAR = ParentRecord{};
    // Starts reading in key order; the next call then loads the first record into the file's
    // buffer.
    ASSERT_EQ(rt_file_set(GREAT4, GT4_IDKEY), 0);
    ASSERT_EQ(rt_file_next(GREAT4), 0);
    EXPECT_EQ(GT4.PARENTID, 4);
    EXPECT_EQ(GT4.CHILDID, 3);
    EXPECT_EQ(GT4.GRANDCHILDID, 2);
    EXPECT_EQ(GT4.GREATGRANDCHILDID, 1);
    EXPECT_EQ(GT4.STRING.view(), "P4C3G2T1  ");
    ASSERT_EQ(rt_file_set(PARENT, PAR_IDKEY), 0);
    ASSERT_EQ(rt_file_next(PARENT), 0);
    EXPECT_EQ(PAR.PARENTID, 7);
    EXPECT_EQ(PAR.STRING.view(), "P7        ");
    // Nothing was appended to GREAT1, so finding a record there would mean that GREAT4's had gone
    // to the wrong file.
    EXPECT_EQ(rt_file_next(GREAT1), rt::RT_NO_RECORD);
    for (rt::FileDecl* file : ALL_FILES) EXPECT_EQ(rt_file_close(*file), 0);
}

}  // namespace
