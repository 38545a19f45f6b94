// Position strings: one fixed form, stable per record, blank-padding ignored,
// anything else refused without touching the buffer; and the services' codes
// on files and views that are not open.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/values.h"
#include "tests/files/sample_file.h"

namespace files_test {
namespace {

// The base fixture leaves the file closed, so this one opens it for every test; the view stays
// closed until a test opens it itself.
class PositionTest : public SampleTest {
  protected:
    void SetUp() override {
        SampleTest::SetUp();
        ASSERT_EQ(rt_file_open(sample_.file, SAMPLE_OPEN_MODE), 0);
    }

    // The positions of all records in key order, read through the file.
    std::vector<std::string> positions() {
        std::vector<std::string> all;
        // Going back to the start lets a test call this twice and get the same list. Afterwards
        // the sequence stands past the last record, and a read that fails midway shows up as a
        // shorter list.
        rt_file_set(sample_.file, sample_.IDKEY);
        while (rt_file_next(sample_.file) == 0) all.push_back(rt_file_position(sample_.file));
        return all;
    }
};

TEST_F(PositionTest, EachRecordHasOneStableDistinctPosition) {
    std::vector<std::string> first = positions();
    ASSERT_EQ(first.size(), SAMPLE_ROWS.size());
    EXPECT_EQ(positions(), first);
    // The set drops duplicates, so equal sizes mean that all positions differ, even those of b1
    // and b1dup, which share the key (2,1).
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
    // A view opens where the file's key positioning stands, and positions() has run that to the
    // end, so it goes back to the start before the view opens.
    ASSERT_EQ(rt_file_set(sample_.file, sample_.IDKEY), 0);
    ASSERT_EQ(rt_file_open(sample_.view), 0);
    for (const std::string& position : first) {
        ASSERT_EQ(rt_file_next(sample_.view), 0);
        EXPECT_EQ(rt_file_position(sample_.view), position);
        EXPECT_LE(position.size(), 512u);
    }
}

TEST_F(PositionTest, PaddedPositionReadsTheSameRecord) {
    std::vector<std::string> all = positions();
    // The whole field is passed on with view(), not clipped, so the services get the position with
    // its padding.
    rt::FixedText<512> padded;
    padded = all[3];
    ASSERT_EQ(rt_file_reget(sample_.file, padded.view()), 0);
    // Entry 3 is b1dup, whose key equals that of b1: a position that held the key alone could not
    // tell the two apart.
    EXPECT_EQ(sample_.SMP.NAME.clipped(), SAMPLE_KEY_ORDER[3]);
    EXPECT_TRUE(rt::text_equal(rt_file_position(sample_.file), padded.view()));
    ASSERT_EQ(rt_file_open(sample_.view), 0);
    ASSERT_EQ(rt_file_reset(sample_.view, padded.view()), 0);
    // A reset reads nothing by itself; the next read forward gives the very record of the
    // position.
    ASSERT_EQ(rt_file_next(sample_.view), 0);
    EXPECT_EQ(sample_.SMP.NAME.clipped(), SAMPLE_KEY_ORDER[3]);
}

TEST_F(PositionTest, UnusablePositionsLeaveTheBufferAlone) {
    std::vector<std::string> all = positions();
    struct Bad {
        std::string position;
        int code;
    };
    // Blank text and a well-formed number without a record are "not found"; the other entries are
    // malformed. A leading blank or zero is refused, so a record has one spelling. Trailing blanks
    // are ignored in a 512-character field, yet 600 of them after a valid position are too many.
    const std::vector<Bad> bad = {
        {"", rt::RT_RECORD_NOT_FOUND},
        {"   ", rt::RT_RECORD_NOT_FOUND},
        {"999", rt::RT_RECORD_NOT_FOUND},
        {"0", rt::RT_BAD_REQUEST},
        {"-1", rt::RT_BAD_REQUEST},
        {" " + all[0], rt::RT_BAD_REQUEST},
        {"0" + all[0], rt::RT_BAD_REQUEST},
        {all[0] + "x", rt::RT_BAD_REQUEST},
        {"1 OR 1=1", rt::RT_BAD_REQUEST},
        {"99999999999999999999999", rt::RT_BAD_REQUEST},
        {all[0] + std::string(600, ' '), rt::RT_BAD_REQUEST},
    };
    ASSERT_EQ(rt_file_open(sample_.view), 0);
    for (const Bad& b : bad) {
        SCOPED_TRACE("position \"" + b.position.substr(0, 30) + "\"");
        // No sample row holds these values, so a refused call that loaded a record or cleared the
        // buffer would show in the checks below.
        sample_.compose({77, 88, "kept"});
        EXPECT_EQ(rt_file_reget(sample_.file, b.position), b.code);
        EXPECT_EQ(rt_file_reget(sample_.view, b.position), b.code);
        EXPECT_EQ(rt_file_reset(sample_.view, b.position), b.code);
        EXPECT_EQ(sample_.SMP.ID, 77);
        EXPECT_EQ(sample_.SMP.SUB, 88);
        EXPECT_EQ(sample_.SMP.NAME.clipped(), "kept");
    }
}

TEST_F(PositionTest, NoCurrentRecordGivesNoPosition) {
    // This places the sequence ahead of the first record without reading, so no record is current
    // yet.
    ASSERT_EQ(rt_file_set(sample_.file, sample_.IDKEY), 0);
    EXPECT_EQ(rt_file_position(sample_.file), "");
    // The position comes back as text, so the reason for a failure has to be fetched from the
    // error code before another service is called.
    EXPECT_EQ(rt_error_code(), rt::RT_RECORD_NOT_FOUND);
    ASSERT_EQ(rt_file_next(sample_.file), 0);
    EXPECT_NE(rt_file_position(sample_.file), "");
    // SUB still holds 1 from a1, so the key is (2,1), which b1 has. Even a key that matches a
    // record drops the current one until the next read.
    sample_.SMP.ID = 2;
    ASSERT_EQ(rt_key_set(sample_.IDKEY), 0);
    EXPECT_EQ(rt_key_position(sample_.IDKEY), "");
}

TEST_F(PositionTest, ClosedFilesAndViewsAnswerNotOpen) {
    // A second declaration whose file is not created or opened here; sample_ stays open beside it,
    // so open state must be kept per declaration.
    SampleFile other("OTHER");
    // The lambdas capture nothing and so convert to plain function pointers, which lets one loop
    // run them all. Opening the view is among them because a view needs its file open first.
    const std::vector<std::pair<const char*, int (*)(SampleFile&)>> calls = {
        {"close file", [](SampleFile& s) { return rt_file_close(s.file); }},
        {"close view", [](SampleFile& s) { return rt_file_close(s.view); }},
        {"open view", [](SampleFile& s) { return rt_file_open(s.view); }},
        {"append", [](SampleFile& s) { return rt_file_append(s.file); }},
        {"begin batch", [](SampleFile& s) { return rt_file_begin_batch(s.file); }},
        {"end batch", [](SampleFile& s) { return rt_file_end_batch(s.file); }},
        {"set", [](SampleFile& s) { return rt_file_set(s.file, s.IDKEY); }},
        {"key set", [](SampleFile& s) { return rt_key_set(s.IDKEY); }},
        {"next", [](SampleFile& s) { return rt_file_next(s.file); }},
        {"previous", [](SampleFile& s) { return rt_file_previous(s.file); }},
        {"view next", [](SampleFile& s) { return rt_file_next(s.view); }},
        {"view previous", [](SampleFile& s) { return rt_file_previous(s.view); }},
        {"reget", [](SampleFile& s) { return rt_file_reget(s.file, "1"); }},
        {"view reget", [](SampleFile& s) { return rt_file_reget(s.view, "1"); }},
        {"view reset", [](SampleFile& s) { return rt_file_reset(s.view, "1"); }},
        {"position",
         [](SampleFile& s) { return rt_file_position(s.file).empty() ? rt_error_code() : -1; }},
        {"send",
         [](SampleFile& s) {
             // This service answers with text; an answer that is not empty becomes -1, so an
             // unexpected success fails the comparison in the loop.
             return rt_file_send(s.file, "QUICKSCAN=on").empty() ? rt_error_code() : -1;
         }},
    };
    for (const auto& [title, call] : calls) {
        SCOPED_TRACE(title);
        EXPECT_EQ(call(other), rt::RT_NOT_OPEN);
    }
}

TEST_F(PositionTest, OptionsAndFiltersTheDriverDoesNotKnowAreRefused) {
    // An accepted option is echoed back as the answer, while a refused one leaves its reason in
    // the error code.
    EXPECT_EQ(rt_file_send(sample_.file, "QUICKSCAN=on"), "QUICKSCAN=on");
    EXPECT_EQ(rt_file_send(sample_.file, "QUICKSCAN=off"), "QUICKSCAN=off");
    EXPECT_EQ(rt_file_send(sample_.file, "FASTSCAN=on"), "");
    EXPECT_EQ(rt_error_code(), rt::RT_BAD_REQUEST);
    EXPECT_EQ(rt_set_object_property(sample_.view, ""), 0);
    EXPECT_EQ(rt_file_open(sample_.view), 0);
    EXPECT_EQ(rt_file_open(sample_.view), rt::RT_ALREADY_OPEN);
    ASSERT_EQ(rt_file_close(sample_.view), 0);
    EXPECT_EQ(rt_set_object_property(sample_.view, "ID > 1"), rt::RT_BAD_REQUEST);
    EXPECT_EQ(rt_file_open(sample_.view), 0);  // the refused filter was not kept
    EXPECT_EQ(rt_file_begin_batch(sample_.file), 0);
    // Batches do not nest. The refused second begin leaves the first batch running, so exactly one
    // end succeeds after it.
    EXPECT_EQ(rt_file_begin_batch(sample_.file), rt::RT_BAD_REQUEST);
    EXPECT_EQ(rt_file_end_batch(sample_.file), 0);
    EXPECT_EQ(rt_file_end_batch(sample_.file), rt::RT_BAD_REQUEST);
    // An open file is already open, even for a mode that a closed one refuses.
    EXPECT_EQ(rt_file_open(sample_.file, (rt::ACCESS_READ_WRITE + 1) | rt::DENY_NONE),
              rt::RT_ALREADY_OPEN);
    // This has the same label and so the same path as sample_, but it is a declaration of its own:
    // it counts as closed, and its key is refused on sample_'s file although both keys are
    // declared alike.
    SampleFile other("SAMPLE");
    EXPECT_EQ(rt_file_set(other.file, sample_.IDKEY), rt::RT_NOT_OPEN);
    EXPECT_EQ(rt_file_set(sample_.file, other.IDKEY), rt::RT_BAD_REQUEST);
}

}  // namespace
}  // namespace files_test
