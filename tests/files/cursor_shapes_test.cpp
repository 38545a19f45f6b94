// Reads that change their shape at every step (forward and backward, from the
// start, from a key, from a position or from the record read), with records
// appended and deleted between them, give exactly what a cursor reading
// afresh from the same place gives, in every read mode; and the statements
// those reads prepare stay one per shape, and are all finalized when the view
// or the file closes, when the keys are rebuilt and when memory is given back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/test_access.h"
#include "tests/files/sample_file.h"

namespace files_test {
namespace {

enum class Op { NEXT, PREVIOUS, START, KEY, POSITION, APPEND, DELETE };

// KEY sets the key (a, b); POSITION regets record a; APPEND adds (a, b);
// DELETE removes record a.
struct Step {
    Op op;
    int32_t a = 0;
    int32_t b = 0;
};

// What one read gave: its code and, when it read a record, that record.
struct Read {
    int code = 0;
    std::string position;
    std::string name;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
    return out << read.code << " " << read.position << " " << read.name;
}

template <class Decl>
Read read(SampleFile& s, Decl& decl, bool forward) {
    Read got;
    got.code = forward ? rt_file_next(decl) : rt_file_previous(decl);
    if (got.code == rt::RT_OK) {
        got.position = rt_file_position(decl);
        got.name = s.SMP.NAME.clipped();
    }
    return got;
}

// The read a fresh cursor makes from where the file's cursor stands: a view
// opened in the file's order starts at its position, with no statement of
// its own yet.
Read fresh_read(SampleFile& s, bool forward) {
    EXPECT_EQ(rt_file_open(s.view), rt::RT_OK);
    Read got = read(s, s.view, forward);
    EXPECT_EQ(rt_file_close(s.view), rt::RT_OK);
    return got;
}

void run_step(SampleFile& s, const ReadMode& mode, const Step& step) {
    switch (step.op) {
        case Op::NEXT:
        case Op::PREVIOUS: {
            const bool forward = step.op == Op::NEXT;
            const Read expected = fresh_read(s, forward);
            EXPECT_EQ(read(s, s.file, forward), expected);
            return;
        }
        case Op::START:
            EXPECT_EQ(rt_file_set(s.file, s.IDKEY), rt::RT_OK);
            return;
        case Op::KEY:
            s.SMP.ID = step.a;
            s.SMP.SUB = step.b;
            EXPECT_EQ(rt_key_set(s.IDKEY), rt::RT_OK);
            return;
        case Op::POSITION: {
            const int code = rt_file_reget(s.file, std::to_string(step.a));
            EXPECT_TRUE(code == rt::RT_OK || code == rt::RT_RECORD_NOT_FOUND) << code;
            return;
        }
        case Op::APPEND:
            s.compose({step.a, step.b, "new"});
            EXPECT_EQ(rt_file_append(s.file), rt::RT_OK) << rt_error_text();
            return;
        case Op::DELETE:
            // Streams end before the file is written, as a write through
            // the driver ends them.
            rt_file_send(s.file, "QUICKSCAN=off");
            run_sql(s.file, "DELETE FROM records WHERE recno = " + std::to_string(step.a));
            if (mode.quickscan)
                rt_file_send(s.file, "QUICKSCAN=on");
            return;
    }
}

// A sequence of steps written one word each: N (next), P (previous), S
// (start), Ka,b (key), Ra (the record at position a), Aa,b (append), Da
// (delete record a).
std::vector<Step> steps_of(const std::string& words) {
    std::vector<Step> steps;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        // The letters in the order of Op.
        const std::size_t op = std::string_view("NPSKRAD").find(word[0]);
        EXPECT_NE(op, std::string_view::npos) << word;
        Step step{static_cast<Op>(op)};
        char comma = 0;
        std::istringstream(word.substr(1)) >> step.a >> comma >> step.b;
        steps.push_back(step);
    }
    return steps;
}

struct Sequence {
    const char* title;
    const char* steps;
};

// Record numbers 1..6 hold b1 a1 b1dup c5 a2 e0 (sample_file.h).
const Sequence SEQUENCES[] = {
    {"the end read backwards, then on from a key, as a tree's end is shown",
     "S P P K2,1 N N P K1,2 N P P K3,0 N N P S P N"},
    {"forward and back over the same records", "S N P N N P P N N N N N N P N"},
    {"from positions between the reads", "S R3 N P R4 P N N R2 P N K2,1 R6 P N"},
    {"records appended and deleted between the reads",
     "S N N A1,3 P N N D3 P N N A2,1 P K2,1 D1 N P R5 D5 N P S P D6 P N"},
};

// A long run of steps drawn at random from every kind, over keys and
// record numbers a little beyond those the file holds.
std::vector<Step> sampled_steps(unsigned seed, int count) {
    std::mt19937 random(seed);
    const Op ops[] = {Op::NEXT, Op::NEXT,     Op::PREVIOUS, Op::PREVIOUS, Op::START,
                      Op::KEY,  Op::POSITION, Op::APPEND,   Op::DELETE};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(ops) - 1);
    std::uniform_int_distribution<int32_t> value(0, 6);
    std::uniform_int_distribution<int32_t> recno(1, 12);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        const Op op = ops[pick(random)];
        const bool by_number = op == Op::POSITION || op == Op::DELETE;
        steps.push_back({op, by_number ? recno(random) : value(random), value(random)});
    }
    return steps;
}

class CursorShapesTest : public testing_support::TempDirTest,
                         public ::testing::WithParamInterface<ReadMode> {
  protected:
    void run(const std::vector<Step>& steps) {
        write_sample(sample_, SAMPLE_ROWS);
        ASSERT_EQ(open_in(sample_, GetParam()), 0);
        ASSERT_EQ(rt_file_set(sample_.file, sample_.IDKEY), 0);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            run_step(sample_, GetParam(), steps[i]);
        }
        ASSERT_EQ(rt_file_close(sample_.file), 0);
    }

    SampleFile sample_;
};

TEST_P(CursorShapesTest, ReadsThatChangeShapeGiveWhatAFreshCursorGives) {
    for (const Sequence& sequence : SEQUENCES) {
        SCOPED_TRACE(sequence.title);
        run(steps_of(sequence.steps));
    }
    SCOPED_TRACE("sampled");
    run(sampled_steps(32, 400));
}

INSTANTIATE_TEST_SUITE_P(ReadModes, CursorShapesTest, ::testing::ValuesIn(READ_MODES),
                         [](const auto& info) { return std::string(info.param.name); });

// The statements prepared on the open file's connection.
std::vector<sqlite3_stmt*> statements(const rt::FileDecl& file) {
    std::vector<sqlite3_stmt*> found;
    sqlite3* db = rt::files::test_access::connection(file);
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr;
         stmt = sqlite3_next_stmt(db, stmt)) {
        found.push_back(stmt);
    }
    return found;
}

// Places the file's cursor at the key of b1, the view's just before b1.
int place_at_b1(SampleFile& s, rt::FileDecl&) {
    s.SMP.ID = 2;
    s.SMP.SUB = 1;
    return rt_key_set(s.IDKEY);
}
int place_at_b1(SampleFile&, rt::ViewDecl& view) {
    return rt_file_reset(view, "1");
}

// One read in each shape a stream has, each a change of shape: from the start
// forward and backward, from a key, before a record and after one.
template <class Decl>
void every_shape(SampleFile& s, Decl& decl) {
    const Read expected[] = {
        {0, "2", "a1"}, {0, "6", "e0"}, {0, "1", "b1"}, {0, "5", "a2"}, {0, "1", "b1"}};
    Read got[5];
    ASSERT_EQ(rt_file_set(s.file, s.IDKEY), 0);
    got[0] = read(s, decl, true);
    ASSERT_EQ(rt_file_set(s.file, s.IDKEY), 0);
    got[1] = read(s, decl, false);
    ASSERT_EQ(place_at_b1(s, decl), 0);
    got[2] = read(s, decl, true);
    got[3] = read(s, decl, false);
    got[4] = read(s, decl, true);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], expected[i]) << "read " << i;
}

using StatementsTest = SampleTest;

TEST_F(StatementsTest, EachShapeKeepsOneStatementAndEveryOneIsFinalized) {
    SampleFile& s = sample_;
    // A first open makes what SQLite keeps for the whole process.
    ASSERT_EQ(rt_file_open(s.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_EQ(rt_file_close(s.file), 0);
    const long long closed = rt_files_memory_used();
    ASSERT_EQ(rt_file_open(s.file, SAMPLE_OPEN_MODE), 0);
    ASSERT_TRUE(statements(s.file).empty());
    // Until a key is set the file reads in record-number order; the reads
    // from the start in key order then need a statement of their own.
    EXPECT_EQ(read(s, s.file, true), (Read{0, "1", "b1"}));

    constexpr int ROUNDS = 20;
    for (int round = 0; round < ROUNDS; ++round) every_shape(s, s.file);
    const std::vector<sqlite3_stmt*> kept = statements(s.file);
    EXPECT_EQ(kept.size(), 5u) << "one statement per shape, however often the shape returns";
    int running = 0;
    for (sqlite3_stmt* stmt : kept) {
        running += sqlite3_stmt_busy(stmt) != 0 ? 1 : 0;
        EXPECT_EQ(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0), ROUNDS)
            << "made once, run again each time its shape returns";
    }
    EXPECT_LE(running, 1) << "only the stream under way runs";

    ASSERT_EQ(rt_file_open(s.view), 0);
    every_shape(s, s.view);
    // The view's five, and the file's seek of a record by number, which
    // placing the view reads through and the file keeps.
    EXPECT_EQ(statements(s.file).size(), 2 * kept.size() + 1);
    ASSERT_EQ(rt_file_close(s.view), 0);
    std::vector<sqlite3_stmt*> left = statements(s.file);
    ASSERT_EQ(left.size(), kept.size() + 1) << "a closed view leaves none of its own";
    EXPECT_EQ(std::string(sqlite3_sql(left.front())),
              R"(SELECT "recno", "ID", "SUB", "NAME" FROM "records" WHERE "recno" = ?)");
    left.erase(left.begin());
    EXPECT_EQ(left, kept);

    ASSERT_EQ(rt_file_open(s.view), 0);
    every_shape(s, s.view);
    EXPECT_EQ(rt_files_release_memory(), rt::RT_OK);
    EXPECT_TRUE(statements(s.file).empty()) << "given back with the memory";
    every_shape(s, s.view);
    every_shape(s, s.file);
    EXPECT_EQ(rt_file_rebuild_keys(s.file), rt::RT_OK);
    EXPECT_TRUE(statements(s.file).empty()) << "finalized before the keys are rebuilt";

    every_shape(s, s.view);
    every_shape(s, s.file);
    ASSERT_EQ(rt_file_close(s.file), 0);
    EXPECT_EQ(rt_files_memory_used(), closed) << "nothing of the closed file is kept";
}

}  // namespace
}  // namespace files_test
