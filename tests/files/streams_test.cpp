// Reads against writes: a write between two reads of a sequence leaves the
// next reads the records the file holds after it, in every read mode and
// through the file and a view alike; and reads of a shared file that do not
// stream keep no other opener from writing it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "tests/files/sample_file.h"

namespace files_test {
namespace {

// Appends a record of the given values outside a batch; gives the code.
int append(SampleFile& s, const SampleRow& row) {
    s.compose(row);
    return rt_file_append(s.file);
}

// Gives the first failure's code, 0 when every step succeeded.
int all_of(const std::vector<std::function<int()>>& steps) {
    for (const auto& step : steps) {
        if (int code = step(); code != 0)
            return code;
    }
    return 0;
}

// A write made after reading a1, a2 forward (or e0, c5 backward) in IDKEY
// order, and the records the reads in that direction give after it.
struct Write {
    const char* title;
    std::function<int(SampleFile&)> write;
    std::vector<std::string> forward_rest;
    std::vector<std::string> backward_rest;
};

const std::vector<std::string> AFTER_A2 = {"b1", "b1dup", "c5", "e0"};
const std::vector<std::string> BEFORE_C5 = {"b1dup", "b1", "a2", "a1"};

const std::vector<Write> WRITES = {
    {"an append just after the current record",
     [](SampleFile& s) {
         return append(s, {1, 3, "a3"});
     },
     {"a3", "b1", "b1dup", "c5", "e0"},
     {"b1dup", "b1", "a3", "a2", "a1"}},
    {"an append of the current key, which sorts just after it",
     [](SampleFile& s) {
         return append(s, {1, 2, "a2dup"});
     },
     {"a2dup", "b1", "b1dup", "c5", "e0"},
     {"b1dup", "b1", "a2dup", "a2", "a1"}},
    {"appends on both sides of the records read",
     [](SampleFile& s) {
         return all_of({[&] {
                            return append(s, {0, 0, "z0"});
                        },
                        [&] {
                            return append(s, {2, 0, "b0"});
                        },
                        [&] {
                            return append(s, {4, 0, "d0"});
                        },
                        [&] {
                            return append(s, {9, 9, "f9"});
                        }});
     },
     {"b0", "b1", "b1dup", "c5", "d0", "e0", "f9"},
     {"b1dup", "b1", "b0", "a2", "a1", "z0"}},
    {"a batch of appends",
     [](SampleFile& s) {
         return all_of({[&] { return rt_file_begin_batch(s.file); },
                        [&] {
                            return append(s, {2, 0, "b0"});
                        },
                        [&] {
                            return append(s, {3, 0, "c0"});
                        },
                        [&] { return rt_file_end_batch(s.file); }});
     },
     {"b0", "b1", "b1dup", "c0", "c5", "e0"},
     {"c0", "b1dup", "b1", "b0", "a2", "a1"}},
    {"an empty batch",
     [](SampleFile& s) {
         return all_of({[&] { return rt_file_begin_batch(s.file); },
                        [&] { return rt_file_end_batch(s.file); }});
     },
     AFTER_A2, BEFORE_C5},
    {"a key rebuild", [](SampleFile& s) { return rt_file_rebuild_keys(s.file); }, AFTER_A2,
     BEFORE_C5},
    {"an append and a key rebuild in one batch",
     [](SampleFile& s) {
         return all_of({[&] { return rt_file_begin_batch(s.file); },
                        [&] {
                            return append(s, {1, 3, "a3"});
                        },
                        [&] { return rt_file_rebuild_keys(s.file); },
                        [&] { return rt_file_end_batch(s.file); }});
     },
     {"a3", "b1", "b1dup", "c5", "e0"},
     {"b1dup", "b1", "a3", "a2", "a1"}},
};

class StreamsTest : public testing_support::TempDirTest,
                    public ::testing::WithParamInterface<ReadMode> {
  protected:
    // The NAMEs that reads in one direction give until the end, through the
    // file or its view; stops at the first failure, which must be RT_NO_RECORD.
    std::vector<std::string> read(bool through_view, bool forward, std::size_t count) {
        std::vector<std::string> names;
        while (names.size() < count) {
            int code =
                through_view
                    ? (forward ? rt_file_next(sample_.view) : rt_file_previous(sample_.view))
                    : (forward ? rt_file_next(sample_.file) : rt_file_previous(sample_.file));
            if (code != 0) {
                EXPECT_EQ(code, rt::RT_NO_RECORD);
                break;
            }
            names.emplace_back(sample_.SMP.NAME.clipped());
        }
        return names;
    }

    SampleFile sample_;
};

TEST_P(StreamsTest, AWriteBetweenTwoReadsLeavesTheNextReadsTheRecordsAfterIt) {
    for (const Write& w : WRITES) {
        for (bool through_view : {false, true}) {
            for (bool forward : {true, false}) {
                SCOPED_TRACE(std::string(w.title) + (through_view ? ", view" : ", file") +
                             (forward ? ", forward" : ", backward"));
                write_sample(sample_, SAMPLE_ROWS);
                ASSERT_EQ(open_in(sample_, GetParam()), 0);
                ASSERT_EQ(rt_file_set(sample_.file, sample_.IDKEY), 0);
                if (through_view) {
                    ASSERT_EQ(rt_file_open(sample_.view), 0);
                }
                const std::vector<std::string> first_two =
                    forward ? std::vector<std::string>{"a1", "a2"}
                            : std::vector<std::string>{"e0", "c5"};
                EXPECT_EQ(read(through_view, forward, 2), first_two);
                EXPECT_EQ(w.write(sample_), 0) << rt_error_text();
                EXPECT_EQ(read(through_view, forward, SIZE_MAX),
                          forward ? w.forward_rest : w.backward_rest);
                ASSERT_EQ(rt_file_close(sample_.file), 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReadModes, StreamsTest, ::testing::ValuesIn(READ_MODES),
                         [](const auto& info) { return std::string(info.param.name); });

// Two openers share the file, as two programs opening it with deny-none.
using SharedFileTest = testing_support::TempDirTest;

TEST_F(SharedFileTest, ReadsWithoutQuickscanKeepNoOtherOpenerFromWriting) {
    SampleFile ours;
    SampleFile theirs;
    write_sample(ours, SAMPLE_ROWS);
    const ReadMode seeks = READ_MODES.front();
    ASSERT_FALSE(seeks.quickscan);
    ASSERT_EQ(open_in(ours, seeks), 0);
    ASSERT_EQ(open_in(theirs, seeks), 0);
    ASSERT_EQ(rt_file_set(ours.file, ours.IDKEY), 0);
    ASSERT_EQ(rt_file_next(ours.file), 0);
    EXPECT_EQ(ours.SMP.NAME.clipped(), "a1");
    EXPECT_EQ(append(theirs, {1, 3, "a3"}), 0) << rt_error_text();
    ASSERT_EQ(rt_file_next(ours.file), 0);
    EXPECT_EQ(ours.SMP.NAME.clipped(), "a2");
    ASSERT_EQ(rt_file_next(ours.file), 0);
    EXPECT_EQ(ours.SMP.NAME.clipped(), "a3");
}

}  // namespace
}  // namespace files_test
