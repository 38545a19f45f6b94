// A cursor over one file in one order: the file's own sequence or a view's.
//
// States (see files.h for what the services make of them):
//   AT_START  - the next forward read gives the first record of the order, the
//              next backward read the last one.
//   AT_KEY    - holds a bound (key values, record number): forward gives the
//              first record at or after it, backward the last record before it.
//   ON_RECORD - holds the record last read: forward and backward continue from
//              it. Only in this state does the cursor have a current record.
// The order is a key (records by its components, equal values by record
// number) or, when the order is null, the record numbers alone.
//
// With streaming allowed, a cursor keeps one statement running across reads
// in one direction instead of seeking afresh for each; any placement, a read
// in the other direction, a failed read or stop_stream() ends the stream. A
// stream must be stopped before the file is written: a statement that runs
// across a write of its table may skip or repeat records. Once stopped, the
// next read seeks afresh from the bound the cursor holds (the last record's
// key values and number), so it continues exactly where the stream stood.
//
// Each shape of stream (its bound and direction) keeps its prepared statement
// in a slot of its own once made, so reads that alternate shapes (the end of a
// tree read backwards, then on from a key) bind and step statements already
// prepared. At most one of them runs at a time: an ended stream is reset,
// which lets go of what it reads. finalize() gives them all back.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/files/files.h"
#include "runtime/files/record.h"
#include "runtime/files/seek.h"
#include "runtime/files/statement.h"

namespace rt::files {

enum class CursorState { AT_START, AT_KEY, ON_RECORD };

// The record-number bound that puts a key bound before every record with those key values.
inline constexpr int64_t BEFORE_ALL_RECORDS = std::numeric_limits<int64_t>::min();

class Cursor {
  public:
    explicit Cursor(const KeyDecl* order) : order_(order) {}

    const KeyDecl* order() const { return order_; }
    CursorState state() const { return state_; }
    // The record number of the current record; empty unless ON_RECORD.
    std::optional<int64_t> current() const;

    // After: AT_START in the given order.
    void place_at_start(const KeyDecl* order);
    // After: AT_KEY in the key's order with the bound (the key's values in
    // the record buffer, in component order; the record number).
    void place_at_key(const KeyDecl& key, int64_t recno);
    // After: AT_KEY just before the row, so a forward read gives it again.
    void place_before(const Row& row);
    // After: ON_RECORD on the row, with no stream running.
    // REQUIRES (both): the row is checked and its statement has not moved.
    void place_on(const Row& row);
    // Takes another cursor's order, state and bound (not its stream).
    void copy_position(const Cursor& other);

    // Reads the next record in the direction into the file's record buffer.
    // Gives RT_OK (after: ON_RECORD on it), RT_NO_RECORD (nothing beyond; cursor
    // and buffer unchanged), RT_BAD_RECORD (a value does not fit its field;
    // cursor and buffer unchanged) or the result of a storage failure.
    [[nodiscard]] Result read(const FileDecl& file, StatementCache& cache, Direction direction,
                              bool streaming);

    void stop_stream();
    // Ends the stream and finalizes every statement the cursor prepared; the
    // next read prepares what it needs again.
    void finalize();

  private:
    // ON_RECORD on the row, leaving a running stream as it is.
    void land_on(const Row& row);
    void bind_bound(Statement& stmt) const;
    // The statement for a read: the running stream, a fresh stream, or a
    // cached single seek; bound and ready to step. Null with the failure.
    [[nodiscard]] Result statement_for(const FileDecl& file, StatementCache& cache,
                                       Direction direction, bool streaming, Statement*& stmt);

    SeekShape shape_for(Direction direction, bool single) const;

    // A stream's statement, prepared for its shape (in the cursor's order at
    // the time).
    struct Stream {
        Statement statement;
        SeekShape shape;
    };
    // One slot per bound a stream can have (every one but RECORD_NUMBER) and
    // direction.
    static constexpr std::size_t STREAM_SLOTS = static_cast<std::size_t>(Bound::RECORD_NUMBER) * 2;
    static std::size_t slot_of(const SeekShape& shape);

    const KeyDecl* order_;
    CursorState state_ = CursorState::AT_START;
    std::vector<Value> key_;
    int64_t recno_ = 0;
    Stream* running_ = nullptr;  // the stream under way, if any

    Row scratch_;  // the row being read, kept to reuse its storage
    // Made at the first stream, so that a cursor that never streams holds none.
    std::unique_ptr<std::array<Stream, STREAM_SLOTS>> streams_;
};

}  // namespace rt::files
