// Queues: each operation's result, its error code, the current entry and the
// entries it leaves; and what observers are told.
#include "runtime/core/queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives queues through their public calls and compares the outcome with one worked out
// separately. The first test plays tables of steps on a fresh queue per scenario, where the
// current entry and the buffer carry over from step to step. Smaller tests cover inserting after
// the current entry, reading fields as values and the order of notifications to observers. The
// last test applies the same random operations to a queue of wide rows and to a plain model, which
// must agree after each step. Entries are numbered from 1 throughout, and pointer 0 means that
// none is current.
struct TestRow {
    int32_t KEY = 0;
    rt::FixedText<4> NAME;
    int16_t TAG = 0;
    // The order here gives the field numbers: value(n, 0) reads KEY, value(n, 1) NAME and value(n,
    // 2) TAG.
    static constexpr auto fields() {
        return std::make_tuple(&TestRow::KEY, &TestRow::NAME, &TestRow::TAG);
    }
};

using TestQueue = rt::Queue<TestRow>;

// The suffix of a sorted add or key search names the fields passed as its key, in that order, so
// BY_NAME_KEY compares NAME before KEY although KEY comes first in the row.
enum class Op {
    APPEND,
    INSERT_AT,
    ADD_SORTED_KEY,
    ADD_SORTED_KEY_NAME,
    ADD_SORTED_TAG,
    GET_AT,
    BY_KEY,
    BY_KEY_NAME,
    BY_TAG,
    BY_NAME_KEY,
    PUT,
    DELETE,
    FREE
};

// The buffer's KEY, NAME and TAG.
struct RowValues {
    int32_t key = 0;
    const char* name = "";
    int16_t tag = 0;
};
// The buffer's KEY and TAG.
struct KeyTag {
    int32_t key = 0;
    int16_t tag = 0;
};

// One step: set the buffer to row (for the operations that use it), run the
// operation, then compare code, pointer and the buffer's KEY and TAG.
struct Step {
    Op op;
    RowValues row{};
    int n = 0;  // entry number for INSERT_AT and GET_AT
    // Expected both as the return value and from rt_error_code(); 0 is success.
    int code = 0;
    // Stays 0 in a step that leaves no entry current, such as deleting the last one.
    int pointer = 0;
    KeyTag buffer{};  // after the step
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    // Entry n of the queue is compared with entries[n - 1], so the order counts as well as the
    // values.
    std::vector<std::pair<int32_t, int16_t>> entries;  // (KEY, TAG) at the end
};

int run(TestQueue& q, const Step& s) {
    // These three take nothing from the buffer. Leaving it alone lets the step's buffer check show
    // what the operation did to it: GET_AT loads the entry, while DELETE and FREE keep the old
    // values.
    bool sets_buffer = s.op != Op::GET_AT && s.op != Op::DELETE && s.op != Op::FREE;
    if (sets_buffer) {
        q.KEY = s.row.key;
        q.NAME = s.row.name;
        q.TAG = s.row.tag;
    }
    switch (s.op) {
        case Op::APPEND:
            return rt_queue_append(q);
        case Op::INSERT_AT:
            return rt_queue_insert_at(q, s.n);
        case Op::ADD_SORTED_KEY:
            return rt_queue_add_sorted(q, &TestRow::KEY);
        case Op::ADD_SORTED_KEY_NAME:
            return rt_queue_add_sorted(q, &TestRow::KEY, &TestRow::NAME);
        case Op::ADD_SORTED_TAG:
            return rt_queue_add_sorted(q, &TestRow::TAG);
        case Op::GET_AT:
            return rt_queue_get_at(q, s.n);
        // The key values searched for are the ones just put in the buffer, so a step's row is the
        // search key here and not a new entry.
        case Op::BY_KEY:
            return rt_queue_get_by_key(q, &TestRow::KEY);
        case Op::BY_KEY_NAME:
            return rt_queue_get_by_key(q, &TestRow::KEY, &TestRow::NAME);
        case Op::BY_TAG:
            return rt_queue_get_by_key(q, &TestRow::TAG);
        case Op::BY_NAME_KEY:
            return rt_queue_get_by_key(q, &TestRow::NAME, &TestRow::KEY);
        case Op::PUT:
            return rt_queue_put(q);
        case Op::DELETE:
            return rt_queue_delete(q);
        case Op::FREE:
            // The result is taken from the error code here, which the caller sets beforehand to
            // show that freeing clears it.
            rt_queue_free(q);
            return rt_error_code();
    }
    // Reached only by an Op without a case above, since each case returns.
    return -1;
}

class QueueTest : public testing_support::TempDirTest {};

// Short enough to keep the step tables readable; the plain model further down returns it too.
constexpr int NF = rt::RT_RECORD_NOT_FOUND;

// Worked example, the delete in the middle: with entries 1, 2, 3 and the second current, DELETE
// leaves pointer 2 and the buffer still at {2, 20}. Number 2 now belongs to the old third entry,
// so the PUT that follows overwrites that one and the queue ends as {1, 10}, {4, 40}.
TEST_F(QueueTest, OperationsCodesCurrentEntryAndContents) {
    // Members left out of a step keep their defaults, so a step without .code expects success and
    // one without .pointer expects no current entry. In the failed searches the TAG values 77 and
    // 88 are there to show that the buffer was not overwritten.
    const Scenario scenarios[] = {
        {"append makes the new last entry current",
         {{.op = Op::APPEND, .row = {1, "a", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "b", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::APPEND, .row = {3, "c", 30}, .pointer = 3, .buffer = {3, 30}}},
         {{1, 10}, {2, 20}, {3, 30}}},
        {"insert at a number, at 1 and past the end",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::INSERT_AT, .row = {5, "", 50}, .n = 2, .pointer = 2, .buffer = {5, 50}},
          {.op = Op::INSERT_AT, .row = {6, "", 60}, .n = 1, .pointer = 1, .buffer = {6, 60}},
          {.op = Op::INSERT_AT, .row = {9, "", 90}, .n = 99, .pointer = 5, .buffer = {9, 90}}},
         {{6, 60}, {1, 10}, {5, 50}, {2, 20}, {9, 90}}},
        {"get at reads and makes current; past either end fails and changes nothing",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::GET_AT, .n = 1, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::GET_AT, .n = 3, .code = NF, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::GET_AT, .n = 0, .code = NF, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::GET_AT, .n = -1, .code = NF, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::GET_AT, .n = 2, .pointer = 2, .buffer = {2, 20}}},
         {{1, 10}, {2, 20}}},
        {"put writes over the entry last read",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::GET_AT, .n = 1, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::PUT, .row = {7, "", 70}, .pointer = 1, .buffer = {7, 70}}},
         {{7, 70}, {2, 20}}},
        {"put and delete without a current entry fail",
         {{.op = Op::PUT, .row = {1, "", 10}, .code = NF, .buffer = {1, 10}},
          {.op = Op::DELETE, .code = NF, .buffer = {1, 10}}},
         {}},
        {"delete in the middle: the next entry takes its number",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::APPEND, .row = {3, "", 30}, .pointer = 3, .buffer = {3, 30}},
          {.op = Op::GET_AT, .n = 2, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::DELETE, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::PUT, .row = {4, "", 40}, .pointer = 2, .buffer = {4, 40}}},
         {{1, 10}, {4, 40}}},
        {"delete the last entry: none is current, a second delete fails",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::DELETE, .buffer = {2, 20}},
          {.op = Op::DELETE, .code = NF, .buffer = {2, 20}}},
         {{1, 10}}},
        {"delete repeatedly at one number removes a run",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::APPEND, .row = {3, "", 30}, .pointer = 3, .buffer = {3, 30}},
          {.op = Op::APPEND, .row = {4, "", 40}, .pointer = 4, .buffer = {4, 40}},
          {.op = Op::GET_AT, .n = 2, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::DELETE, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::GET_AT, .n = 2, .pointer = 2, .buffer = {3, 30}},
          {.op = Op::DELETE, .pointer = 2, .buffer = {3, 30}},
          {.op = Op::GET_AT, .n = 2, .pointer = 2, .buffer = {4, 40}}},
         {{1, 10}, {4, 40}}},
        {"sorted adds are ascending and stable for equal keys",
         {{.op = Op::ADD_SORTED_KEY, .row = {5, "", 1}, .pointer = 1, .buffer = {5, 1}},
          {.op = Op::ADD_SORTED_KEY, .row = {2, "", 2}, .pointer = 1, .buffer = {2, 2}},
          {.op = Op::ADD_SORTED_KEY, .row = {5, "", 3}, .pointer = 3, .buffer = {5, 3}},
          {.op = Op::ADD_SORTED_KEY, .row = {9, "", 4}, .pointer = 4, .buffer = {9, 4}},
          {.op = Op::ADD_SORTED_KEY, .row = {5, "", 5}, .pointer = 4, .buffer = {5, 5}},
          {.op = Op::ADD_SORTED_KEY, .row = {-1, "", 6}, .pointer = 1, .buffer = {-1, 6}}},
         {{-1, 6}, {2, 2}, {5, 1}, {5, 3}, {5, 5}, {9, 4}}},
        {"sorted adds on two fields, texts without trailing blanks",
         {{.op = Op::ADD_SORTED_KEY_NAME, .row = {2, "b", 1}, .pointer = 1, .buffer = {2, 1}},
          {.op = Op::ADD_SORTED_KEY_NAME, .row = {2, "a", 2}, .pointer = 1, .buffer = {2, 2}},
          {.op = Op::ADD_SORTED_KEY_NAME, .row = {1, "z", 3}, .pointer = 1, .buffer = {1, 3}},
          {.op = Op::ADD_SORTED_KEY_NAME, .row = {2, "a ", 4}, .pointer = 3, .buffer = {2, 4}},
          {.op = Op::ADD_SORTED_KEY_NAME, .row = {2, "ab", 5}, .pointer = 4, .buffer = {2, 5}}},
         {{1, 3}, {2, 2}, {2, 4}, {2, 5}, {2, 1}}},
        {"get by key finds the first equal entry and makes it current",
         {{.op = Op::APPEND, .row = {1, "a", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "b", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::APPEND, .row = {2, "c", 30}, .pointer = 3, .buffer = {2, 30}},
          {.op = Op::BY_KEY, .row = {2, "", 0}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::BY_KEY_NAME, .row = {2, "c", 0}, .pointer = 3, .buffer = {2, 30}},
          {.op = Op::DELETE, .buffer = {2, 30}}},
         {{1, 10}, {2, 20}}},
        {"get by key not found fails and keeps the current entry and buffer",
         {{.op = Op::APPEND, .row = {1, "a", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "b", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::GET_AT, .n = 1, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::BY_KEY_NAME, .row = {2, "x", 77}, .code = NF, .pointer = 1, .buffer = {2, 77}},
          {.op = Op::BY_KEY, .row = {3, "", 88}, .code = NF, .pointer = 1, .buffer = {3, 88}}},
         {{1, 10}, {2, 20}}},
        {"sorted adds and key searches on later fields, in any order",
         {{.op = Op::ADD_SORTED_TAG, .row = {1, "a", 30}, .pointer = 1, .buffer = {1, 30}},
          {.op = Op::ADD_SORTED_TAG, .row = {2, "b", 10}, .pointer = 1, .buffer = {2, 10}},
          {.op = Op::ADD_SORTED_TAG, .row = {3, "a", 20}, .pointer = 2, .buffer = {3, 20}},
          {.op = Op::BY_TAG, .row = {0, "", 30}, .pointer = 3, .buffer = {1, 30}},
          {.op = Op::BY_NAME_KEY, .row = {3, "a  ", 0}, .pointer = 2, .buffer = {3, 20}},
          {.op = Op::BY_NAME_KEY, .row = {2, "a", 0}, .code = NF, .pointer = 2, .buffer = {2, 0}},
          {.op = Op::BY_NAME_KEY, .row = {2, "b", 0}, .pointer = 1, .buffer = {2, 10}}},
         {{2, 10}, {3, 20}, {1, 30}}},
        {"get by key on an empty queue fails",
         {{.op = Op::BY_KEY, .row = {1, "", 0}, .code = NF, .buffer = {1, 0}}},
         {}},
        {"free empties, keeps the buffer, leaves no current entry",
         {{.op = Op::APPEND, .row = {1, "", 10}, .pointer = 1, .buffer = {1, 10}},
          {.op = Op::APPEND, .row = {2, "", 20}, .pointer = 2, .buffer = {2, 20}},
          {.op = Op::FREE, .buffer = {2, 20}},
          {.op = Op::GET_AT, .n = 1, .code = NF, .buffer = {2, 20}},
          {.op = Op::APPEND, .row = {3, "", 30}, .pointer = 1, .buffer = {3, 30}}},
         {{3, 30}}},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // A new queue for each scenario, so the first step starts without entries and without a
        // current one.
        TestQueue q;
        int i = 0;
        for (const Step& s : sc.steps) {
            SCOPED_TRACE("step " + std::to_string(++i));
            if (s.op == Op::FREE)
                rt::set_error(NF);  // free must clear an earlier code
            // The checks in this loop do not stop the test, so one run reports every step that
            // differs.
            EXPECT_EQ(run(q, s), s.code);
            EXPECT_EQ(rt_error_code(), s.code);
            EXPECT_EQ(rt_queue_pointer(q), s.pointer);
            EXPECT_EQ(q.KEY, s.buffer.key);
            EXPECT_EQ(q.TAG, s.buffer.tag);
        }
        // This one must stop the test: the loop below indexes sc.entries by the queue's own count
        // and would read past its end if the queue held more.
        ASSERT_EQ(rt_queue_records(q), static_cast<int>(sc.entries.size()));
        for (int n = 1; n <= rt_queue_records(q); ++n) {
            SCOPED_TRACE("entry " + std::to_string(n));
            EXPECT_EQ(q.entry(n).KEY, sc.entries[n - 1].first);
            EXPECT_EQ(q.entry(n).TAG, sc.entries[n - 1].second);
        }
    }
}

TEST_F(QueueTest, InsertAfterCurrentKeepsInsertionOrderUnderARowJustRead) {
    // The way tree loaders add children: one past the current entry.
    TestQueue q;
    for (int32_t k : {1, 2, 3}) {
        q.KEY = k;
        ASSERT_EQ(rt_queue_append(q), 0);
    }
    ASSERT_EQ(rt_queue_get_at(q, 1), 0);
    for (int32_t k : {11, 12, 13}) {
        q.KEY = k;
        // Works because an insert makes the new entry current. From pointer 1, key 11 goes in at
        // 2, 12 at 3 and 13 at 4, so the children keep their order and the old entries 2 and 3
        // move behind them.
        ASSERT_EQ(rt_queue_insert_at(q, rt_queue_pointer(q) + 1), 0);
    }
    const int32_t expected[] = {1, 11, 12, 13, 2, 3};
    ASSERT_EQ(rt_queue_records(q), 6);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(q.entry(n).KEY, expected[n - 1]) << "entry " << n;
}

// Integer fields come back as long long whatever their width, and texts at their full length: "ab"
// in a four-character field gives "ab  ". Asking std::get for another type than the one held would
// throw.
TEST_F(QueueTest, FieldValuesForLists) {
    TestQueue q;
    q.KEY = -4;
    q.NAME = "ab";
    q.TAG = 3;
    ASSERT_EQ(rt_queue_append(q), 0);
    EXPECT_EQ(q.field_count(), 3);
    EXPECT_EQ(std::get<long long>(q.value(1, 0)), -4);
    EXPECT_EQ(std::get<std::string>(q.value(1, 1)), "ab  ");
    EXPECT_EQ(std::get<long long>(q.value(1, 2)), 3);
}

// Records every notification as text.
class Recorder : public rt::QueueObserver {
  public:
    explicit Recorder(const rt::QueueBase* q) : queue_(q) {}
    // Logged while the entry is still missing: the first append gives "+1?:0" here and "+:1" from
    // after_insert.
    void before_insert(int entry) override { log("+" + std::to_string(entry) + "?"); }
    void after_insert() override { log("+"); }
    // Gives the first entry and how many go, so removing entries 2 and 3 of 4 logs "-2x2?:4" and
    // then "-:2".
    void before_remove(int entry, int count) override {
        log("-" + std::to_string(entry) + "x" + std::to_string(count) + "?");
    }
    void after_remove() override { log("-"); }
    void changed(int entry) override { log("=" + std::to_string(entry)); }
    void before_reset() override { log("0?"); }
    void after_reset() override { log("0"); }
    // Bypasses log() and drops the pointer, because the queue is going away and its entry count
    // must not be asked for again.
    void detached() override {
        events.push_back("gone");
        queue_ = nullptr;
    }
    std::vector<std::string> events;

  private:
    // Each notification with the number of entries the queue has then.
    void log(const std::string& what) {
        events.push_back(what + ":" + std::to_string(queue_ ? queue_->records() : -1));
    }
    // Not owned; null once the queue has told of its end.
    const rt::QueueBase* queue_;
};

TEST_F(QueueTest, ObserversAreToldOfEveryChangeAndOfTheEnd) {
    // Held by pointer so that the test can end the queue while both recorders still exist and can
    // receive the last notification.
    auto q = std::make_unique<TestQueue>();
    Recorder r(q.get());
    Recorder removed(q.get());
    q->add_observer(&r);
    q->add_observer(&removed);
    // A removed observer must hear nothing, not even of the queue's end, so its list has to stay
    // empty.
    q->remove_observer(&removed);
    rt_queue_append(*q);
    rt_queue_insert_at(*q, 1);
    rt_queue_put(*q);
    rt_queue_delete(*q);
    // Succeeds without a new read: the first delete left pointer 1, and the remaining entry has
    // moved to that number. The queue is then empty.
    rt_queue_delete(*q);
    // A failed read changes no entry, so it adds nothing to the expected list between "-:0" and
    // the next "+1?:0".
    rt_queue_get_at(*q, 5);
    for (int n = 0; n < 4; ++n) rt_queue_append(*q);
    rt_queue_delete_range(*q, 2, 3);
    rt_queue_delete_range(*q, 2, 3);  // past the end: no change, nothing told
    rt_queue_free(*q);
    q.reset();
    const std::vector<std::string> expected = {
        "+1?:0", "+:1",     "+1?:1", "+:2",   "=1:2", "-1x1?:2", "-:1", "-1x1?:1",
        "-:0",   "+1?:0",   "+:1",   "+2?:1", "+:2",  "+3?:2",   "+:3", "+4?:3",
        "+:4",   "-2x2?:4", "-:2",   "0?:2",  "0:0",  "gone"};
    EXPECT_EQ(r.events, expected);
    EXPECT_TRUE(removed.events.empty());
}

}  // namespace

// The queue against a plain vector of rows that does each operation the
// simplest way (linear searches, whole rows), over long runs of random
// operations: the stored form, its blocks and the sorted-search shortcut
// must not change a single result.
struct WideRow {
    int32_t KEY = 0;
    rt::FixedText<300> NAME;
    int64_t BIG = 0;
    uint8_t SMALL = 0;
    static constexpr auto fields() {
        return std::make_tuple(&WideRow::KEY, &WideRow::NAME, &WideRow::BIG, &WideRow::SMALL);
    }
};

// Compares NAME with its padding, so a row rebuilt with wrong trailing characters is noticed.
// Going field by field keeps any padding bytes between the fields out of the comparison.
bool same(const WideRow& a, const WideRow& b) {
    return a.KEY == b.KEY && a.NAME.view() == b.NAME.view() && a.BIG == b.BIG && a.SMALL == b.SMALL;
}

class Reference {
  public:
    std::vector<WideRow> rows;
    WideRow buffer;
    // Either 0 or the number of an existing row; each method that changes rows keeps it so.
    int current = 0;

    // Never fails: numbers below 1 go to the front and those past the end become size + 1. With 4
    // rows, 0 becomes 1 and 6 becomes 5.
    int insert_at(int n) {
        n = std::clamp(n, 1, static_cast<int>(rows.size()) + 1);
        rows.insert(rows.begin() + (n - 1), buffer);
        current = n;
        return 0;
    }
    // A number out of range leaves both buffer and current as they were.
    int get_at(int n) {
        if (n < 1 || n > static_cast<int>(rows.size()))
            return NF;
        buffer = rows[n - 1];
        current = n;
        return 0;
    }
    int put() {
        if (current < 1 || current > static_cast<int>(rows.size()))
            return NF;
        rows[current - 1] = buffer;
        return 0;
    }
    // Both ends are included, while erase() takes an end one past the last row, hence begin() +
    // last. The row that moves up to first becomes current, if there is one: of 5 rows, removing
    // 2..3 leaves current 2, but removing 4..5 leaves only 3 rows and current 0. The buffer is not
    // touched.
    int remove_range(int first, int last) {
        if (first < 1 || last > static_cast<int>(rows.size()) || first > last)
            return NF;
        rows.erase(rows.begin() + (first - 1), rows.begin() + last);
        current = first <= static_cast<int>(rows.size()) ? first : 0;
        return 0;
    }
    // Ordered on KEY, then NAME without trailing blanks when with_name.
    static int compare(const WideRow& a, const WideRow& b, bool with_name) {
        // Compared and not subtracted, since the test uses INT32_MIN as a key and a difference
        // could overflow.
        if (a.KEY != b.KEY)
            return a.KEY < b.KEY ? -1 : 1;
        if (!with_name)
            return 0;
        return a.NAME.clipped().compare(b.NAME.clipped());
    }
    // Stops at the first row greater than the buffer and passes equal ones, so equal keys stay in
    // order of arrival. The rows need not be sorted: with keys 5, 1, 9 and 3 in the buffer, the
    // first row is already greater and the new one goes to number 1. The queue must give the same
    // place.
    int add_sorted() {
        int n = 1;
        while (n <= static_cast<int>(rows.size()) && compare(buffer, rows[n - 1], true) >= 0) ++n;
        return insert_at(n);
    }
    // Takes the first match from the front, whether or not the rows are in order, and loads it
    // through get_at(), which also makes it current. Without a match nothing changes.
    int get_by_key(bool with_name) {
        for (int n = 1; n <= static_cast<int>(rows.size()); ++n)
            if (compare(buffer, rows[n - 1], with_name) == 0)
                return get_at(n);
        return NF;
    }
};

// Each step gives both sides the same buffer and the same operation, then compares the code, the
// current entry, the buffer and the count. A failure names the step and its operation through the
// trace.
TEST_F(QueueTest, LongRandomRunsMatchAPlainVectorOfRows) {
    // The fixed seed repeats the same run with a given standard library; the distributions may
    // draw differently in another one.
    std::mt19937 random(20261223);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int64_t bigs[] = {0, -1, 1, INT64_MIN, INT64_MAX, 1LL << 40};
    rt::Queue<WideRow> q;
    Reference ref;
    int peak = 0;
    for (int step = 0; step < 40000; ++step) {
        // Phases of sorted work and of free editing, each growing the queue.
        const bool sorted_phase = (step / 4000) % 2 == 0;
        WideRow row;
        // The first draw picks INT32_MIN once in 44 times; otherwise a second draw gives -3 to 40.
        // So few values make equal keys frequent, which tests the order among equals.
        row.KEY = pick(-3, 40) == 40 ? INT32_MIN : pick(-3, 40);
        // Three in four names have at most 4 characters, the rest up to 300, so stored rows differ
        // widely in length. Length 0 gives a blank name.
        row.NAME =
            std::string(static_cast<std::size_t>(pick(0, 3) == 0 ? pick(0, 300) : pick(0, 4)),
                        static_cast<char>('a' + pick(0, 2)));
        // Adds blanks at the front and inside, which clipping must keep. A long name grows past
        // 300 characters here and is cut again on assignment.
        if (pick(0, 5) == 0)
            row.NAME = " x " + std::string(row.NAME.clipped());
        row.BIG = bigs[pick(0, 5)];
        row.SMALL = static_cast<uint8_t>(pick(0, 255));
        // Taken before the operation, so the numbers drawn from it reach just past the end of the
        // queue as it stands.
        const int size = rt_queue_records(q);
        // Sorted phases draw only adds, searches, reads and range deletes, none of which disturbs
        // an existing order. Rows left by an editing phase may still be out of order when a sorted
        // phase begins, so sorted adds must cope with that as well.
        int op = sorted_phase ? pick(0, 9) : pick(0, 14);
        // One draw in 201 stays 14, so the queue is emptied about once in 15 * 201 = 3015 editing
        // steps; otherwise the draw becomes a delete.
        if (op == 14 && pick(0, 200) != 0)
            op = 13;  // empty the queue only now and then
        // Set even for operations that do not read it, so a failing call must leave exactly this
        // row behind on both sides.
        q.buffer() = row;
        ref.buffer = row;
        int got = 0, want = 0;
        std::string what;
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                what = "add_sorted";
                got = rt_queue_add_sorted(q, &WideRow::KEY, &WideRow::NAME);
                want = ref.add_sorted();
                break;
            case 5:
            case 6:
                what = "get_by_key(KEY, NAME)";
                got = rt_queue_get_by_key(q, &WideRow::KEY, &WideRow::NAME);
                want = ref.get_by_key(true);
                break;
            case 7:
                what = "get_by_key(KEY)";
                got = rt_queue_get_by_key(q, &WideRow::KEY);
                want = ref.get_by_key(false);
                break;
            case 8: {
                // Draws -1, 0, size + 1 and size + 2 as well, which must all fail.
                const int n = pick(-1, size + 2);
                what = "get_at " + std::to_string(n);
                got = rt_queue_get_at(q, n);
                want = ref.get_at(n);
                break;
            }
            case 9: {
                const int first = pick(0, size + 1);
                // The last number can be first - 1, an empty range that must fail. Once in 41
                // times the range may span up to 301 entries, enough to take out long stretches at
                // once.
                const int last = first + pick(-1, pick(0, 40) == 0 ? 300 : 3);
                what = "delete_range " + std::to_string(first) + ".." + std::to_string(last);
                got = rt_queue_delete_range(q, first, last);
                want = ref.remove_range(first, last);
                break;
            }
            case 10:
            case 11: {
                const int n = pick(0, size + 2);
                what = "insert_at " + std::to_string(n);
                got = rt_queue_insert_at(q, n);
                want = ref.insert_at(n);
                break;
            }
            case 12:
                what = "put";
                got = rt_queue_put(q);
                want = ref.put();
                break;
            case 13:
                what = "delete";
                got = rt_queue_delete(q);
                // With no current row this asks for 0..0, which fails like the queue's own delete.
                want = ref.remove_range(ref.current, ref.current);
                break;
            default:
                what = "free";
                rt_queue_free(q);
                // got and want both stay 0 here, so freeing is judged by the pointer, the count
                // and the unchanged buffer.
                ref.rows.clear();
                ref.current = 0;
                break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        // Stops at the first difference, because from then on the two sides would hold different
        // rows and later results would say nothing.
        ASSERT_EQ(got, want);
        ASSERT_EQ(rt_queue_pointer(q), ref.current);
        ASSERT_TRUE(same(q.buffer(), ref.buffer));
        ASSERT_EQ(rt_queue_records(q), static_cast<int>(ref.rows.size()));
        peak = std::max(peak, rt_queue_records(q));
        // Comparing every row at each step would be slow, so that happens every 500 steps and
        // after the last. 39999 must follow the loop's bound of 40000.
        if (step % 500 == 0 || step == 39999) {
            for (int n = 1; n <= rt_queue_records(q); ++n) {
                SCOPED_TRACE("entry " + std::to_string(n));
                ASSERT_TRUE(same(q.entry(n), ref.rows[n - 1]));
                // Reading one field of a stored entry gives the text without trailing blanks,
                // unlike the whole row above.
                ASSERT_EQ(q.field(n, &WideRow::NAME), ref.rows[n - 1].NAME.clipped());
            }
        }
    }
    EXPECT_GT(peak, 1000);  // the runs reached many blocks
}
