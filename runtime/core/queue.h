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
// Entries are stored compactly (numbers as varints, texts without trailing
// blanks) in blocks of a few kilobytes (queue_store.h): an entry costs about
// what its texts cost, and an insert or delete anywhere moves only its own
// block. Reading entry n is O(log blocks). While a queue is filled only by
// sorted adds on some fields, its sorted adds and key searches on those
// fields (or a leading part of them) find their place by binary search.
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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/queue_encoding.h"
#include "runtime/core/queue_store.h"
#include "runtime/core/values.h"

namespace rt {
class QueueBase;
template <class Row>
class Queue;
}  // namespace rt

// The operations on a queue (the type is defined below). Those that can fail
// give the runtime error code they leave.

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
// Deletes entries first to last (from 1) in one change, as many single
// deletes at `first` would. The entry after them becomes current by number,
// none when they were the last. Entries that are not there: RT_RECORD_NOT_FOUND
// and nothing deleted.
template <class Row>
int rt_queue_delete_range(rt::Queue<Row>& q, int first, int last) {
    q.remove_range(first, last);
    return rt_error_code();
}
// Removes every entry; the row buffer keeps its contents.
template <class Row>
void rt_queue_free(rt::Queue<Row>& q) {
    q.free();
}
// The number of entries.
int rt_queue_records(const rt::QueueBase& q);
// The current entry's number (from 1); 0 when there is none.
int rt_queue_pointer(const rt::QueueBase& q);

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
    // `count` entries from `entry` on go in one change.
    virtual void before_remove(int entry, int count) = 0;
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

template <class Row>
class Queue : public Row, public QueueBase {
  public:
    Queue() = default;

    Row& buffer() { return *this; }
    const Row& buffer() const { return *this; }

    int field_count() const override { return detail::field_count_of<Row>(); }
    FieldValue value(int entry, int field) const override {
        FieldValue out;
        with_field(entry, field, [&](auto member, auto stored) {
            std::remove_cv_t<detail::member_t<decltype(member)>> v{};
            v = stored;
            out = to_field_value(v);
        });
        return out;
    }
    int records() const override { return store_.size(); }

    // Entry n (from 1) as a row, for tests and the runtime. REQUIRES: valid n.
    Row entry(int n) const {
        Row r;
        const char* p = store_.get(n - 1).data();
        std::apply(
            [&](auto... m) { ((r.*m = detail::get_field<detail::member_t<decltype(m)>>(p)), ...); },
            Row::fields());
        return r;
    }
    // One field of entry n without reading the whole entry: the number, or
    // the text without trailing blanks (valid until the queue next changes).
    // REQUIRES: valid n; member is one of Row::fields().
    template <class M>
    detail::Stored<detail::member_t<M>> field(int n, M member) const {
        detail::Stored<detail::member_t<M>> out{};
        with_field(n, field_index(member), [&](auto m, auto stored) {
            if constexpr (std::is_same_v<decltype(m), M>)
                out = stored;
        });
        return out;
    }

    // The operations; see the rt_queue_* functions above.
    void append() { insert_at(records() + 1); }
    void insert_at(int n) {
        insert_entry(std::clamp(n, 1, records() + 1));
        ordered_ = false;
        set_error(RT_OK);
    }
    void get_at(int n) {
        if (n < 1 || n > records()) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        buffer() = entry(n);
        current_ = n;
        set_error(RT_OK);
    }
    void put() {
        if (current_ < 1 || current_ > records()) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        store_.replace(current_ - 1, encode());
        ordered_ = false;
        notify([&](QueueObserver& o) { o.changed(current_); });
        set_error(RT_OK);
    }
    void remove() {
        if (current_ < 1 || current_ > records()) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        remove_entries(current_, 1);
    }
    void remove_range(int first, int last) {
        if (first < 1 || last > records() || first > last) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        remove_entries(first, last - first + 1);
    }
    void free() {
        notify([](QueueObserver& o) { o.before_reset(); });
        store_.clear();
        current_ = 0;
        notify([](QueueObserver& o) { o.after_reset(); });
        set_error(RT_OK);
    }

    // Ascending on the listed fields; a new entry goes after every entry equal
    // to it. While every insert is a sorted add on the same fields, the place
    // is found by binary search.
    template <class... M>
    void add_sorted(M... fields) {
        const std::array<int, sizeof...(M)> order{field_index(fields)...};
        const bool sorted = sorted_by(order);
        const auto key = std::make_tuple(stored(buffer().*fields)...);
        int n = 1;
        if (sorted) {
            n = first_entry([&](std::string_view e) { return compare(key, e, order) < 0; });
        } else {
            while (n <= records() && compare(key, store_.get(n - 1), order) >= 0) ++n;
        }
        insert_entry(n);
        ordered_ = sorted;
        order_.assign(order.begin(), order.end());
        set_error(RT_OK);
    }
    // The first entry equal to the row buffer on the listed fields becomes
    // current and is read into the row buffer. Found by binary search when
    // the entries are in ascending order of these fields (sorted adds on
    // them, or on these and further ones).
    template <class... M>
    void get_by_key(M... fields) {
        if (records() == 0) {
            set_error(RT_RECORD_NOT_FOUND);
            return;
        }
        const std::array<int, sizeof...(M)> order{field_index(fields)...};
        const auto key = std::make_tuple(stored(buffer().*fields)...);
        int n = 1;
        if (sorted_by(order)) {
            n = first_entry([&](std::string_view e) { return compare(key, e, order) <= 0; });
        } else {
            while (n <= records() && compare(key, store_.get(n - 1), order) != 0) ++n;
        }
        if (n <= records() && compare(key, store_.get(n - 1), order) == 0) {
            get_at(n);
            return;
        }
        set_error(RT_RECORD_NOT_FOUND);
    }

    // Bytes the entries take, for benchmarks.
    std::size_t capacity_bytes() const { return store_.capacity_bytes(); }

  private:
    template <class T>
    static FieldValue to_field_value(const T& v) {
        if constexpr (std::is_integral_v<T>) {
            return static_cast<long long>(v);
        } else {
            return v.str();
        }
    }
    std::string_view encode() {
        scratch_.clear();
        std::apply([&](auto... m) { (detail::put_field(scratch_, buffer().*m), ...); },
                   Row::fields());
        return scratch_;
    }
    void insert_entry(int n) {
        notify([&](QueueObserver& o) { o.before_insert(n); });
        store_.insert(n - 1, encode());
        current_ = n;
        notify([](QueueObserver& o) { o.after_insert(); });
    }
    void remove_entries(int first, int count) {
        notify([&](QueueObserver& o) { o.before_remove(first, count); });
        store_.erase(first - 1, count);
        // The entry that took the place of the first, if any, is current by
        // number; after the last entry there is none.
        current_ = first <= records() ? first : 0;
        notify([](QueueObserver& o) { o.after_remove(); });
        set_error(RT_OK);
    }

    // Calls f(member pointer, stored value) for field `field` of entry n.
    template <class F>
    void with_field(int n, int field, F&& f) const {
        const char* p = store_.get(n - 1).data();
        int i = 0;
        bool done = false;
        std::apply(
            [&](auto... m) {
                auto one = [&](auto member) {
                    if (done)
                        return;
                    auto stored = detail::get_field<detail::member_t<decltype(member)>>(p);
                    if (i++ == field) {
                        f(member, stored);
                        done = true;
                    }
                };
                (one(m), ...);
            },
            Row::fields());
    }
    template <class M>
    static int field_index(M member) {
        int index = -1;
        int i = 0;
        std::apply(
            [&](auto... m) {
                auto one = [&](auto candidate) {
                    if constexpr (std::is_same_v<decltype(candidate), M>) {
                        if (candidate == member)
                            index = i;
                    }
                    ++i;
                };
                (one(m), ...);
            },
            Row::fields());
        return index;
    }
    // Whether the entries are known to be ascending in these fields: a
    // queue of one entry or none always is.
    template <std::size_t K>
    bool sorted_by(const std::array<int, K>& fields) const {
        return records() <= 1 || (ordered_ && K <= order_.size() &&
                                  std::equal(fields.begin(), fields.end(), order_.begin()));
    }
    // The first entry whose bytes pred holds for, records() + 1 when none;
    // pred must hold for every entry after one it holds for.
    template <class P>
    int first_entry(P pred) const {
        return store_.first_where(pred) + 1;
    }
    // A field of the row buffer as entries hold it (a text without trailing
    // blanks), taken once for a whole search.
    template <class T>
    static detail::Stored<T> stored(const T& v) {
        if constexpr (std::is_integral_v<T>) {
            return v;
        } else {
            return v.clipped();
        }
    }
    using StoredRow = typename detail::stored_row<decltype(Row::fields())>::type;
    // Every field of an entry as it holds them, from one pass over its bytes
    // (texts point into those bytes).
    static StoredRow stored_entry(std::string_view bytes) {
        const char* p = bytes.data();
        // A braced list decodes its elements in order.
        return std::apply(
            [&](auto... m) {
                return StoredRow{detail::get_field<detail::member_t<decltype(m)>>(p)...};
            },
            Row::fields());
    }
    // The key (the row buffer's listed fields, stored) against an entry's
    // bytes on those fields, in order: <0, 0, >0. `order` holds the fields'
    // numbers; the entry is decoded once for all of them.
    template <class Key, std::size_t K>
    static int compare(const Key& key, std::string_view entry, const std::array<int, K>& order) {
        return compare_fields(key, stored_entry(entry), order, std::make_index_sequence<K>{});
    }
    template <class Key, std::size_t K, std::size_t... I>
    static int compare_fields(const Key& key, const StoredRow& entry,
                              const std::array<int, K>& order, std::index_sequence<I...>) {
        int c = 0;
        ((c == 0 ? (c = three_way(std::get<I>(key),
                                  pick<std::tuple_element_t<I, Key>>(entry, order[I])))
                 : 0),
         ...);
        return c;
    }
    // Field number `index` of a decoded entry; S is that field's stored type.
    template <class S>
    static S pick(const StoredRow& entry, int index) {
        S out{};
        int i = 0;
        std::apply(
            [&](const auto&... v) {
                auto one = [&](const auto& candidate) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(candidate)>, S>) {
                        if (i == index)
                            out = candidate;
                    }
                    ++i;
                };
                (one(v), ...);
            },
            entry);
        return out;
    }
    template <class S>
    static int three_way(const S& a, const S& b) {
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    detail::QueueStore store_;
    std::string scratch_;  // the row buffer's bytes, made anew for each write
    // The entries are ascending in order_ (field numbers) while ordered_.
    std::vector<int> order_;
    bool ordered_ = false;
};

}  // namespace rt
