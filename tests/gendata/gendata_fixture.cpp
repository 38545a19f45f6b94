/*
 * The fixture turns message boxes into recorded text, so a run needs nobody to answer it, and two
 * functions produce the lists that a test compares. One reads a file through its first key until
 * the records end; the other builds the expected order in memory, depth first. TearDown closes the
 * files and drops the message responder before the base fixture takes down its part.
 */
#include "tests/gendata/gendata_fixture.h"

#include <functional>

#include "data/dictionary.h"
#include "runtime/core/errors.h"

namespace gendata_test {

void GenDataTest::SetUp() {
    TempDirTest::SetUp();
    rt::set_message_responder([this](const rt::MessageRequest& request) {
        reports.push_back(request.text);
        return rt::BUTTON_OK;
    });
}

void GenDataTest::TearDown() {
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    // The responder holds this fixture's address, so it must not outlive the fixture.
    rt::set_message_responder({});
    TempDirTest::TearDown();
}

std::vector<StoredRecord> read_file(rt::FileDecl& file) {
    std::vector<StoredRecord> records;
    EXPECT_EQ(rt_file_set(file, *file.keys.front()), rt::RT_OK) << file.label;
    while (rt_file_next(file) == rt::RT_OK) {
        StoredRecord record;
        for (const rt::FieldDecl& field : file.fields) {
            if (field.type == rt::FieldType::Long) {
                record.ids.push_back(*static_cast<const int32_t*>(field.buffer));
            } else {
                record.text.assign(static_cast<const char*>(field.buffer), field.width);
            }
        }
        record.number = std::stoll(rt_file_position(file));
        records.push_back(record);
    }
    // The loop ends on any failure, so this tells the end of the file from a read error.
    EXPECT_EQ(rt_error_code(), rt::RT_NO_RECORD) << file.label;
    return records;
}

std::vector<StoredRecord> expected_records(int generation) {
    static constexpr char LETTERS[] = "PCGT";
    std::vector<StoredRecord> records;
    // Depth first: each record, then everything under it, before its next sibling.
    std::function<void(const StoredRecord&)> descend = [&](const StoredRecord& above) {
        for (int32_t id = 1; id <= 4; ++id) {
            StoredRecord record = above;
            record.ids.push_back(id);
            record.text += LETTERS[above.ids.size()];
            record.text += std::to_string(id);
            if (static_cast<int>(record.ids.size()) < generation) {
                descend(record);
                continue;
            }
            // At generation 4 "P1C1G1T1" has 8 characters and gets two blanks; at generation 2
            // "P1C1" gets six.
            record.text.resize(10, ' ');
            records.push_back(record);
        }
    };
    descend(StoredRecord{});
    return records;
}

}  // namespace gendata_test
