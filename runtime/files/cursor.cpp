/*
 * Turns the position a cursor holds into a seek, steps it and moves the position onto the record
 * that came back. A read passes from statement_for() through the step, check_row() and store_row()
 * to land_on(), so a row that fails its check leaves both position and record buffer alone.
 * Placements run no SQL: they stop the stream and set the members from which the next read derives
 * its shape and bound. Those members belong together, since key_ holds values for the components
 * of order_.
 */
#include "runtime/files/cursor.h"

#include "runtime/core/errors.h"
#include "runtime/files/integrity.h"
#include "runtime/files/sqlite_errors.h"

namespace rt::files {

std::optional<int64_t> Cursor::current() const {
    if (state_ != CursorState::ON_RECORD)
        return std::nullopt;
    return recno_;
}

void Cursor::place_at_start(const KeyDecl* order) {
    stop_stream();
    order_ = order;
    state_ = CursorState::AT_START;
    key_.clear();
    recno_ = 0;
}

void Cursor::place_at_key(const KeyDecl& key, int64_t recno) {
    stop_stream();
    order_ = &key;
    state_ = CursorState::AT_KEY;
    key_.resize(key.components.size());
    for (std::size_t i = 0; i < key_.size(); ++i) {
        buffer_value(key.file->fields[static_cast<std::size_t>(key.components[i])], key_[i]);
    }
    recno_ = recno;
}

void Cursor::place_before(const Row& row) {
    stop_stream();
    take_key(row, order_, key_);
    state_ = CursorState::AT_KEY;
    recno_ = row.recno;
}

void Cursor::place_on(const Row& row) {
    stop_stream();
    land_on(row);
}

void Cursor::land_on(const Row& row) {
    state_ = CursorState::ON_RECORD;
    take_key(row, order_, key_);
    recno_ = row.recno;
}

void Cursor::copy_position(const Cursor& other) {
    stop_stream();
    order_ = other.order_;
    state_ = other.state_;
    key_ = other.key_;
    recno_ = other.recno_;
}

SeekShape Cursor::shape_for(Direction direction, bool single) const {
    SeekShape shape{order_, Bound::NONE, direction, single};
    if (state_ == CursorState::AT_START)
        return shape;
    if (direction == Direction::BACKWARD) {
        shape.bound = Bound::BEFORE;
    } else {
        // A placed bound includes its own record, a record already read does not: with records 5
        // and 7, forward from AT_KEY at 5 gives 5, from ON_RECORD at 5 gives 7.
        shape.bound = state_ == CursorState::AT_KEY ? Bound::AT_OR_AFTER : Bound::AFTER;
    }
    return shape;
}

void Cursor::bind_bound(Statement& stmt) const {
    if (state_ == CursorState::AT_START)
        return;
    // SQLite numbers parameters from 1: two key values take 1 and 2 and the record number 3; with
    // no key values the record number takes 1.
    int index = 1;
    for (const Value& value : key_) bind_value(stmt, index++, value);
    stmt.bind(index, recno_);
}

std::size_t Cursor::slot_of(const SeekShape& shape) {
    return static_cast<std::size_t>(shape.bound) * 2 +
           (shape.direction == Direction::BACKWARD ? 1 : 0);
}

Result Cursor::statement_for(const FileDecl& file, StatementCache& cache, Direction direction,
                             bool streaming, Statement*& stmt) {
    // A running stream is stepped on without a new bound, even where shape_for() would now answer
    // differently: one begun AT_START is ON_RECORD after its first row.
    if (running_ != nullptr && streaming && running_->shape.direction == direction) {
        stmt = &running_->statement;
        return result_of(RT_OK);
    }
    stop_stream();
    SeekShape shape = shape_for(direction, !streaming);
    if (!streaming) {
        Result found = cache.seek(shape, stmt);
        if (stmt != nullptr)
            bind_bound(*stmt);
        return found;
    }
    if (!streams_)
        streams_ = std::make_unique<std::array<Stream, STREAM_SLOTS>>();
    Stream& stream = (*streams_)[slot_of(shape)];
    // The slot number leaves out the order, so the shape is compared too: a cursor placed in
    // another order must not reuse SQL made for the old one.
    if (!stream.statement.ready() || stream.shape != shape) {
        int rc = stream.statement.prepare(cache.db(), seek_sql(file, shape));
        if (rc != SQLITE_OK) {
            stmt = nullptr;
            return sqlite_result(cache.db(), rc);
        }
        stream.shape = shape;
    }
    bind_bound(stream.statement);
    running_ = &stream;
    stmt = &stream.statement;
    return result_of(RT_OK);
}

Result Cursor::read(const FileDecl& file, StatementCache& cache, Direction direction,
                    bool streaming) {
    Statement* stmt = nullptr;
    if (Result found = statement_for(file, cache, direction, streaming, stmt); !found.ok())
        return found;
    int rc = stmt->step();
    Row& row = scratch_;
    int code = rc == SQLITE_ROW ? check_row(stmt->get(), file, row) : RT_OK;
    if (rc == SQLITE_ROW && code == RT_OK) {
        // Taken while the statement still holds the row's texts.
        store_row(row, file);
        // Not place_on(), which would reset the stream that has just delivered this row.
        land_on(row);
    }
    // With running_ null this was a single seek, done after its one row.
    if (rc != SQLITE_ROW || code != RT_OK || running_ == nullptr) {
        // A stream stays open only while it goes on delivering good records.
        stmt->reset();
        running_ = nullptr;
    }
    if (rc == SQLITE_DONE)
        return result_of(RT_NO_RECORD);
    if (rc != SQLITE_ROW)
        return storage_result(cache.db(), file, rc);
    return result_of(code);
}

void Cursor::stop_stream() {
    if (running_ != nullptr)
        running_->statement.reset();
    running_ = nullptr;
}

// running_ points into streams_, so it is cleared before the slots go. Seeks held by the
// StatementCache are not touched.
void Cursor::finalize() {
    running_ = nullptr;
    streams_.reset();
}

}  // namespace rt::files
