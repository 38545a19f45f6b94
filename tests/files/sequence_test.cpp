// Positioning and reading on a small file: the file's own sequence, keys,
// positions and views, each case a script of steps with the code and the
// record each step must leave. Every case runs in every read mode: single
// seeks, and streamed under either lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "tests/files/sample_file.h"

namespace files_test {
namespace {

// Each value stands for one action of a script, carried out by SequenceTest::run, so a new value
// needs a branch there. The KEEP steps store a position that the later REGET and RESET steps of
// the same case use.
enum class Op {
    REOPEN,      // rt_file_close and rt_file_open on the file
    SET,         // rt_file_set on IDKEY
    KEY_SET,     // rt_key_set with (id, sub) in the buffer
    NEXT,        // rt_file_next on the file
    PREV,        // rt_file_previous on the file
    KEEP,        // remember rt_file_position of the file
    KEEP_KEY,    // remember rt_key_position (must equal the file's position)
    REGET,       // rt_file_reget on the file with the remembered position
    OPEN_VIEW,   // rt_file_open on the view (closing it first)
    VIEW_NEXT,   // rt_file_next on the view
    VIEW_PREV,   // rt_file_previous on the view
    KEEP_VIEW,   // remember rt_file_position of the view
    VIEW_RESET,  // rt_file_reset on the view with the remembered position
    VIEW_REGET,  // rt_file_reget on the view with the remembered position
};

// The test checks code after the step, both as the returned value and as rt_error_code(). Since
// name is compared with the buffer, a step without one asserts that NAME was left alone.
struct Step {
    Op op;
    int code = 0;
    const char* name = nullptr;  // NAME in the buffer afterwards; null: as before the step
    int32_t id = 0;
    int32_t sub = 0;
};

// A read that must succeed and leave this NAME in the buffer.
Step read(Op op, const char* name) {
    return {op, 0, name};
}
// A read that must run off either end: it gives RT_NO_RECORD and leaves the last record in the
// buffer.
Step end_of(Op op) {
    return {op, rt::RT_NO_RECORD, nullptr};
}
// Positions by key without reading a record, so NAME is expected to stay as it was.
Step key(int32_t id, int32_t sub) {
    return {Op::KEY_SET, 0, nullptr, id, sub};
}
Step op(Op o) {
    return {o, 0, nullptr};
}

// The cases run one after another on the same open file, so each has to begin with a step that
// sets the position and not rely on where the one before ended.
struct Case {
    const char* title;
    std::vector<Step> steps;
};

// Running off an end leaves the sequence on the outermost record: after e0 two more NEXT steps
// give RT_NO_RECORD, and PREV then gives c5, not e0. Right after SET, by contrast, NEXT gives a1
// and PREV gives e0. A key positions between records: (1,3) lies after a2 (1,2) and before b1
// (2,1), so NEXT gives b1 and PREV gives a2. A key that exists counts as just before its first
// record, so (2,1) gives b1 forward and a2 backward.
const std::vector<Case> CASES = {
    {"a file just opened reads in record-number order",
     {op(Op::REOPEN), read(Op::NEXT, "b1"), read(Op::NEXT, "a1"), read(Op::NEXT, "b1dup"),
      read(Op::PREV, "a1"), op(Op::REOPEN), read(Op::PREV, "e0"), read(Op::PREV, "a2")}},
    {"forward from the start, past the end and back",
     {op(Op::SET), read(Op::NEXT, "a1"), read(Op::NEXT, "a2"), read(Op::NEXT, "b1"),
      read(Op::NEXT, "b1dup"), read(Op::NEXT, "c5"), read(Op::NEXT, "e0"), end_of(Op::NEXT),
      end_of(Op::NEXT), read(Op::PREV, "c5")}},
    {"backward from the start, past the first and forward",
     {op(Op::SET), read(Op::PREV, "e0"), read(Op::PREV, "c5"), read(Op::PREV, "b1dup"),
      read(Op::PREV, "b1"), read(Op::PREV, "a2"), read(Op::PREV, "a1"), end_of(Op::PREV),
      read(Op::NEXT, "a2")}},
    {"key at a record: equal keys in record-number order",
     {key(2, 1), read(Op::NEXT, "b1"), read(Op::NEXT, "b1dup"), read(Op::NEXT, "c5")}},
    {"key at a record, backward gives the record before it", {key(2, 1), read(Op::PREV, "a2")}},
    {"key between records", {key(1, 3), read(Op::NEXT, "b1"), key(1, 3), read(Op::PREV, "a2")}},
    {"key between equal keys and the next",
     {key(2, 2), read(Op::PREV, "b1dup"), key(3, 0), read(Op::NEXT, "c5")}},
    {"key before every record",
     {key(0, 0), end_of(Op::PREV), key(INT32_MIN, INT32_MIN), read(Op::NEXT, "a1")}},
    {"key after every record",
     {key(9, 9), end_of(Op::NEXT), key(9, 9), read(Op::PREV, "e0"), key(INT32_MAX, INT32_MAX),
      end_of(Op::NEXT)}},
    {"a position re-read on the file places the sequence on it",
     {op(Op::SET), read(Op::NEXT, "a1"), read(Op::NEXT, "a2"), op(Op::KEEP), read(Op::NEXT, "b1"),
      read(Op::REGET, "a2"), read(Op::NEXT, "b1"), read(Op::REGET, "a2"), read(Op::PREV, "a1")}},
    {"a position taken through the key re-reads on the file",
     {key(2, 1), read(Op::NEXT, "b1"), read(Op::NEXT, "b1dup"), op(Op::KEEP_KEY), op(Op::SET),
      read(Op::NEXT, "a1"), read(Op::REGET, "b1dup"), read(Op::NEXT, "c5")}},
    {"a view from the start, both directions",
     {op(Op::SET), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_NEXT, "a2"),
      op(Op::SET), read(Op::VIEW_PREV, "e0"), end_of(Op::VIEW_NEXT), read(Op::VIEW_PREV, "c5")}},
    {"a view reset to a position: forward gives that record, then either way from it",
     {op(Op::SET), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_NEXT, "a2"),
      read(Op::VIEW_NEXT, "b1"), op(Op::KEEP_VIEW), read(Op::VIEW_NEXT, "b1dup"),
      op(Op::VIEW_RESET), read(Op::VIEW_NEXT, "b1"), read(Op::VIEW_NEXT, "b1dup"),
      op(Op::VIEW_RESET), read(Op::VIEW_NEXT, "b1"), read(Op::VIEW_PREV, "a2")}},
    {"a view reset to a position, then backward gives the record before it",
     {op(Op::SET), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_NEXT, "a2"),
      op(Op::KEEP_VIEW), op(Op::VIEW_RESET), read(Op::VIEW_PREV, "a1"), end_of(Op::VIEW_PREV)}},
    {"a view reset on the equal key's second record keeps record-number order",
     {key(2, 1), read(Op::NEXT, "b1"), read(Op::NEXT, "b1dup"), op(Op::KEEP), op(Op::OPEN_VIEW),
      op(Op::VIEW_RESET), read(Op::VIEW_NEXT, "b1dup"), read(Op::VIEW_PREV, "b1")}},
    {"a view opens where the file's key positioning stands",
     {key(2, 1), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "b1"), key(2, 1), op(Op::OPEN_VIEW),
      read(Op::VIEW_PREV, "a2"), key(4, 0), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "e0")}},
    {"setting the file to the start also sets its open view",
     {op(Op::SET), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_NEXT, "a2"),
      op(Op::SET), read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_NEXT, "a2"), op(Op::SET),
      read(Op::VIEW_PREV, "e0")}},
    {"a view's reads leave the file's sequence where it was",
     {op(Op::SET), read(Op::NEXT, "a1"), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "a2"),
      read(Op::VIEW_NEXT, "b1"), read(Op::VIEW_NEXT, "b1dup"), read(Op::NEXT, "a2")}},
    {"a view's position is the file's position of the same record",
     {op(Op::SET), op(Op::OPEN_VIEW), read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_NEXT, "a2"),
      op(Op::KEEP_VIEW), read(Op::REGET, "a2"), read(Op::VIEW_NEXT, "b1")}},
    {"a re-read through a view places the view on that record",
     {key(3, 5), read(Op::NEXT, "c5"), op(Op::KEEP), op(Op::SET), op(Op::OPEN_VIEW),
      read(Op::VIEW_NEXT, "a1"), read(Op::VIEW_REGET, "c5"), read(Op::VIEW_NEXT, "e0"),
      read(Op::VIEW_REGET, "c5"), read(Op::VIEW_PREV, "b1dup")}},
};

class SequenceTest : public SampleTest, public ::testing::WithParamInterface<ReadMode> {
  protected:
    void SetUp() override {
        SampleTest::SetUp();
        ASSERT_EQ(open_file(), 0);
    }

    // Used by SetUp and by the REOPEN step, so a reopened file gets the same access mode and
    // option as before.
    int open_file() { return open_in(sample_, GetParam()); }

    // Runs one step; gives the code it returned.
    int run(const Step& step) {
        switch (step.op) {
            case Op::REOPEN:
                // The result is not looked at; a file that failed to close would show in the open
                // that follows.
                rt_file_close(sample_.file);
                return open_file();
            case Op::SET:
                return rt_file_set(sample_.file, sample_.IDKEY);
            case Op::KEY_SET:
                // The key is taken from the record buffer, so this step changes ID and SUB there;
                // the test leaves it out of its ID check for that reason.
                sample_.SMP.ID = step.id;
                sample_.SMP.SUB = step.sub;
                return rt_key_set(sample_.IDKEY);
            case Op::NEXT:
                return rt_file_next(sample_.file);
            case Op::PREV:
                return rt_file_previous(sample_.file);
            case Op::KEEP:
                kept_ = rt_file_position(sample_.file);
                // The position is returned as text, so the step's result has to be read from the
                // error code.
                return rt_error_code();
            case Op::KEEP_KEY: {
                kept_ = rt_key_position(sample_.IDKEY);
                // Saved before the comparison below, which calls another service and so sets the
                // error code anew.
                int code = rt_error_code();
                EXPECT_EQ(kept_, rt_file_position(sample_.file));
                return code;
            }
            case Op::REGET:
                // Reads the record and places the sequence on it, so the next read gives a
                // neighbour: after a re-read of a2, NEXT gives b1 and PREV gives a1.
                return rt_file_reget(sample_.file, kept_);
            case Op::OPEN_VIEW:
                // The view may not be open yet, so a refusal here is ignored. Opening it afresh
                // makes it start from the file's present key positioning.
                rt_file_close(sample_.view);
                return rt_file_open(sample_.view);
            case Op::VIEW_NEXT:
                return rt_file_next(sample_.view);
            case Op::VIEW_PREV:
                return rt_file_previous(sample_.view);
            case Op::KEEP_VIEW:
                kept_ = rt_file_position(sample_.view);
                return rt_error_code();
            case Op::VIEW_RESET:
                // Places the view without reading, unlike a re-read: after a reset to b1,
                // VIEW_NEXT gives b1 itself and VIEW_PREV gives a2.
                return rt_file_reset(sample_.view, kept_);
            case Op::VIEW_REGET:
                return rt_file_reget(sample_.view, kept_);
        }
        // Reached by a value without a branch above; no step expects -1, so the test would fail on
        // it.
        return -1;
    }

    // One string serves file and view alike, because a position taken from either can be used on
    // the other.
    std::string kept_;
};

TEST_P(SequenceTest, EachStepGivesItsCodeAndRecord) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.title);
        // Closes a view that the case before left open, since setting the file would move it too.
        // RT_NOT_OPEN is accepted for when there was none; the error code is looked at just when
        // the close failed.
        ASSERT_EQ(rt_file_close(sample_.view) == 0 || rt_error_code() == rt::RT_NOT_OPEN, true);
        // No record has this NAME, so a first read that delivers nothing cannot pass by finding
        // the right name left over from the case before.
        sample_.SMP.NAME = "none";
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Step& step = c.steps[i];
            // Copied out before the step runs, because the step may overwrite the buffer.
            std::string before(sample_.SMP.NAME.clipped());
            int32_t id_before = sample_.SMP.ID;
            EXPECT_EQ(run(step), step.code);
            // The service has to leave the same code behind as it returned. These checks do not
            // stop the script, so one wrong step can make later ones fail as well.
            EXPECT_EQ(rt_error_code(), step.code);
            std::string expected = step.name != nullptr ? step.name : before;
            EXPECT_EQ(sample_.SMP.NAME.clipped(), expected);
            // A step that delivers no record must leave ID alone too: after the read past e0, NAME
            // is still "e0" and ID still 5.
            if (step.name == nullptr && step.op != Op::KEY_SET) {
                EXPECT_EQ(sample_.SMP.ID, id_before);
            }
        }
    }
}

// The list comes from another source file; gtest asks for the values when it registers the tests,
// after static initialization, so the list is filled by then. The names become part of the test
// names and must be unique, with letters, digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(ReadModes, SequenceTest, ::testing::ValuesIn(READ_MODES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace files_test
