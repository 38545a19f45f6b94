// What one run of the data generator leaves in the eleven files.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "gendata/gendata.h"
#include "runtime/core/errors.h"
#include "tests/gendata/gendata_fixture.h"

namespace gendata_test {
namespace {

class GeneratedData : public GenDataTest {
  protected:
    // Every file holds exactly the records of its generation, appended in key
    // order (record numbers ascend with the key), and is open.
    void expect_generated_files() {
        std::size_t total = 0;
        for (rt::FileDecl* file : ALL_FILES) {
            SCOPED_TRACE(file->label);
            int generation = static_cast<int>(file->fields.size()) - 1;
            std::vector<StoredRecord> stored = read_file(*file);
            EXPECT_EQ(stored, expected_records(generation));
            for (std::size_t i = 1; i < stored.size(); ++i) {
                EXPECT_LT(stored[i - 1].number, stored[i].number) << "record " << i;
            }
            total += stored.size();
            EXPECT_EQ(rt_file_open(*file, ENSUREOPEN_ACCESS_MODE), rt::RT_ALREADY_OPEN);
        }
        EXPECT_EQ(total, 1316u);
    }
};

TEST_F(GeneratedData, FreshFolderGetsAllElevenFilesFilled) {
    GenData procedure;
    procedure.run();
    EXPECT_EQ(procedure.RECORDSCREATED, 1316);
    for (rt::FileDecl* file : ALL_FILES) {
        EXPECT_TRUE(std::filesystem::exists(file->label + ".db")) << file->label;
    }
    expect_generated_files();
    EXPECT_TRUE(messages.empty());
}

TEST_F(GeneratedData, LastGreatRecordIsPaddedToTenCharacters) {
    GENDATA();
    ASSERT_EQ(rt_file_set(GREAT4, GT4_IDKEY), rt::RT_OK);
    ASSERT_EQ(rt_file_previous(GREAT4), rt::RT_OK);
    EXPECT_EQ(GT4.PARENTID, 4);
    EXPECT_EQ(GT4.CHILDID, 4);
    EXPECT_EQ(GT4.GRANDCHILDID, 4);
    EXPECT_EQ(GT4.GREATGRANDCHILDID, 4);
    EXPECT_EQ(GT4.STRING.view(), "P4C4G4T4  ");
}

// The second run meets the first run's files still open: it closes them,
// creates them anew and ends with the same data, not twice the records.
TEST_F(GeneratedData, SecondRunReplacesTheFirstRunsOpenFiles) {
    GENDATA();
    GENDATA();
    expect_generated_files();
    EXPECT_TRUE(messages.empty());
}

// Files from before the run are emptied, and one that went missing is made again.
TEST_F(GeneratedData, RunAfterAFileWentMissingRecreatesIt) {
    GENDATA();
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    std::filesystem::remove(GRAND3.label + ".db");
    GENDATA();
    expect_generated_files();
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace gendata_test
