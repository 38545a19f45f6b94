// Positioning and reading on a small file: the file's own sequence, keys,
// positions and views, each case a script of steps with the code and the
// record each step must leave. Every case runs in every read mode: single
// seeks, and streamed under either lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ensure_open.h"
#include "runtime/core/errors.h"
#include "tests/files/sample_file.h"

namespace files_test {
namespace {

enum class Op {
    Reopen,     // rt_file_close and rt_file_open on the file
    Set,        // rt_file_set on IDKEY
    KeySet,     // rt_key_set with (id, sub) in the buffer
    Next,       // rt_file_next on the file
    Prev,       // rt_file_previous on the file
    Keep,       // remember rt_file_position of the file
    KeepKey,    // remember rt_key_position (must equal the file's position)
    Reget,      // rt_file_reget on the file with the remembered position
    OpenView,   // rt_file_open on the view (closing it first)
    ViewNext,   // rt_file_next on the view
    ViewPrev,   // rt_file_previous on the view
    KeepView,   // remember rt_file_position of the view
    ViewReset,  // rt_file_reset on the view with the remembered position
    ViewReget,  // rt_file_reget on the view with the remembered position
};

struct Step {
    Op op;
    int code = 0;
    const char* name = nullptr;  // NAME in the buffer afterwards; null: as before the step
    int32_t id = 0;
    int32_t sub = 0;
};

Step read(Op op, const char* name) {
    return {op, 0, name};
}
Step end_of(Op op) {
    return {op, rt::RT_NO_RECORD, nullptr};
}
Step key(int32_t id, int32_t sub) {
    return {Op::KeySet, 0, nullptr, id, sub};
}
Step op(Op o) {
    return {o, 0, nullptr};
}

struct Case {
    const char* title;
    std::vector<Step> steps;
};

const std::vector<Case> CASES = {
    {"a file just opened reads in record-number order",
     {op(Op::Reopen), read(Op::Next, "b1"), read(Op::Next, "a1"), read(Op::Next, "b1dup"),
      read(Op::Prev, "a1"), op(Op::Reopen), read(Op::Prev, "e0"), read(Op::Prev, "a2")}},
    {"forward from the start, past the end and back",
     {op(Op::Set), read(Op::Next, "a1"), read(Op::Next, "a2"), read(Op::Next, "b1"),
      read(Op::Next, "b1dup"), read(Op::Next, "c5"), read(Op::Next, "e0"), end_of(Op::Next),
      end_of(Op::Next), read(Op::Prev, "c5")}},
    {"backward from the start, past the first and forward",
     {op(Op::Set), read(Op::Prev, "e0"), read(Op::Prev, "c5"), read(Op::Prev, "b1dup"),
      read(Op::Prev, "b1"), read(Op::Prev, "a2"), read(Op::Prev, "a1"), end_of(Op::Prev),
      read(Op::Next, "a2")}},
    {"key at a record: equal keys in record-number order",
     {key(2, 1), read(Op::Next, "b1"), read(Op::Next, "b1dup"), read(Op::Next, "c5")}},
    {"key at a record, backward gives the record before it", {key(2, 1), read(Op::Prev, "a2")}},
    {"key between records", {key(1, 3), read(Op::Next, "b1"), key(1, 3), read(Op::Prev, "a2")}},
    {"key between equal keys and the next",
     {key(2, 2), read(Op::Prev, "b1dup"), key(3, 0), read(Op::Next, "c5")}},
    {"key before every record",
     {key(0, 0), end_of(Op::Prev), key(INT32_MIN, INT32_MIN), read(Op::Next, "a1")}},
    {"key after every record",
     {key(9, 9), end_of(Op::Next), key(9, 9), read(Op::Prev, "e0"), key(INT32_MAX, INT32_MAX),
      end_of(Op::Next)}},
    {"a position re-read on the file places the sequence on it",
     {op(Op::Set), read(Op::Next, "a1"), read(Op::Next, "a2"), op(Op::Keep), read(Op::Next, "b1"),
      read(Op::Reget, "a2"), read(Op::Next, "b1"), read(Op::Reget, "a2"), read(Op::Prev, "a1")}},
    {"a position taken through the key re-reads on the file",
     {key(2, 1), read(Op::Next, "b1"), read(Op::Next, "b1dup"), op(Op::KeepKey), op(Op::Set),
      read(Op::Next, "a1"), read(Op::Reget, "b1dup"), read(Op::Next, "c5")}},
    {"a view from the start, both directions",
     {op(Op::Set), op(Op::OpenView), read(Op::ViewNext, "a1"), read(Op::ViewNext, "a2"),
      op(Op::Set), read(Op::ViewPrev, "e0"), end_of(Op::ViewNext), read(Op::ViewPrev, "c5")}},
    {"a view reset to a position: forward gives that record, then either way from it",
     {op(Op::Set), op(Op::OpenView), read(Op::ViewNext, "a1"), read(Op::ViewNext, "a2"),
      read(Op::ViewNext, "b1"), op(Op::KeepView), read(Op::ViewNext, "b1dup"), op(Op::ViewReset),
      read(Op::ViewNext, "b1"), read(Op::ViewNext, "b1dup"), op(Op::ViewReset),
      read(Op::ViewNext, "b1"), read(Op::ViewPrev, "a2")}},
    {"a view reset to a position, then backward gives the record before it",
     {op(Op::Set), op(Op::OpenView), read(Op::ViewNext, "a1"), read(Op::ViewNext, "a2"),
      op(Op::KeepView), op(Op::ViewReset), read(Op::ViewPrev, "a1"), end_of(Op::ViewPrev)}},
    {"a view reset on the equal key's second record keeps record-number order",
     {key(2, 1), read(Op::Next, "b1"), read(Op::Next, "b1dup"), op(Op::Keep), op(Op::OpenView),
      op(Op::ViewReset), read(Op::ViewNext, "b1dup"), read(Op::ViewPrev, "b1")}},
    {"a view opens where the file's key positioning stands",
     {key(2, 1), op(Op::OpenView), read(Op::ViewNext, "b1"), key(2, 1), op(Op::OpenView),
      read(Op::ViewPrev, "a2"), key(4, 0), op(Op::OpenView), read(Op::ViewNext, "e0")}},
    {"setting the file to the start also sets its open view",
     {op(Op::Set), op(Op::OpenView), read(Op::ViewNext, "a1"), read(Op::ViewNext, "a2"),
      op(Op::Set), read(Op::ViewNext, "a1"), read(Op::ViewNext, "a2"), op(Op::Set),
      read(Op::ViewPrev, "e0")}},
    {"a view's reads leave the file's sequence where it was",
     {op(Op::Set), read(Op::Next, "a1"), op(Op::OpenView), read(Op::ViewNext, "a2"),
      read(Op::ViewNext, "b1"), read(Op::ViewNext, "b1dup"), read(Op::Next, "a2")}},
    {"a view's position is the file's position of the same record",
     {op(Op::Set), op(Op::OpenView), read(Op::ViewNext, "a1"), read(Op::ViewNext, "a2"),
      op(Op::KeepView), read(Op::Reget, "a2"), read(Op::ViewNext, "b1")}},
    {"a re-read through a view places the view on that record",
     {key(3, 5), read(Op::Next, "c5"), op(Op::Keep), op(Op::Set), op(Op::OpenView),
      read(Op::ViewNext, "a1"), read(Op::ViewReget, "c5"), read(Op::ViewNext, "e0"),
      read(Op::ViewReget, "c5"), read(Op::ViewPrev, "b1dup")}},
};

class SequenceTest : public testing_support::TempDirTest,
                     public ::testing::WithParamInterface<ReadMode> {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        write_sample(sample_, SAMPLE_ROWS);
        ASSERT_EQ(open_file(), 0);
    }

    int open_file() { return open_in(sample_, GetParam()); }

    // Runs one step; gives the code it returned.
    int run(const Step& step) {
        switch (step.op) {
            case Op::Reopen:
                rt_file_close(sample_.file);
                return open_file();
            case Op::Set:
                return rt_file_set(sample_.file, sample_.IDKEY);
            case Op::KeySet:
                sample_.SMP.ID = step.id;
                sample_.SMP.SUB = step.sub;
                return rt_key_set(sample_.IDKEY);
            case Op::Next:
                return rt_file_next(sample_.file);
            case Op::Prev:
                return rt_file_previous(sample_.file);
            case Op::Keep:
                kept_ = rt_file_position(sample_.file);
                return rt_error_code();
            case Op::KeepKey: {
                kept_ = rt_key_position(sample_.IDKEY);
                int code = rt_error_code();
                EXPECT_EQ(kept_, rt_file_position(sample_.file));
                return code;
            }
            case Op::Reget:
                return rt_file_reget(sample_.file, kept_);
            case Op::OpenView:
                rt_file_close(sample_.view);
                return rt_file_open(sample_.view);
            case Op::ViewNext:
                return rt_file_next(sample_.view);
            case Op::ViewPrev:
                return rt_file_previous(sample_.view);
            case Op::KeepView:
                kept_ = rt_file_position(sample_.view);
                return rt_error_code();
            case Op::ViewReset:
                return rt_file_reset(sample_.view, kept_);
            case Op::ViewReget:
                return rt_file_reget(sample_.view, kept_);
        }
        return -1;
    }

    SampleFile sample_;
    std::string kept_;
};

TEST_P(SequenceTest, EachStepGivesItsCodeAndRecord) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(rt_file_close(sample_.view) == 0 || rt_error_code() == rt::RT_NOT_OPEN, true);
        sample_.SMP.NAME = "none";
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Step& step = c.steps[i];
            std::string before(sample_.SMP.NAME.clipped());
            int32_t id_before = sample_.SMP.ID;
            EXPECT_EQ(run(step), step.code);
            EXPECT_EQ(rt_error_code(), step.code);
            std::string expected = step.name != nullptr ? step.name : before;
            EXPECT_EQ(sample_.SMP.NAME.clipped(), expected);
            if (step.name == nullptr && step.op != Op::KeySet) {
                EXPECT_EQ(sample_.SMP.ID, id_before);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReadModes, SequenceTest, ::testing::ValuesIn(READ_MODES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace files_test
