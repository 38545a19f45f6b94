// In-memory queues: the rows that lists show and the program's work lists.
//
// A Queue<Row> is its own row buffer (it derives from Row, so the program
// writes TREE1QUEUE.LEVEL) plus a sequence of entries, each a copy of a Row.
// Entries are numbered from 1. The current entry is the one last read or
// added; rt_queue_put and rt_queue_delete act on it. rt_queue_pointer gives
// its number, 0 when there is none.
//
// Row types list their fields for the runtime, in display order:
//   struct ParentRow {
//       int32_t PARENTID = 0; rt::FixedText<10> STRING; rt::FixedText<512> POSITION;
//       static constexpr auto fields() {
//           return std::make_tuple(&ParentRow::PARENTID, &ParentRow::STRING, &ParentRow::POSITION);
//       }
//   };
// Field types: integral numbers and FixedText<N>.
//
// Every operation leaves the runtime error code (errors.h): 0, or
// RT_RECORD_NOT_FOUND for a read past the end, a delete or put without a
// current entry, and a key search that finds nothing. A failed operation
// leaves the row buffer and the entries as they were.
//
// Observers (the list controls bound to a queue) are told of every change
// before and after it, so that they can show each change as it happens. A
// queue that goes away first tells its observers (detached), so a list that
// outlives its queue shows nothing rather than reading freed memory.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/values.h"

namespace rt {

// One field value as a list reads it.
using FieldValue = std::variant<long long, std::string>;

class QueueObserver {
  public:
    virtual ~QueueObserver() = default;
    // Entry numbers are from 1. Between before_* and after_* the queue is
    // changing; observers must not read it then.
    virtual void before_insert(int entry) = 0;
    virtual void after_insert() = 0;
    virtual void before_remove(int entry) = 0;
    virtual void after_remove() = 0;
    virtual void changed(int entry) = 0;
    virtual void before_reset() = 0;
    virtual void after_reset() = 0;
    // The queue is being destroyed; after this call the observer must not
    // touch it (it need not remove itself).
    virtual void detached() = 0;
};

// The untyped face of a queue, for the list controls.
class QueueBase {
  public:
    // Tells every observer that the queue is gone.
    virtual ~QueueBase();
    QueueBase() = default;
    QueueBase(const QueueBase&) = delete;
    QueueBase& operator=(const QueueBase&) = delete;

    virtual int field_count() const = 0;
    // REQUIRES: 1 <= entry <= records(), 0 <= field < field_count().
    virtual FieldValue value(int entry, int field) const = 0;
    virtual int records() const = 0;
    int pointer() const { return current_; }

    void add_observer(QueueObserver* observer);
    void remove_observer(QueueObserver* observer);

  protected:
    template <class F>
    void notify(F&& f) {
        for (QueueObserver* o : observers_) f(*o);
    }
    int current_ = 0;

  private:
    std::vector<QueueObserver*> observers_;
};

namespace detail {
template <class T>
FieldValue to_field_value(const T& v) {
    if constexpr (std::is_integral_v<T>) {
        return static_cast<long long>(v);
    } else {
        return v.str();
    }
}
template <class Row>
constexpr int field_count_of() {
    return static_cast<int>(std::tuple_size_v<decltype(Row::fields())>);
}
}  // namespace detail

template <class Row>
class Queue : public Row, public QueueBase {
  public:
    Queue() = default;

    Row& buffer() { return *this; }
    const Row& buffer() const { return *this; }

    int field_count() const override { return detail::field_count_of<Row>(); }
    FieldValue value(int entry, int field) const override {
        FieldValue out;
        const Row& r = entries_[static_cast<std::size_t>(entry - 1)];
        int i = 0;
        std::apply(
            [&](auto... m) { ((i++ == field ? (out = detail::to_field_value(r.*m), 0) : 0), ...); },
            Row::fields());
        return out;
    }
    int records() const override { return static_cast<int>(entries_.size()); }

    // Entry n (from 1), read-only, for tests and the runtime. REQUIRES: valid n.
    const Row& entry(int n) const { return entries_[static_cast<std::size_t>(n - 1)]; }

    // The operations; see the rt_queue_* functions below.
    void append() { insert_at(records() + 1); }
    void insert_at(int n) {
        if (n < 1)
            n = 1;
        if (n > records() + 1)
            n = records() + 1;
        notify([&](QueueObserver& o) { o.before_insert(n); });
        entries_.insert(entries_.begin() + (n - 1), buffer());
        current_ = n;
        notify([](QueueObserver& o) { o.after_insert(); });
        set_error(RT_OK);
    }
    void get_at(int n) {
        if (n < 1 || n > records()) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        buffer() = entries_[static_cast<std::size_t>(n - 1)];
        current_ = n;
        set_error(RT_OK);
    }
    void put() {
        if (current_ < 1 || current_ > records()) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        entries_[static_cast<std::size_t>(current_ - 1)] = buffer();
        notify([&](QueueObserver& o) { o.changed(current_); });
        set_error(RT_OK);
    }
    void remove() {
        if (current_ < 1 || current_ > records()) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        int n = current_;
        notify([&](QueueObserver& o) { o.before_remove(n); });
        entries_.erase(entries_.begin() + (n - 1));
        // The entry that took its place, if any, stays current by number;
        // after the last entry there is none.
        current_ = n <= records() ? n : 0;
        notify([](QueueObserver& o) { o.after_remove(); });
        set_error(RT_OK);
    }
    void free() {
        notify([](QueueObserver& o) { o.before_reset(); });
        entries_.clear();
        current_ = 0;
        notify([](QueueObserver& o) { o.after_reset(); });
        set_error(RT_OK);
    }

    // Ascending on the listed fields; a new entry goes after every entry equal to it.
    template <class... M>
    void add_sorted(M... fields) {
        int n = 1;
        while (n <= records() &&
               !less(buffer(), entries_[static_cast<std::size_t>(n - 1)], fields...))
            ++n;
        insert_at(n);
    }
    // The first entry equal to the row buffer on the listed fields becomes
    // current and is read into the row buffer.
    template <class... M>
    void get_by_key(M... fields) {
        for (int n = 1; n <= records(); ++n) {
            if (equal(buffer(), entries_[static_cast<std::size_t>(n - 1)], fields...)) {
                get_at(n);
                return;
            }
        }
        set_error(RT_RECORD_NOT_FOUND);
    }

  private:
    template <class T>
    static int compare_field(const T& a, const T& b) {
        if constexpr (std::is_integral_v<T>) {
            return a < b ? -1 : (b < a ? 1 : 0);
        } else {
            std::string_view x = a.clipped(), y = b.clipped();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    }
    template <class... M>
    static bool less(const Row& a, const Row& b, M... fields) {
        int c = 0;
        ((c == 0 ? (c = compare_field(a.*fields, b.*fields), 0) : 0), ...);
        return c < 0;
    }
    template <class... M>
    static bool equal(const Row& a, const Row& b, M... fields) {
        return ((compare_field(a.*fields, b.*fields) == 0) && ...);
    }

    std::vector<Row> entries_;
};

}  // namespace rt

// Appends the row buffer as a new last entry, which becomes current.
template <class Row>
int rt_queue_append(rt::Queue<Row>& q) {
    q.append();
    return rt_error_code();
}
// Inserts the row buffer as entry n (from 1; past the end appends); it becomes current.
template <class Row>
int rt_queue_insert_at(rt::Queue<Row>& q, int n) {
    q.insert_at(n);
    return rt_error_code();
}
// Inserts the row buffer in ascending order of the listed fields, after equal entries.
template <class Row, class... M>
int rt_queue_add_sorted(rt::Queue<Row>& q, M... fields) {
    q.add_sorted(fields...);
    return rt_error_code();
}
// Reads entry n into the row buffer; past either end RT_RECORD_NOT_FOUND and no change.
template <class Row>
int rt_queue_get_at(rt::Queue<Row>& q, int n) {
    q.get_at(n);
    return rt_error_code();
}
// Finds the first entry equal to the row buffer on the listed fields: 0 when found.
template <class Row, class... M>
int rt_queue_get_by_key(rt::Queue<Row>& q, M... fields) {
    q.get_by_key(fields...);
    return rt_error_code();
}
// Writes the row buffer over the current entry.
template <class Row>
int rt_queue_put(rt::Queue<Row>& q) {
    q.put();
    return rt_error_code();
}
// Deletes the current entry.
template <class Row>
int rt_queue_delete(rt::Queue<Row>& q) {
    q.remove();
    return rt_error_code();
}
// Removes every entry; the row buffer keeps its contents.
template <class Row>
void rt_queue_free(rt::Queue<Row>& q) {
    q.free();
}
inline int rt_queue_records(const rt::QueueBase& q) {
    return q.records();
}
inline int rt_queue_pointer(const rt::QueueBase& q) {
    return q.pointer();
}
